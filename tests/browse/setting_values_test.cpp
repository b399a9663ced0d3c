// Single values of the settings file for the window.
#include "core/browse/setting_values.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_dir.h"

namespace {

TEST(SettingValues, AWrittenValueReadsBackAndTheFileIsTheOwnersAlone) {
  kwtest::TempDir dir;
  const std::string file = dir.File("sub/Keyward.ini");
  // Under umask 022 a plain create would give 0644, so the expected 0600 shows that the write sets
  // the mode itself; the missing sub folder is created as well.
  const mode_t saved = umask(022);
  ASSERT_TRUE(keyward::WriteSettingValue(file, "Window", "splitter", "240"));
  ASSERT_TRUE(keyward::WriteSettingValue(file, "Window", "empty", ""));
  umask(saved);
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  std::string value = "old";
  // Section and key match regardless of case.
  EXPECT_TRUE(keyward::ReadSettingValue(file, "window", "SPLITTER", value));
  EXPECT_EQ(value, "240");
  EXPECT_TRUE(keyward::ReadSettingValue(file, "Window", "empty", value));
  EXPECT_EQ(value, "");
  value = "old";
  // A missing key returns false and also clears the output to an empty string.
  EXPECT_FALSE(keyward::ReadSettingValue(file, "Window", "missing", value));
  EXPECT_EQ(value, "");
  EXPECT_FALSE(keyward::ReadSettingValue(dir.File("none.ini"), "Window", "splitter", value));
  // A value containing a line feed is refused rather than written.
  EXPECT_FALSE(keyward::WriteSettingValue(file, "Window", "two", "lines\nhere"));
}

}  // namespace
