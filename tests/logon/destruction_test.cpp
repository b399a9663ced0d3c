// The destruction password's wipe: what each parameter asks for is wiped,
// nothing else, and nothing is said.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>

#include "core/db/params.h"
#include "core/frame/settings.h"
#include "core/logon/destruction.h"
#include "core/tools/wipe.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"

namespace {

namespace fs = std::filesystem;
using kwtest::WriteFileBytes;

// Each test gets a temporary folder holding a copy of the database image, a backups folder with
// names that should and should not match, and two loose files; wipes are recorded through the hook
// rather than only seen on disk.
class Destruction : public testing::Test {
 protected:
  void SetUp() override {
    RemoveSettings();
    // The hook overwrites its entry on every pass, so the map keeps the last pass number reported
    // for each path; an expected 3 means that path's last reported pass was 3.
    keyward::SetWipePassHook([this](const std::string& path, int pass) { passes[path] = pass; });
    fs::create_directory(backups);
    // Two plain matches, a hidden one and two names that only contain ".bzorvik"; only the first
    // three end in it, and only those are expected to be wiped.
    for (const char* name :
         {"one.bzorvik", "two.bzorvik", ".hidden.bzorvik", "keep.txt", "keep.bzorvik.old"}) {
      WriteFileBytes(backups + name, "backup");
    }
    // A folder whose name ends in ".bzorvik", which the wipe must leave in place.
    fs::create_directory(backups + "folder.bzorvik");
    WriteFileBytes(listed1, "first");
    WriteFileBytes(listed2, "second");
  }
  void TearDown() override {
    keyward::SetWipePassHook(nullptr);
    RemoveSettings();
    // Every test therefore also checks that nothing was shown; gtest builds the streamed text only
    // when the check fails, so front() is read only when a box exists.
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().text;
  }
  static void RemoveSettings() {
    std::error_code ignored;
    // The error code keeps a missing settings file from throwing.
    fs::remove(keyward::GetIniFilePath(), ignored);
  }
  static void SetBackupFolder(const std::string& folder) {
    keyward::SetSettingsFile(keyward::GetIniFilePath());
    keyward::WriteSettingString("BackUp", "path", folder);
  }
  void Set(const std::string& id, const std::string& value) {
    // Every parameter write must report one row, or the test stops at once.
    ASSERT_EQ(keyward::SetDBParam(id, value, database, ""), 1);
  }
  bool Exists(const std::string& path) const { return fs::exists(path); }

