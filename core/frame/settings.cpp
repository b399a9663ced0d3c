/*
 * Implements the settings store over the platform's INI functions. Every read and write goes to
 * the one file named by the static path. GetIniFilePath builds the default location, and both
 * theme helpers repoint the path themselves before reading, leaving it changed afterwards.
 */
#include "core/frame/settings.h"

#include "core/frame/constants.h"
#include "platform/folders.h"
#include "platform/ini.h"

namespace keyward {
namespace {

std::string& StoreFile() {
  static std::string file;
  return file;
}

}  // namespace

std::string GetIniFilePath() {
  return platform::SpecialFolderPath(platform::kFolderLocalAppData) + kCompanyName + "/" +
         kRegistryApplication + "/" + kSettingsFileName;
}

void SetSettingsFile(const std::string& path) { StoreFile() = path; }

const std::string& SettingsFile() { return StoreFile(); }

int ReadSettingInt(const std::string& section, const std::string& key, int defaultValue) {
  return platform::GetPrivateProfileInt(section, key, defaultValue, StoreFile());
}

std::string ReadSettingString(const std::string& section, const std::string& key,
                              const std::string& defaultValue) {
  return platform::GetPrivateProfileString(section, key, defaultValue, StoreFile(), 4096);
}

void WriteSettingInt(const std::string& section, const std::string& key, int value) {
  // Integers are stored as their decimal text.
  platform::WritePrivateProfileString(section, key, std::to_string(value), StoreFile());
}

void WriteSettingString(const std::string& section, const std::string& key, const std::string& value) {
  platform::WritePrivateProfileString(section, key, value, StoreFile());
}

int GetThemeSetting(const std::string& settingsPath) {
  // Side effect: the process-wide settings file stays set to settingsPath.
  SetSettingsFile(settingsPath);
  const int theme = ReadSettingInt(kSectionGeneral, "theme", 4);
  // Examples: a stored 2 gives 2, a stored 0 or 7 gives 4, and a missing key falls back to 4.
  return theme >= 1 && theme <= 3 ? theme : 4;
}

HeaderLook GetHeaderLook() {
  // Reads the library's own file and leaves it set.
  SetSettingsFile(GetIniFilePath());
  // A missing key defaults to 1, giving Flat; a stored 3 gives Raised.
  return ReadSettingInt(kSectionGeneral, "theme", 1) == 1 ? HeaderLook::Flat : HeaderLook::Raised;
}

}  // namespace keyward
