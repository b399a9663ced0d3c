/*
 * Checks the settings store: where its file lies, that a first write creates any missing folders,
 * and how strings, numbers and over-long values read back. It also checks how a stored theme maps
 * to a theme number and a header look.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/frame/settings.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace keyward;

TEST(Settings, FileLiesInTheSettingsHome) {
  // Depends on XDG_CONFIG_HOME being set in the test environment.
  EXPECT_EQ(GetIniFilePath(),
            std::string(std::getenv("XDG_CONFIG_HOME")) + "/Zorvik Software/Password Manager/Keyward.ini");
}

TEST(Settings, FirstWriteMakesTheMissingFolder) {
  kwtest::TempDir dir;
  const std::string file = dir.File("Zorvik Software/Password Manager/Keyward.ini");
  SetSettingsFile(file);
  EXPECT_EQ(ReadSettingInt("General", "lastuserid", 1), 1);
  WriteSettingInt("General", "lastuserid", 3);
  WriteSettingString("Options", "brwpath", "/usr/bin/browser --flag");
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(ReadSettingInt("General", "lastuserid", 1), 3);
  EXPECT_EQ(ReadSettingString("Options", "brwpath", ""), "/usr/bin/browser --flag");
  WriteSettingString("Options", "long", std::string(5000, 'x'));
  // 5000 characters written read back as 4095.
  EXPECT_EQ(ReadSettingString("Options", "long", "").size(), 4095u);
  WriteSettingString("Options", "brwpath", "notanumber");
  // A non-numeric value reads as 0, not as the default 9.
  EXPECT_EQ(ReadSettingInt("Options", "brwpath", 9), 0);
}

TEST(Settings, ThemeAndHeaderLook) {
  kwtest::TempDir dir;
  const std::string file = dir.File("k.ini");
  EXPECT_EQ(GetThemeSetting(file), 4);  // missing key
  const struct {
    const char* stored;
    int theme;
  } cases[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"7", 4}, {"0", 4}, {"-2", 4}, {"x", 4}};
  for (const auto& c : cases) {
    SetSettingsFile(file);
    WriteSettingString("General", "theme", c.stored);
    EXPECT_EQ(GetThemeSetting(file), c.theme) << c.stored;
  }
  // The header look reads the program's own settings file.
  SetSettingsFile(GetIniFilePath());
  // With the file removed, the missing value reads as Flat.
  std::filesystem::remove(GetIniFilePath());
  EXPECT_EQ(GetHeaderLook(), HeaderLook::Flat);
  WriteSettingInt("General", "theme", 7);
  // A stored theme of 7 gives Raised, and a theme of 1 gives Flat again.
  EXPECT_EQ(GetHeaderLook(), HeaderLook::Raised);
  WriteSettingInt("General", "theme", 1);
  EXPECT_EQ(GetHeaderLook(), HeaderLook::Flat);
}

}  // namespace
