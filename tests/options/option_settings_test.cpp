// The options' settings without their pages: defaults of a fresh file, bad
// stored values, and writes that touch only what changed.
#include "core/options/option_settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/frame/settings.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace keyward;

// Each test starts with no settings file. Stored reads with "(missing)" as the fallback so that an
// absent key can be told apart from an empty value, and both helpers point the settings at the
// program's file before use.
class OptionSettings : public testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove(GetIniFilePath()); }
  static std::string Stored(const char* section, const char* key) {
    SetSettingsFile(GetIniFilePath());
    return ReadSettingString(section, key, "(missing)");
  }
  static void Store(const char* section, const char* key, const std::string& value) {
    SetSettingsFile(GetIniFilePath());
    WriteSettingString(section, key, value);
  }
};

TEST_F(OptionSettings, AFreshFileReadsTheDefaults) {
  struct Row {
    const char* key;
    int expected;
  };
  // The rows must match AllIntOptions in both order and count, so a new option needs a row at its
  // place.
  const Row rows[] = {{"brwmode", 1},          {"regext", 1},
                      {"systray", 1},          {"gridline", 1},
                      {"loadfile", 2},         {"startmode", 1},
                      {"autorun", 1},          {"escclick", 2},
                      {"clearcbwhenexit", 0},  {"clearcbwhenninimize", 0},
                      {"lockwhenminimize", 0}, {"automaticlockout", 0},
                      {"lockouttime", 0},      {"wipecount", 3},
                      {"clearcbseconds", 30},  {"secretservice", 0},
                      {"enabled", 0},          {"backup", 1},
                      {"backupnumber", 50}};
  ASSERT_EQ(std::size(rows), options::AllIntOptions().size());
  for (size_t i = 0; i < std::size(rows); ++i) {
    const IntOption& option = *options::AllIntOptions()[i];
    EXPECT_STREQ(rows[i].key, option.key);
    EXPECT_EQ(rows[i].expected, ReadOption(option)) << option.key;
  }
  EXPECT_EQ(GeneralOptions{}, ReadGeneralOptions());
  EXPECT_EQ(StartupOptions{}, ReadStartupOptions());
  EXPECT_EQ(KeyboardOptions{}, ReadKeyboardOptions());
  EXPECT_EQ(SecurityOptions{}, ReadSecurityOptions());
  EXPECT_EQ(HotkeyOptions{}, ReadHotkeyOptions());
  EXPECT_EQ(BackupOptions{}, ReadBackupOptions());
  EXPECT_EQ(SecretServiceOptions{}, ReadSecretServiceOptions());
  // Reading the defaults must not create the settings file.
  EXPECT_FALSE(std::filesystem::exists(GetIniFilePath()));
}

TEST_F(OptionSettings, BadStoredValuesReadAsTheDefault) {
  struct Row {
    const IntOption& option;
    const char* stored;
    int expected;
  };
  // Non-numeric, partly numeric, empty and out-of-range text all read as the default, while 0 and
  // 100 are kept for wipecount. The same holds for browser mode 4, lockout 2001 seconds, 1001
  // backups, a number too large for an int, Esc action 0 and 3601 clipboard seconds.
  const Row rows[] = {{options::kWipeCount, "1000", 3},
                      {options::kWipeCount, "-1", 3},
                      {options::kWipeCount, "abc", 3},
                      {options::kWipeCount, "7x", 3},
                      {options::kWipeCount, "", 3},
                      {options::kWipeCount, "100", 100},
                      {options::kWipeCount, "0", 0},
                      {options::kBrowserMode, "4", 1},
                      {options::kBrowserMode, "3", 3},
                      {options::kLockoutSeconds, "2001", 0},
                      {options::kBackupCopies, "1001", 50},
                      {options::kBackupCopies, "99999999999999", 50},
                      {options::kEscAction, "0", 2},
                      {options::kClearClipboardSeconds, "3601", 30},
                      {options::kClearClipboardSeconds, "0", 0}};
  for (const Row& row : rows) {
    Store(row.option.section, row.option.key, row.stored);
    EXPECT_EQ(row.expected, ReadOption(row.option)) << row.option.key << "=" << row.stored;
  }
}

