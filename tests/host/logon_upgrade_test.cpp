// The host program on a database of an earlier version: logging on upgrades
// it, and `keyward info` then reports the current version.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/old_database.h"
#include "tests/support/temp_dir.h"

namespace {

std::string RunCommand(const std::string& command) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  pclose(pipe);
  return output;
}

TEST(HostProgram, LogOnUpgradesAnOldDatabase) {
  kwtest::TempDir dir;
  const std::string file = dir.File("old.zorvik");
  kwtest::MakeOldDatabase(file, 1, {.users = 2});
  const std::string keyward = std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ") + KW_BIN_DIR "/keyward";
  EXPECT_NE(RunCommand(keyward + " info '" + file + "'").find("schema version: 1\n"), std::string::npos);
  EXPECT_EQ(RunCommand("echo 'old user key' | " + keyward + " logon '" + file + "' --user 2 --password-stdin"),
            "logged on as user 2\n");
  EXPECT_NE(RunCommand(keyward + " info '" + file + "'").find("schema version: 17\n"), std::string::npos);
}

}  // namespace
