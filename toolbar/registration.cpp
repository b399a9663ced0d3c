/*
 * Builds and installs the native messaging host manifest that lets a browser start this program,
 * and recognises the arguments a browser passes when it does. ManifestFolder picks where each
 * browser looks, ManifestText produces the JSON naming the program and the one allowed extension,
 * and RegisterHost writes that text to a temporary file beside the final one and renames it into
 * place. UnregisterHost deletes the same path, which ManifestPath builds from the same folder rule
 * so that both always agree.
 */
#include "toolbar/registration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "toolbar/extension_id.h"

namespace keyward::formtab {
namespace {

// With kHostName "org.keyward.formtab" this gives "org.keyward.formtab.json".
std::string ManifestFileName() { return std::string(kHostName) + ".json"; }

std::string ManifestPath(Browser browser, const std::string& userDataDir) {
  return ManifestFolder(browser, userDataDir) + "/" + ManifestFileName();
}

std::string Home() {
  const char* home = std::getenv("HOME");
  return home != nullptr ? home : "";
}

// XDG_CONFIG_HOME counts only when it is an absolute path; unset, empty or relative values fall
// back to HOME + "/.config", e.g. "/home/u/.config".
std::string ConfigHome() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
    return config;
  return Home() + "/.config";
}

// Example: EndsWith("/a/b.json", "/b.json") is true; a text shorter than end is false without
// comparing.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// readlink does not terminate the buffer, so the string is built from its returned length; one
// byte is left unused, and a failure (-1) or empty result gives "".
std::string RunningProgramPath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

std::optional<Browser> BrowserNamed(const std::string& name) {
  if (name == "chromium") return Browser::kChromium;
  if (name == "firefox") return Browser::kFirefox;
  return std::nullopt;
}

std::string ExtensionOrigin() { return std::string("chrome-extension://") + kExtensionId + "/"; }

// Chromium passes the origin first and may add more arguments; the Firefox form must be exactly
// two. arguments[0] is never empty when its first character is read, since EndsWith already needed
// it to be at least as long as the manifest name.
bool StartedByOurExtension(const std::vector<std::string>& arguments) {
  if (!arguments.empty() && arguments[0] == ExtensionOrigin()) return true;
  // Firefox: the manifest it read (a system-wide one or the user's), then the id.
  return arguments.size() == 2 && EndsWith(arguments[0], "/" + ManifestFileName()) &&
         arguments[0][0] == '/' && arguments[1] == kGeckoExtensionId;
}

// userDataDir is ignored for Firefox. Example: Chromium, empty userDataDir, HOME=/home/u, no
// XDG_CONFIG_HOME gives "/home/u/.config/chromium/NativeMessagingHosts".
std::string ManifestFolder(Browser browser, const std::string& userDataDir) {
  if (browser == Browser::kFirefox) return Home() + "/.mozilla/native-messaging-hosts";
  const std::string profile = userDataDir.empty() ? ConfigHome() + "/chromium" : userDataDir;
  return profile + "/NativeMessagingHosts";
}

// Firefox lists the extension's id under allowed_extensions; Chromium lists the origin, trailing
// slash included, under allowed_origins.
std::string ManifestText(Browser browser, const std::string& programPath) {
  QJsonObject manifest{{"name", kHostName},
                       {"description", "Zorvik Password Manager"},
                       {"path", QString::fromStdString(programPath)},
                       {"type", "stdio"}};
  if (browser == Browser::kFirefox) {
    manifest.insert("allowed_extensions", QJsonArray{QString(kGeckoExtensionId)});
  } else {
    manifest.insert("allowed_origins", QJsonArray{QString::fromStdString(ExtensionOrigin())});
  }
  return QJsonDocument(manifest).toJson(QJsonDocument::Indented).toStdString();
}

std::string RegisterHost(Browser browser, const std::string& userDataDir, const std::string& programPath) {
  const std::string folder = ManifestFolder(browser, userDataDir);
  std::error_code error;
  // The error_code overload reports failure instead of throwing; a folder that already exists is
  // no error.
  std::filesystem::create_directories(folder, error);
  if (error) return "Cannot make " + folder + ": " + error.message();
  const std::string path = ManifestPath(browser, userDataDir);
  // Written beside it and renamed, so the browser never reads half a file.
  const std::string temp = path + ".new";
  {
    // trunc replaces any ".new" file left behind by an earlier failed attempt.
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << ManifestText(browser, programPath);
    out.flush();
    // The stream state after flush covers both a file that could not be opened and a write that
    // failed.
    if (!out) {
      std::remove(temp.c_str());
      return "Cannot write " + path + ".";
    }
  }
  // chmod sets the mode regardless of the umask. rename replaces an existing manifest in one step,
  // and errno is saved before remove can overwrite it.
  if (chmod(temp.c_str(), 0644) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    std::remove(temp.c_str());
    return "Cannot write " + path + ": " + reason;
  }
  return "";
}

std::string UnregisterHost(Browser browser, const std::string& userDataDir) {
  const std::string path = ManifestPath(browser, userDataDir);
  // A manifest that is already missing (ENOENT) counts as removed.
  if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
    return "Cannot remove " + path + ": " + std::strerror(errno);
  }
  return "";
}

}  // namespace keyward::formtab
