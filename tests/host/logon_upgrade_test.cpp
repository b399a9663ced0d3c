// The host program on a database of an earlier version: logging on upgrades
// it, and `keyward info` then reports the current version. An upgrade that
// fails stops every command that logs on, with the library's report.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "core/db/sqlite.h"
#include "tests/support/old_database.h"
#include "tests/support/temp_dir.h"

namespace {

struct Outcome {
  std::string output;  // standard output and standard error
  int exitCode;
};

Outcome RunCommand(const std::string& command) {
  Outcome outcome;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) outcome.output.append(buffer, n);
  const int status = pclose(pipe);
  outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

const std::string kKeyward =
    std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") + KW_BIN_DIR "/keyward";

TEST(HostProgram, LogOnUpgradesAnOldDatabase) {
  kwtest::TempDir dir;
  const std::string file = dir.File("old.zorvik");
  kwtest::MakeOldDatabase(file, 1, {.users = 2});
  EXPECT_NE(RunCommand(kKeyward + " info '" + file + "'").output.find("schema version: 1\n"),
            std::string::npos);
  const Outcome logOn =
      RunCommand("echo 'old user key' | " + kKeyward + " logon '" + file + "' --user 2 --password-stdin");
  EXPECT_EQ(logOn.output, "logged on as user 2\n");
  EXPECT_EQ(logOn.exitCode, 0);
  EXPECT_NE(RunCommand(kKeyward + " info '" + file + "'").output.find("schema version: 17\n"),
            std::string::npos);
}

// OpenDB confirms the key and then runs the upgrade; when the upgrade fails
// the user is logged on to a file the command must not work on.
TEST(HostProgram, AFailedUpgradeFailsEveryCommandThatLogsOn) {
  const struct {
    const char* command;
    const char* arguments;
    const char* successLine;
  } kCommands[] = {
      {"logon", "", "logged on"},
      {"capture", " '" KW_FIXTURES_DIR "/login_filled.html' --url https://a.example/ --name A",
       "saved web form"},
      {"forms", " ''", "\t"},
      {"useradd", " Carol", "added user"},
  };
  for (const auto& c : kCommands) {
    kwtest::TempDir dir;
    const std::string file = dir.File("old.zorvik");
    // Version 10 with the table step 11 makes already there: step 11 fails.
    kwtest::MakeOldDatabase(file, 10, {.users = 2});
    keyward::db::Database(file).Execute("CREATE TABLE search_history (anything)");

    const Outcome outcome = RunCommand("printf 'old user key\\nnew pw\\n' | " + kKeyward + " " + c.command +
                                       " '" + file + "'" + c.arguments + " --user 2 --password-stdin");
    EXPECT_EQ(outcome.exitCode, 1) << c.command << ": " << outcome.output;
    EXPECT_NE(outcome.output.find("table search_history already exists in proc. UpdateToVersion11."),
              std::string::npos)
        << c.command << ": " << outcome.output;
    EXPECT_EQ(outcome.output.find(c.successLine), std::string::npos) << c.command << ": " << outcome.output;
    EXPECT_NE(RunCommand(kKeyward + " info '" + file + "'").output.find("schema version: 10\n"),
              std::string::npos)
        << c.command;
  }
}

}  // namespace
