// Backup copies: named after the database and the time, private, rotated,
// consistent while another process writes, and nothing left behind when the
// folder refuses them.
#include "core/options/backup_copy.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "core/frame/settings.h"
#include "core/options/option_files.h"
#include "tests/support/database.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using keyward::BackupError;

// 2025-12-13 08:00:00 UTC.
constexpr std::time_t kMorning = 1765612800;

// Each test gets a temporary folder holding a copy of the database image. Because the backup
// folder is computed in SetUp, its path is known before any copy exists.
class Backup : public testing::Test {
 protected:
  void SetUp() override {
    // With UTC set, the times in the copy names come out the same on every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    database_ = kwtest::CopyOfImage(dir_, "Passwords.zorvik");
    folder_ = dir_.File("backups");
    // copies_ ends with a slash. The checks below compare it with folder_ plus the folder name
    // plus "/".
    copies_ = keyward::BackupCopiesFolder(database_, folder_);
  }

  // Every name in the folder, sorted.
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    // A missing folder gives an empty list instead of throwing.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  kwtest::TempDir dir_;
  std::string database_;
  std::string folder_;
  std::string copies_;  // the database's own folder in folder_
};

// The result is "ok" for an intact SQLite file and a list of problems otherwise.
std::string IntegrityCheck(const std::string& path) {
  return kwtest::QueryText(path, "PRAGMA integrity_check;");
}

