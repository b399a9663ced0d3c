// A new database is made by its user alone: nothing another user put beside
// it becomes the database or is written through, and it says when it was
// made.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  std::string output;
  int exitCode = -1;
};

Outcome Keyward(const std::string& arguments) {
  Outcome outcome;
  FILE* pipe = popen(
      ("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " KW_BIN_DIR "/keyward " + arguments + " 2>&1")
          .c_str(),
      "r");
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.output.append(buffer, n);
  const int status = pclose(pipe);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// The other user of a root test run; the tests of an ordinary user plant
// files of their own, which shows the same: they are never used.
uid_t OtherUser() { return geteuid() == 0 ? 65534 : geteuid(); }

struct stat LstatOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

TEST(NewDatabase, WhatAnotherUserPutBesideItIsNeverUsed) {
  struct Row {
    const char* what;
    bool link;  // else a file open to all
    bool force;
  };
  const Row rows[] = {
      {"a file open to all", false, false},
      {"a link to another file", true, false},
      {"a link, with --force", true, true},
  };
  for (const Row& row : rows) {
    kwtest::TempDir dir;
    const std::string database = dir.File("Team.zorvik");
    const std::string planted = database + ".new";
    const std::string victim = dir.File("victim.txt");
    kwtest::WriteFileBytes(victim, "the victim's own text");
    if (row.link) {
      ASSERT_EQ(symlink(victim.c_str(), planted.c_str()), 0);
    } else {
      kwtest::WriteFileBytes(planted, "theirs");
      ASSERT_EQ(chmod(planted.c_str(), 0666), 0);
    }
    ASSERT_EQ(lchown(planted.c_str(), OtherUser(), OtherUser()), 0);

    const Outcome made = Keyward("new '" + database + "'" + (row.force ? " --force" : ""));
    EXPECT_EQ(made.exitCode, 0) << row.what << ": " << made.output;
    const struct stat st = LstatOf(database);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << row.what;
    EXPECT_EQ(st.st_uid, geteuid()) << row.what;
    EXPECT_EQ(st.st_mode & 07777, 0600u) << row.what;
    EXPECT_EQ(kwtest::ReadFileBytes(database).substr(0, 16), std::string("SQLite format 3\0", 16))
        << row.what;
    EXPECT_EQ(LstatOf(planted).st_uid, OtherUser()) << row.what << ": left as it was";
    if (!row.link) {
      EXPECT_EQ(kwtest::ReadFileBytes(planted), "theirs") << row.what;
    }
    EXPECT_EQ(kwtest::ReadFileBytes(victim), "the victim's own text") << row.what;
    // Nothing else is left in the folder.
    int entries = 0;
    for (auto it = fs::directory_iterator(dir.path()); it != fs::directory_iterator(); ++it) ++entries;
    EXPECT_EQ(entries, 3) << row.what << ": the database, the planted entry and the victim";
  }
}

// "created" is the time the file was made, not the time the empty database
// image was built.
TEST(NewDatabase, IsCreatedWhenTheFileIsMade) {
  kwtest::TempDir dir;
  const std::string database = dir.File("a.zorvik");
  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(Keyward("new '" + database + "'").exitCode, 0);
  const std::time_t after = std::time(nullptr);
  const Outcome info = Keyward("info '" + database + "'");
  const auto at = info.output.find("  created ");
  ASSERT_NE(at, std::string::npos) << info.output;
  std::string stored = info.output.substr(at + 10, info.output.find('\n', at) - at - 10);
  stored.erase(0, stored.find_first_not_of(' '));
  std::tm utc{};
  ASSERT_NE(strptime(stored.c_str(), "%m/%d/%Y %H:%M:%S", &utc), nullptr) << stored;
  const std::time_t created = timegm(&utc);
  EXPECT_GE(created, before) << stored;
  EXPECT_LE(created, after) << stored;
}

}  // namespace
