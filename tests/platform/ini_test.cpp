/*
 * Checks the platform's INI profile functions against Windows-style files of [section] and
 * key=value lines. Reads go through GetPrivateProfileString and GetPrivateProfileInt, and writes
 * through WritePrivateProfileString and DeletePrivateProfileKey. Each test builds its file in its
 * own kwtest::TempDir. The tests pin down the lookup rules, how writes merge into an existing
 * file, which entries are refused whole, and how long values are cut to the buffer size.
 */
#include <gtest/gtest.h>

#include "platform/ini.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::GetPrivateProfileInt;
using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;

TEST(Ini, ReadsAsWindowsDoes) {
  kwtest::TempDir dir;
  const std::string file = dir.File("k.ini");
  // The one file holds CRLF line ends, a comment, a line without '=' and a repeated section name
  // in another case, so every rule below is checked against the same bytes.
  kwtest::WriteFileBytes(
      file,
      "; comment\r\n[General]\r\n  Theme =  3  \r\nlastuserid=7abc\r\nTHEME=9\r\n"
      "junk line\r\n[general]\r\nshowp=1\r\n[Fields]\r\n7=Comments = notes\r\nneg=-12\r\n");
  const struct {
    const char *section, *key, *value;
  } strings[] = {
      {"General", "theme", "3"},        // names compare case-insensitively, blanks trimmed
      {"GENERAL", "THEME", "3"},        // the first of two keys wins
      {"general", "showp", "default"},  // only the first section of a name is read
      {"fields", "7", "Comments = notes"}, {"Missing", "x", "default"}, {"General", "missing", "default"},
  };
  // The section and key are streamed on failure so a broken row can be told apart.
  for (const auto& c : strings) {
    EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "default", file), c.value)
        << c.section << "/" << c.key;
  }
  // "7abc" gives 7: the leading digits are read and the rest is ignored.
  EXPECT_EQ(GetPrivateProfileInt("General", "lastuserid", 1, file), 7);
  // "Comments = notes" has no leading digits, so 0 comes back rather than the default 5; the
  // default is used only when the key is missing.
  EXPECT_EQ(GetPrivateProfileInt("fields", "7", 5, file), 0);
  EXPECT_EQ(GetPrivateProfileInt("fields", "neg", 5, file), -12);
  EXPECT_EQ(GetPrivateProfileInt("fields", "none", 5, file), 5);
  // A missing file behaves like a missing key, for strings and numbers alike.
  EXPECT_EQ(GetPrivateProfileString("General", "theme", "", dir.File("absent.ini")), "");
  EXPECT_EQ(GetPrivateProfileInt("General", "theme", 4, dir.File("absent.ini")), 4);
}

TEST(Ini, WritesKeepTheRestAndMakeWhatIsMissing) {
  kwtest::TempDir dir;
  // The folders on this path do not exist yet; the first write has to make them.
  const std::string file = dir.File("new/folder/k.ini");
  ASSERT_TRUE(WritePrivateProfileString("General", "theme", "2", file));
  // The blanks around the value are trimmed before it is stored, as the expected
  // brwpath=/usr/bin/x shows.
  ASSERT_TRUE(WritePrivateProfileString("Options", "brwpath", " /usr/bin/x ", file));
  // The same key in another case is replaced in place and takes the new spelling, Theme, while the
  // section header keeps its first spelling.
  ASSERT_TRUE(WritePrivateProfileString("GENERAL", "Theme", "4", file));
  ASSERT_TRUE(WritePrivateProfileString("general", "showp", "1", file));
  // A new file gets plain LF line ends, and its sections appear in the order they were first
  // written.
  EXPECT_EQ(kwtest::ReadFileBytes(file), "[General]\nTheme=4\nshowp=1\n[Options]\nbrwpath=/usr/bin/x\n");

  kwtest::WriteFileBytes(file, "; keep me\n[A]\nodd line\nk=1\n\n[B]\nk=2\n");
  // The new key goes after the section's last key and before the blank line that ends the section;
  // the comment and the odd line are kept as they were.
  ASSERT_TRUE(WritePrivateProfileString("A", "n", "3", file));
  EXPECT_EQ(kwtest::ReadFileBytes(file), "; keep me\n[A]\nodd line\nk=1\nn=3\n\n[B]\nk=2\n");
  // Section and key match case-insensitively, and only [A] loses its k; [B]'s k stays.
  ASSERT_TRUE(platform::DeletePrivateProfileKey("a", "K", file));
  EXPECT_EQ(GetPrivateProfileString("A", "k", "gone", file), "gone");
  EXPECT_EQ(GetPrivateProfileString("B", "k", "", file), "2");
}

TEST(Ini, EntriesThatWouldBreakTheLineAreRefusedWhole) {
  kwtest::TempDir dir;
  const std::string file = dir.File("k.ini");
  ASSERT_TRUE(WritePrivateProfileString("Options", "dbpath", "/home/a.zorvik", file));
  const std::string before = kwtest::ReadFileBytes(file);
  const struct {
    const char* section;
    const char* key;
    std::string value;
  } refused[] = {
      {"Options", "dbpath", "x\n[Options]\nbrwpath=/evil"},
      {"Options", "dbpath", "x\r\nbrwpath=/evil"},
      {"Options", "dbpath", "/home/new\rline.zorvik"},
      {"Options", "dbpath", std::string("a\0b", 3)},
      {"Options", "brwpath=/evil\nx", "1"},
      {"Options", "brwpath=/evil", "1"},
      {"Options]\n[General", "theme", "1"},
  };
  // Each entry would add or split a line, or put '=' or ']' into a name; the call must fail and
  // leave the file byte for byte as it was.
  for (const auto& entry : refused) {
    EXPECT_FALSE(WritePrivateProfileString(entry.section, entry.key, entry.value, file)) << entry.value;
    EXPECT_EQ(kwtest::ReadFileBytes(file), before) << entry.value;
  }
  // None of the refused writes managed to add a brwpath key.
  EXPECT_EQ(GetPrivateProfileString("Options", "brwpath", "none", file), "none");
}

TEST(Ini, LongValuesAreCutToTheBuffer) {
  kwtest::TempDir dir;
  const std::string file = dir.File("k.ini");
  ASSERT_TRUE(WritePrivateProfileString("S", "k", std::string(5000, 'v'), file));
  // Read back, the value is cut to one less than the buffer size: 4095 by default, and 9 when the
  // size passed is 10.
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", file).size(), 4095u);
  EXPECT_EQ(GetPrivateProfileString("S", "k", "", file, 10).size(), 9u);
}

}  // namespace