  kwtest::TempDir dir;
  kwtest::MessageBoxRecorder boxes;
  // Members are built in declaration order, so dir exists before the image is copied into it and
  // before the paths below are made from it.
  std::string database = kwtest::CopyOfImage(dir);
  // The trailing slash lets tests append file names directly.
  std::string backups = dir.File("backups/");
  std::string listed1 = dir.File("diary.txt");
  std::string listed2 = dir.File("keys.txt");
  std::map<std::string, int> passes;  // path -> passes run
};

TEST_F(Destruction, NothingAskedNothingWiped) {
  SetBackupFolder(backups);
  EXPECT_EQ(keyward::DestructionFn(database), "");
  EXPECT_TRUE(passes.empty());
  EXPECT_TRUE(Exists(database) && Exists(backups + "one.bzorvik") && Exists(listed1));
  // Each switch set explicitly off, and an other-file path without its switch, still wipe nothing
  // and return an empty string.
  Set("ddsdbf", "0");
  Set("ddsdof", "0");
  Set("ddotf", "0");
  Set("ddofpath", "/elsewhere");
  EXPECT_EQ(keyward::DestructionFn(database), "");
  EXPECT_TRUE(passes.empty());
}

TEST_F(Destruction, BackupFilesOfTheBackupFolder) {
  SetBackupFolder(backups);
  Set("ddsdbf", "1");
  EXPECT_EQ(keyward::DestructionFn(database), "");
  // The hidden file counts too, and each match gets three passes.
  EXPECT_EQ(passes, (std::map<std::string, int>{{backups + ".hidden.bzorvik", 3},
                                                {backups + "one.bzorvik", 3},
                                                {backups + "two.bzorvik", 3}}));
  EXPECT_FALSE(Exists(backups + "one.bzorvik") || Exists(backups + "two.bzorvik"));
  EXPECT_TRUE(Exists(backups + "keep.txt") && Exists(backups + "keep.bzorvik.old"));
  // The subfolder, the non-matching names, the database and the listed files all survive.
  EXPECT_TRUE(Exists(backups + "folder.bzorvik") && Exists(database) && Exists(listed1));
}

// The folder is joined to the file pattern as written, so without a trailing slash its last part
// acts as a name prefix and only two.bzorvik matches.
TEST_F(Destruction, BackupFolderWithoutItsSlashMatchesNamesThatStartWithIt) {
  SetBackupFolder(dir.File("backups/t"));  // ".../backups/t*.bzorvik"
  Set("ddsdbf", "1");
  keyward::DestructionFn(database);
  EXPECT_EQ(passes, (std::map<std::string, int>{{backups + "two.bzorvik", 3}}));
}

TEST_F(Destruction, NoBackupFolderMeansNoBackupFiles) {
  Set("ddsdbf", "1");
  // The working folder is moved into the backups folder so a relative pattern would hit real
  // files, and it is put back before the checks so a failed check cannot leave it changed.
  const fs::path saved = fs::current_path();
  fs::current_path(backups);  // a relative or empty folder must not mean here
  // An empty, a relative and a dot-relative folder are each tried in turn; none may wipe anything.
  for (const char* folder : {"", "backups/", "./"}) {
    SCOPED_TRACE(folder);
    SetBackupFolder(folder);
    keyward::DestructionFn(database);
  }
  fs::current_path(saved);
  EXPECT_TRUE(passes.empty());
  EXPECT_TRUE(Exists(backups + "one.bzorvik"));
}

TEST_F(Destruction, ListedFilesOtherFileAndTheDatabase) {
  // Both listed-file parameters are picked up although their ids differ after the common
  // "dddf&fpath" part.
  Set("dddf&fpath1", listed1);
  Set("dddf&fpath_2", listed2);
  Set("ddotf", "1");
  Set("ddofpath", "/home/user/other.txt");
  Set("ddsdof", "1");
  // With "ddotf" on, the other file's path comes back to the caller and is not wiped here; the
  // database takes seven passes, the listed files three each.
  EXPECT_EQ(keyward::DestructionFn(database), "/home/user/other.txt");
  EXPECT_EQ(passes, (std::map<std::string, int>{{listed1, 3}, {listed2, 3}, {database, 7}}));
  EXPECT_FALSE(Exists(listed1) || Exists(listed2) || Exists(database));
  EXPECT_TRUE(Exists(backups + "one.bzorvik"));  // "ddsdbf" was not set
}

TEST_F(Destruction, DatabaseErrorsAreSilent) {
  Set("ddsdof", "1");
  Set("ddsdbf", "1");
  SetBackupFolder(backups);
  // No parameter can be read: every step stops without a word.
  keyward::db::Database(database).Execute("ALTER TABLE param RENAME COLUMN value TO v");
  EXPECT_EQ(keyward::DestructionFn(database), "");
  EXPECT_TRUE(passes.empty());
  EXPECT_TRUE(Exists(database));
  // A file that is not a database: nothing happens, nothing is shown.
  const std::string notDatabase = dir.File("notes.zorvik");
  // 4096 bytes of one letter, so opening it as a database fails.
  WriteFileBytes(notDatabase, std::string(4096, 'x'));
  EXPECT_EQ(keyward::DestructionFn(notDatabase), "");
  EXPECT_TRUE(Exists(notDatabase));
}

TEST_F(Destruction, PasswordOfFiveCharactersOrMore) {
  const struct {
    const char* stored;  // nullptr: none
    const char* typed;
    bool matches;
  } cases[] = {
      {nullptr, "", false},     {"", "", false},           {"abcd", "abcd", false},
      {"abcde", "abcde", true}, {"abcde", "ABCDE", false}, {"abcde", "abcdef", false},
  };
  // Four characters never match even when typed exactly; with five the match must be exact, case
  // and length included.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.stored ? c.stored : "none") + " / " + c.typed);
    // Stored values are never removed between cases, so the "none" case must come first; later
    // cases overwrite "ddp" in turn.
    if (c.stored) Set("ddp", c.stored);
    EXPECT_EQ(keyward::IsDestructionPassword(database, c.typed), c.matches);
  }
}

}  // namespace
