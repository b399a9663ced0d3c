#pragma once
// Registering formtab with the browser: the native messaging host manifest
// "org.keyward.formtab.json" in the profile's NativeMessagingHosts folder,
// naming this program and the one extension allowed to start it.
#include <string>

namespace keyward::formtab {

inline constexpr char kHostName[] = "org.keyward.formtab";

// The origin the browser passes as the first argument when it starts us.
std::string ExtensionOrigin();

// The absolute path of the running program.
std::string RunningProgramPath();

// The folder of the manifest: userDataDir/NativeMessagingHosts, or without
// one the browser's default profile folder (the XDG config home's
// "chromium").
std::string ManifestFolder(const std::string& userDataDir);

// The manifest's text for the program at programPath (an absolute path).
std::string ManifestText(const std::string& programPath);

// Writes the manifest (mode 0644, the folder made when missing); "" when
// written, else why not.
std::string RegisterHost(const std::string& userDataDir, const std::string& programPath);
// Removes it; "" when it is gone (or was never there), else why not.
std::string UnregisterHost(const std::string& userDataDir);

}  // namespace keyward::formtab
