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

std::string ManifestPath(const std::string& userDataDir) {
  return ManifestFolder(userDataDir) + "/" + kHostName + ".json";
}

std::string ConfigHome() {
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
    return config;
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : "") + "/.config";
}

}  // namespace

std::string RunningProgramPath() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

std::string ExtensionOrigin() { return std::string("chrome-extension://") + kExtensionId + "/"; }

std::string ManifestFolder(const std::string& userDataDir) {
  const std::string profile = userDataDir.empty() ? ConfigHome() + "/chromium" : userDataDir;
  return profile + "/NativeMessagingHosts";
}

std::string ManifestText(const std::string& programPath) {
  const QJsonObject manifest{{"name", kHostName},
                             {"description", "Zorvik Password Manager"},
                             {"path", QString::fromStdString(programPath)},
                             {"type", "stdio"},
                             {"allowed_origins", QJsonArray{QString::fromStdString(ExtensionOrigin())}}};
  return QJsonDocument(manifest).toJson(QJsonDocument::Indented).toStdString();
}

std::string RegisterHost(const std::string& userDataDir, const std::string& programPath) {
  std::error_code error;
  std::filesystem::create_directories(ManifestFolder(userDataDir), error);
  if (error) return "Cannot make " + ManifestFolder(userDataDir) + ": " + error.message();
  const std::string path = ManifestPath(userDataDir);
  // Written beside it and renamed, so the browser never reads half a file.
  const std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << ManifestText(programPath);
    out.flush();
    if (!out) {
      std::remove(temp.c_str());
      return "Cannot write " + path + ".";
    }
  }
  if (chmod(temp.c_str(), 0644) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    std::remove(temp.c_str());
    return "Cannot write " + path + ": " + reason;
  }
  return "";
}

std::string UnregisterHost(const std::string& userDataDir) {
  const std::string path = ManifestPath(userDataDir);
  if (std::remove(path.c_str()) != 0 && errno != ENOENT) {
    return "Cannot remove " + path + ": " + std::strerror(errno);
  }
  return "";
}

}  // namespace keyward::formtab
