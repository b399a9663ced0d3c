#pragma once
// Registering formtab with a browser: the native messaging host manifest
// "org.keyward.formtab.json", naming this program and the one extension
// allowed to start it, where that browser looks for it. Chromium reads it
// from the profile's NativeMessagingHosts folder and names the extension by
// origin; Firefox reads it from ~/.mozilla/native-messaging-hosts for every
// profile and names the extension by id.
#include <optional>
#include <string>
#include <vector>

namespace keyward::formtab {

inline constexpr char kHostName[] = "org.keyward.formtab";

enum class Browser { kChromium, kFirefox };

// "chromium" or "firefox"; nothing for any other name.
std::optional<Browser> BrowserNamed(const std::string& name);

// The origin Chromium passes as the first argument when it starts us.
std::string ExtensionOrigin();

// Whether arguments (argv without the program) are what a browser passes
// when our extension starts us: Chromium's "chrome-extension://ID/" first,
// or Firefox's absolute path of our host manifest and then the extension's
// id, and nothing more.
bool StartedByOurExtension(const std::vector<std::string>& arguments);

// The absolute path of the running program.
std::string RunningProgramPath();

// The folder of the manifest. Chromium: userDataDir/NativeMessagingHosts,
// or without one the default profile's (the XDG config home's "chromium").
// Firefox: ~/.mozilla/native-messaging-hosts (userDataDir must be empty).
std::string ManifestFolder(Browser browser, const std::string& userDataDir);

// The manifest's text for the program at programPath (an absolute path).
std::string ManifestText(Browser browser, const std::string& programPath);

// Writes the manifest (mode 0644, the folder made when missing); "" when
// written, else why not.
std::string RegisterHost(Browser browser, const std::string& userDataDir, const std::string& programPath);
// Removes it; "" when it is gone (or was never there), else why not.
std::string UnregisterHost(Browser browser, const std::string& userDataDir);

}  // namespace keyward::formtab