// Runs check in a child process, as an ordinary user when the tests run as
// root (root writes into any folder); the child's exit code is check's.
int RunAsOrdinaryUser(const std::function<int()>& check) {
  const pid_t child = fork();
  if (child == 0) {
    // If root privileges cannot be dropped, the child exits with 100, a code the checks here never
    // return.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(100);
    _exit(check());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child that did not exit normally, for example one killed by a signal, is reported as 200.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 200;
}

TEST_F(Backup, CopiesAreNamedAfterTheDatabaseAndTheTime) {
  struct Row {
    const char* database;
    int number;
    const char* name;
  };
  // Copies after the first in the same second get " (n)" before the extension. Only the last
  // extension of the database is dropped, so "my.work.zorvik" keeps "my.work", and a name with no
  // extension stays whole.
  const Row rows[] = {
      {"/home/me/Passwords.zorvik", 1, "Passwords 2025-12-13 08-00-00.bzorvik"},
      {"/home/me/Passwords.zorvik", 2, "Passwords 2025-12-13 08-00-00 (2).bzorvik"},
      {"/home/me/Passwords.zorvik", 12, "Passwords 2025-12-13 08-00-00 (12).bzorvik"},
      {"/home/me/my.work.zorvik", 1, "my.work 2025-12-13 08-00-00.bzorvik"},
      {"relative", 1, "relative 2025-12-13 08-00-00.bzorvik"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(keyward::BackupFileName(row.database, kMorning, row.number), row.name);
}

TEST_F(Backup, ACopyIsAPrivateWholeDatabaseAndTheSecondOfASecondIsNumbered) {
  // Keeping 10 copies means no rotation happens in this test.
  const std::string first = keyward::WriteBackupCopy(database_, folder_, 10, kMorning);
  const std::string copiesName = fs::path(copies_).parent_path().filename();
  EXPECT_EQ(copies_, folder_ + "/" + copiesName + "/");
  // The database's folder is named after the database file, followed by a space and eight
  // lowercase hex digits.
  EXPECT_TRUE(std::regex_match(copiesName, std::regex("Passwords\\.zorvik [0-9a-f]{8}"))) << copiesName;
  EXPECT_EQ(first, copies_ + "Passwords 2025-12-13 08-00-00.bzorvik");
  struct stat st {};
  ASSERT_EQ(stat(first.c_str(), &st), 0);
  // Only the owner may read or write the copy.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(IntegrityCheck(first), "ok");
  EXPECT_EQ(kwtest::Dump(first), kwtest::Dump(database_));

  // A trailing slash on the folder names the same place. A second copy in the same second becomes
  // number 2.
  const std::string second = keyward::WriteBackupCopy(database_, folder_ + "/", 10, kMorning);
  EXPECT_EQ(second, copies_ + "Passwords 2025-12-13 08-00-00 (2).bzorvik");
  // Nothing else: no temporary file or folder, no journal.
  EXPECT_EQ(Names(copies_), (std::vector<std::string>{"Passwords 2025-12-13 08-00-00 (2).bzorvik",
                                                      "Passwords 2025-12-13 08-00-00.bzorvik"}));
  // folder_ holds nothing but the database's own folder.
  EXPECT_EQ(Names(folder_), std::vector<std::string>{fs::path(copies_).parent_path().filename()});
  ASSERT_EQ(stat(copies_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(Backup, TheNewestCopiesOfTheDatabaseStayAndNoOtherFileIsTouched) {
  fs::create_directories(folder_);
  // Copies made before each database had its folder stay where they are.
  const std::vector<std::string> others = {"Passwords 2020-01-01 00-00-00.bzorvik",
                                           "Passwords 2 2020-01-01 00-00-00.bzorvik",
                                           "Passwords 2020-01-01 00-00-00.txt", "Passwords.bzorvik", "notes"};
  for (const std::string& name : others) kwtest::WriteFileBytes(folder_ + "/" + name, "x");
  // Four copies an hour apart while keeping 3: the copy of the first hour is removed.
  for (int hour = 0; hour < 4; ++hour)
    keyward::WriteBackupCopy(database_, folder_, 3, kMorning + hour * 3600);
  // A fifth copy, in the newest second, pushes out the second hour. That leaves the last hour's "
  // (2)" copy, the last hour's plain copy and the hour before it.
  keyward::WriteBackupCopy(database_, folder_, 3, kMorning + 3 * 3600);  // " (2)" of the newest second

  // Copies are listed newest first, with the " (2)" copy ahead of the plain copy of the same
  // second.
  const std::vector<std::string> copies = keyward::BackupCopiesOf(database_, folder_);
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(fs::path(copies[0]).filename(), "Passwords 2025-12-13 11-00-00 (2).bzorvik");
  EXPECT_EQ(fs::path(copies[1]).filename(), "Passwords 2025-12-13 11-00-00.bzorvik");
  EXPECT_EQ(fs::path(copies[2]).filename(), "Passwords 2025-12-13 10-00-00.bzorvik");
  // Names that only resemble copies stay: another base name, another extension, or no time.
  for (const std::string& name : others) EXPECT_TRUE(fs::exists(folder_ + "/" + name)) << name;
  EXPECT_EQ(Names(folder_).size(), 1 + others.size());
  EXPECT_EQ(Names(copies_).size(), 3u);
}

TEST_F(Backup, TwoDatabasesOfOneNameKeepTheirCopiesApart) {
  fs::create_directories(dir_.File("home"));
  fs::create_directories(dir_.File("team"));
  const std::string mine = kwtest::CopyOfImage(dir_, "home/Passwords.zorvik");
  const std::string team = kwtest::CopyOfImage(dir_, "team/Passwords.zorvik");
  // Keeping 2 each, mine keeps its second and third hours and team its last two. Rotating one
  // database never removes the other's copies.
  for (int hour = 0; hour < 3; ++hour) keyward::WriteBackupCopy(mine, folder_, 2, kMorning + hour * 3600);
  for (int hour = 5; hour < 8; ++hour) keyward::WriteBackupCopy(team, folder_, 2, kMorning + hour * 3600);
  const auto mineCopies = keyward::BackupCopiesOf(mine, folder_);
  const auto teamCopies = keyward::BackupCopiesOf(team, folder_);
  ASSERT_EQ(mineCopies.size(), 2u);
  ASSERT_EQ(teamCopies.size(), 2u);
  EXPECT_EQ(fs::path(mineCopies[0]).filename(), "Passwords 2025-12-13 10-00-00.bzorvik");
  EXPECT_EQ(fs::path(teamCopies[0]).filename(), "Passwords 2025-12-13 15-00-00.bzorvik");
  // Same file name, different folders, so each database gets a copies folder of its own.
  EXPECT_NE(keyward::BackupCopiesFolder(mine, folder_), keyward::BackupCopiesFolder(team, folder_));
  for (const auto& copy : mineCopies) EXPECT_TRUE(fs::exists(copy)) << copy;
}

TEST_F(Backup, AFolderAnotherUserCanChangeIsRefusedAndNothingIsWritten) {
  struct Row {
    const char* what;
    mode_t parentMode;
    mode_t folderMode;
    uid_t folderOwner;
    bool refused;
  };
  const uid_t us = geteuid();
  // A folder that group or others can write is refused, and so is one under a parent that all can
  // write. A parent that is sticky and writable by all is accepted. A folder owned by uid 65534 is
  // refused.
  const Row rows[] = {
      {"writable by all", 0755, 0777, us, true},
      {"writable by the group", 0755, 0770, us, true},
      {"under a folder writable by all", 0777, 0755, us, true},
      {"under a sticky folder writable by all", 01777, 0700, us, false},
      {"of another user", 0755, 0700, 65534, true},
  };
  for (const Row& row : rows) {
    // Giving the folder another owner needs root, so as an ordinary user that row is skipped.
    if (row.folderOwner != us && us != 0) continue;
    kwtest::TempDir dir;
    const std::string parent = dir.File("shared");
    const std::string folder = parent + "/backups";
    fs::create_directories(folder);
    ASSERT_EQ(chmod(parent.c_str(), row.parentMode), 0);
    ASSERT_EQ(chmod(folder.c_str(), row.folderMode), 0);
    ASSERT_EQ(chown(folder.c_str(), row.folderOwner, row.folderOwner), 0);
    try {
      keyward::WriteBackupCopy(database_, folder, 5, kMorning);
      EXPECT_FALSE(row.refused) << row.what;
    } catch (const BackupError& e) {
      EXPECT_TRUE(row.refused) << row.what << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("can be changed by another user."), std::string::npos) << e.what();
      // After a refusal nothing is in the folder, not even the database's copies folder.
      EXPECT_TRUE(Names(folder).empty()) << row.what;
    }
  }
}

TEST_F(Backup, AMissingFolderIsMade) {
  const std::string nested = dir_.File("a/b/c");
  const std::string copy = keyward::WriteBackupCopy(database_, nested, 5, kMorning);
  // The copy lands in the database's folder, one level below the folder that was asked for.
  EXPECT_EQ(fs::path(copy).parent_path().parent_path(), nested);
  for (const std::string& made : {dir_.File("a"), dir_.File("a/b"), nested}) {
    struct stat st {};
    ASSERT_EQ(stat(made.c_str(), &st), 0);
    // Each folder made, the parents included, gets mode 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
  }
  EXPECT_EQ(IntegrityCheck(copy), "ok");
}

TEST_F(Backup, ACopyTakenWhileAnotherProcessWritesIsConsistent) {
  {
    // The tables are made before the fork, so the writer finds them ready.
    keyward::db::Database db(database_);
    db.ExecuteScript(
        "CREATE TABLE backup_load(n INTEGER PRIMARY KEY, filler TEXT);"
        "CREATE TABLE backup_total(total INTEGER);"
        "INSERT INTO backup_total VALUES(0);");
  }
  // Ends the writer however the test ends (a failed check throws).
  struct Writer {
    // The fork happens when writer is built. In the child pid is 0, so its destructor kills
    // nothing.
    pid_t pid = fork();
    ~Writer() {
      if (pid > 0) {
        // The writer is killed and reaped, so no child outlives the test.
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
      }
    }
  } writer;
  ASSERT_GE(writer.pid, 0);
  if (writer.pid == 0) {
    // The child dies with the parent even if the parent ends before this destructor runs.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Each transaction adds a row and counts it: a copy from the middle of
    // one would show a total that is not the number of rows.
    sqlite3* db = nullptr;
    if (sqlite3_open(database_.c_str(), &db) != SQLITE_OK) _exit(1);
    // The writer waits up to 60 seconds whenever a copy holds the database.
    sqlite3_busy_timeout(db, 60000);
    // Short commits, and a breath between them in which a reader gets in.
    sqlite3_exec(db, "PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    // The loop never ends: 500 microseconds between transactions, with errors ignored, until the
    // parent kills it.
    for (;; usleep(500)) {
      sqlite3_exec(db,
                   "BEGIN IMMEDIATE;"
                   "INSERT INTO backup_load(filler) VALUES(randomblob(3000));"
                   "UPDATE backup_total SET total = total + 1;"
                   "COMMIT;",
                   nullptr, nullptr, nullptr);
    }
  }
  // Wait until the writer is at work.
  for (int i = 0; i < 500 && kwtest::QueryInt(database_, "SELECT total FROM backup_total;") < 20; ++i) {
    // Up to 500 waits of 10 ms, 5 seconds in all, for the first 20 commits. The check on
    // totals.front() fails if they never come.
    usleep(10000);
  }
  std::vector<int> totals;
  for (int i = 0; i < 8; ++i) {
    const std::string copy = keyward::WriteBackupCopy(database_, folder_, 100, kMorning);
    EXPECT_EQ(IntegrityCheck(copy), "ok") << copy;
    const int total = kwtest::QueryInt(copy, "SELECT total FROM backup_total;");
    // The row count equals the total only when the copy holds whole transactions.
    EXPECT_EQ(kwtest::QueryInt(copy, "SELECT count(*) FROM backup_load;"), total) << copy;
    totals.push_back(total);
  }
  EXPECT_GE(totals.front(), 20);
  // A later copy showing more commits proves the writer was running while the copies were taken.
  EXPECT_GT(totals.back(), totals.front()) << "the writer did not write during the copies";
}

TEST_F(Backup, AReadOnlyFolderIsRefusedWithNothingLeftAndTheDatabaseUntouched) {
  // The test folder can be passed through by others but not written by them, so the child can
  // reach the database and folder_.
  fs::permissions(dir_.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  // The database is readable by all, so the child can read it after dropping root.
  fs::permissions(database_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                 fs::perms::others_read);
  fs::create_directories(folder_);
  // folder_ can be read but not written, even by its owner.
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  // The ordinary user's own folder, which it may not write.
  if (geteuid() == 0) {
    ASSERT_EQ(chown(folder_.c_str(), 65534, 65534), 0);
  }
  const std::string before = kwtest::ReadFileBytes(database_);
  const std::string folder = folder_;
  const std::string database = database_;
  const int rc = RunAsOrdinaryUser([&] {
    try {
      keyward::WriteBackupCopy(database, folder, 5, kMorning);
      return 1;
    } catch (const BackupError& e) {
      const std::string expected = "The database \"" + database + "\" was not backed up: the folder \"" +
                                   folder + "\" cannot be written: Permission denied.";
      // Exit codes: 0 for exactly the expected message, 2 for another message, 1 when nothing was
      // thrown.
      return e.what() == expected ? 0 : 2;
    }
  });
  EXPECT_EQ(rc, 0) << "1: no error, 2: another message";
  EXPECT_TRUE(Names(folder_).empty());
  // The database is byte for byte as it was before.
  EXPECT_EQ(kwtest::ReadFileBytes(database_), before);
}

TEST_F(Backup, AFullDiskIsRefusedWithNothingLeft) {
  const std::string before = kwtest::ReadFileBytes(database_);
  // The database must be over 8 KiB, twice the size limit set in the child, so the copy cannot
  // fit.
  ASSERT_GT(before.size(), 8192u);
  fs::create_directories(folder_);
  const pid_t child = fork();
  if (child == 0) {
    // The copy may write 4 KiB, less than the database.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      keyward::WriteBackupCopy(database_, folder_, 5, kMorning);
      _exit(1);
    } catch (const BackupError& e) {
      // 0 when the message starts with the expected prefix. The reason that follows it is not
      // checked.
      _exit(std::string(e.what()).rfind("The database \"" + database_ + "\" was not backed up: ", 0) == 0
                ? 0
                : 2);
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // No partial copy or copies folder remains after the failure.
  EXPECT_TRUE(Names(folder_).empty());
  EXPECT_EQ(kwtest::ReadFileBytes(database_), before);
}

TEST_F(Backup, AFileThatIsNoDatabaseIsRefusedWithNothingLeft) {
  const std::string text = dir_.File("text.zorvik");
  // 5000 bytes of plain text, which is not a database.
  kwtest::WriteFileBytes(text, std::string(5000, 't'));
  EXPECT_THROW(keyward::WriteBackupCopy(text, folder_, 5, kMorning), BackupError);
  // A database file that does not exist is refused as well.
  EXPECT_THROW(keyward::WriteBackupCopy(dir_.File("none.zorvik"), folder_, 5, kMorning), BackupError);
  EXPECT_TRUE(Names(folder_).empty());
}

TEST_F(Backup, TheSettingsTurnCopiesOnAndOffAndChooseTheFolder) {
  using keyward::WriteSettingInt;
  using keyward::WriteSettingString;
  // Each block points the settings at the ini file again before changing values.
  keyward::SetSettingsFile(keyward::GetIniFilePath());
  WriteSettingString("BackUp", "path", folder_ + "/");
  WriteSettingInt("BackUp", "backupnumber", 2);
  // Three backups while keeping 2 leave two copies.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(keyward::BackUpDatabase(database_));
  EXPECT_EQ(keyward::BackupCopiesOf(database_, folder_).size(), 2u);

  keyward::SetSettingsFile(keyward::GetIniFilePath());
  WriteSettingInt("BackUp", "backupnumber", 0);
  // A count of 0 makes no copy, returns nullopt and leaves the existing copies alone.
  EXPECT_EQ(keyward::BackUpDatabase(database_), std::nullopt);
  EXPECT_EQ(keyward::BackupCopiesOf(database_, folder_).size(), 2u) << "keeping none removes none";

  keyward::SetSettingsFile(keyward::GetIniFilePath());
  WriteSettingInt("BackUp", "backupnumber", 50);
  WriteSettingInt("BackUp", "backup", 0);
  // "backup" set to 0 turns copies off, even with a count of 50.
  EXPECT_EQ(keyward::BackUpDatabase(database_), std::nullopt);
  EXPECT_EQ(keyward::BackupCopiesOf(database_, folder_).size(), 2u);

  // On, with no folder chosen yet: the default folder.
  keyward::SetSettingsFile(keyward::GetIniFilePath());
  WriteSettingInt("BackUp", "backup", 1);
  // An empty path stands for the default folder.
  WriteSettingString("BackUp", "path", "");
  const auto copy = keyward::BackUpDatabase(database_);
  ASSERT_TRUE(copy);
  EXPECT_EQ(fs::path(*copy).parent_path().string() + "/",
            keyward::BackupCopiesFolder(database_, keyward::DefaultBackupFolder()));
  fs::remove_all(keyward::DefaultBackupFolder());
}

TEST_F(Backup, ARestoreMakesANewFileOnly) {
  const std::string copy = keyward::WriteBackupCopy(database_, folder_, 5, kMorning);
  const std::string restored = dir_.File("Restored.zorvik");
  // The restore writes a new file with the copy's content and mode 0600.
  keyward::RestoreBackup(copy, restored);
  EXPECT_EQ(kwtest::Dump(restored), kwtest::Dump(database_));
  struct stat st {};
  ASSERT_EQ(stat(restored.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  kwtest::WriteFileBytes(dir_.File("kept.zorvik"), "kept");
  try {
    // Restoring onto an existing file throws and leaves that file as it was.
    keyward::RestoreBackup(copy, dir_.File("kept.zorvik"));
    ADD_FAILURE() << "an existing file was replaced";
  } catch (const BackupError& e) {
    EXPECT_EQ(std::string(e.what()), "The backup \"" + copy + "\" was not restored: \"" +
                                         dir_.File("kept.zorvik") +
                                         "\" already exists; a backup is restored to a new file only.");
  }
  EXPECT_EQ(kwtest::ReadFileBytes(dir_.File("kept.zorvik")), "kept");

  const std::string damaged = dir_.File("damaged.bzorvik");
  // The first 100 bytes of a real copy followed by 8000 filler bytes.
  kwtest::WriteFileBytes(damaged, kwtest::ReadFileBytes(copy).substr(0, 100) + std::string(8000, '\xff'));
  const auto before = Names(dir_.path());
  EXPECT_THROW(keyward::RestoreBackup(damaged, dir_.File("fromdamaged.zorvik")), BackupError);
  // A failed restore leaves the folder exactly as it was, with no target file or anything else
  // left behind.
  EXPECT_EQ(Names(dir_.path()), before);
}

}  // namespace
