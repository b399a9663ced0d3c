#pragma once
// The settings store: integers and strings by section and key in
// Keyward.ini. Its file name is one process-wide value; every user sets it
// right before use (SetSettingsFile) to GetIniFilePath() or to the settings
// file an export was handed. Nothing is cached; writes make a missing file
// and folder.
#include <string>

namespace keyward {

// GetFolderPathEx(28) + "Zorvik Software/Password Manager/Keyward.ini".
std::string GetIniFilePath();

void SetSettingsFile(const std::string& path);
const std::string& SettingsFile();

int ReadSettingInt(const std::string& section, const std::string& key, int defaultValue);
// At most 4095 characters.
std::string ReadSettingString(const std::string& section, const std::string& key,
                              const std::string& defaultValue);
void WriteSettingInt(const std::string& section, const std::string& key, int value);
void WriteSettingString(const std::string& section, const std::string& key, const std::string& value);

// The look ("theme" of "General" in the given file): 1, 2 or 3 as stored,
// 4 for anything else and when missing.
int GetThemeSetting(const std::string& settingsPath);

// The list header look: 1 (flat) when "theme" is 1 or missing, else 2 (raised).
enum class HeaderLook { Flat = 1, Raised = 2 };
HeaderLook GetHeaderLook();

}  // namespace keyward