TEST_F(OptionSettings, WritingStoresOnlyWhatChangedAndRepairsBadValues) {
  Store("Options", "wipecount", "1000");
  const SecurityOptions asRead = ReadSecurityOptions();
  SecurityOptions now = asRead;
  now.autoLock = true;
  // Only what differs is written: automaticlockout changed, and wipecount is rewritten because its
  // stored text "1000" differs from the 3 it was read as. Keys never touched stay absent.
  WriteSecurityOptions(now, asRead);
  EXPECT_EQ("1", Stored("Options", "automaticlockout"));
  EXPECT_EQ("3", Stored("Options", "wipecount"));  // the bad value gave way to what the page showed
  EXPECT_EQ("(missing)", Stored("Options", "clearcbwhenexit"));
  EXPECT_EQ("(missing)", Stored("Options", "lockouttime"));
}

TEST_F(OptionSettings, TheToolbarDatabaseFollowsTheStartupDatabaseOnlyWhileUnset) {
  const StartupOptions asRead = ReadStartupOptions();
  StartupOptions now = asRead;
  now.loadFile = 3;
  now.databasePath = "/data/first.zorvik";
  // The first write sets iedbpath from the new database path because it was unset. The second
  // write changes only dbpath and leaves iedbpath at the first path.
  WriteStartupOptions(now, asRead);
  EXPECT_EQ("/data/first.zorvik", Stored("Options", "iedbpath"));
  StartupOptions later = now;
  later.databasePath = "/data/second.zorvik";
  WriteStartupOptions(later, now);
  EXPECT_EQ("/data/second.zorvik", Stored("Options", "dbpath"));
  EXPECT_EQ("/data/first.zorvik", Stored("Options", "iedbpath"));
}

TEST_F(OptionSettings, HotkeysAreWrittenWithoutGapsAndRestoreDefaultsWritesAtOnce) {
  // Restoring the defaults writes at once: one default hotkey, the later slots set to "0" up to
  // hotkey10, and no "enabled" key written.
  RestoreDefaultHotkeys();
  EXPECT_EQ((std::vector<Hotkey>{kDefaultHotkey}), ReadHotkeyOptions().hotkeys);
  EXPECT_EQ("0", Stored("Global Hotkey", "hotkey10"));
  EXPECT_EQ("(missing)", Stored("Global Hotkey", "enabled"));

  const Hotkey a{kHotkeyActivate, 'A', 3}, b{kHotkeySuperPaste, 'B', 2}, c{kHotkeySuperPaste, 'C', 4};
  HotkeyOptions three{true, {a, b, c}};
  WriteHotkeyOptions(three, ReadHotkeyOptions());
  HotkeyOptions two{true, {a, c}};
  // Going from three hotkeys to two moves c down into slot 2 and zeroes all three keys of slot 3,
  // so the stored list has no gap.
  WriteHotkeyOptions(two, three);
  EXPECT_EQ(two, ReadHotkeyOptions());
  EXPECT_EQ("0", Stored("Global Hotkey", "hotkey3"));
  EXPECT_EQ("0", Stored("Global Hotkey", "wparam3"));
  EXPECT_EQ("0", Stored("Global Hotkey", "lparam3"));
}

TEST_F(OptionSettings, AHotkeySlotWithABadActionEndsTheList) {
  RestoreDefaultHotkeys();
  // An action of 9 in slot 2 ends the list there, so the valid entry stored in slot 3 is never
  // read and only the default remains.
  Store("Global Hotkey", "hotkey2", "9");
  Store("Global Hotkey", "wparam2", "66");
  Store("Global Hotkey", "hotkey3", "2");
  EXPECT_EQ(1u, ReadHotkeyOptions().hotkeys.size());
}

}  // namespace
