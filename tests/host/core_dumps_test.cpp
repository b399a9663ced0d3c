// Neither program that holds keys can leave a core file: both make
// themselves non-dumpable and drop their core size limit first thing, before
// they read any database.
#include "platform/core_dumps.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "toolbar/extension_id.h"

namespace {

// The unprivileged user a root test run starts the programs as: the system
// shows a process's non-dumpable state by giving its /proc files to root,
// which tells nothing about a process of root.
constexpr uid_t kNobody = 65534;

// The "Max core file size" line of /proc/PID/limits: soft and hard.
std::string CoreLimitOf(pid_t pid) {
  std::ifstream limits("/proc/" + std::to_string(pid) + "/limits");
  for (std::string line; std::getline(limits, line);) {
    if (line.rfind("Max core file size", 0) != 0) continue;
    std::istringstream fields(line.substr(std::string("Max core file size").size()));
    std::string soft, hard;
    fields >> soft >> hard;
    return soft + " " + hard;
  }
  return "";
}

uid_t ProcOwnerOf(pid_t pid) {
  struct stat st {};
  return stat(("/proc/" + std::to_string(pid) + "/status").c_str(), &st) == 0 ? st.st_uid : kNobody;
}

// Whether the unprivileged user can run the program (the build folder may
// be out of its reach).
bool NobodyCanRun(const std::string& program) {
  return kwtest::RunInChild([&] {
           if (setgid(kNobody) != 0 || setuid(kNobody) != 0) return 1;
           return access(program.c_str(), X_OK) == 0 ? 0 : 1;
         }) == "exit 0";
}

// Starts argv (as the unprivileged user when asNobody) with a core limit it
// would dump under, its stdin a pipe nobody writes to.
pid_t Start(const std::vector<std::string>& argv, const std::string& home, bool asNobody, int* stdinWriter) {
  int toChild[2];
  if (pipe(toChild) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(toChild[0], STDIN_FILENO);
    close(toChild[1]);
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    core.rlim_cur = core.rlim_max = geteuid() == 0 ? RLIM_INFINITY : core.rlim_max;
    setrlimit(RLIMIT_CORE, &core);
    if (asNobody && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  close(toChild[0]);
  *stdinWriter = toChild[1];
  return pid;
}

struct Row {
  const char* what;
  std::vector<std::string> argv;
};

TEST(CoreDumps, ForbiddenForTheCallingProcessAndWhatItStarts) {
  EXPECT_EQ(kwtest::RunInChild([] {
              if (!platform::ForbidCoreDumps()) return 1;
              if (prctl(PR_GET_DUMPABLE) != 0) return 2;
              rlimit core{};
              getrlimit(RLIMIT_CORE, &core);
              return core.rlim_cur == 0 && core.rlim_max == 0 ? 0 : 3;
            }),
            "exit 0");
}

TEST(CoreDumps, BothProgramsForbidThemAtStart) {
  kwtest::TempDir home;
  // The programs start as another user and must reach their files.
  chmod(home.path().c_str(), 0777);
  const std::string database = home.File("Any.zorvik");
  kwtest::WriteFileBytes(database, "only its existence counts");
  const std::string origin = std::string("chrome-extension://") + keyward::kExtensionId + "/";
  const Row rows[] = {
      // Waits for the key on standard input.
      {"keyward open", {KW_BIN_DIR "/keyward", "open", database, "1", "--key-stdin"}},
      // Waits for the browser's first message.
      {"formtab", {KW_BIN_DIR "/formtab", origin}},
  };
  for (const Row& row : rows) {
    // A process of root always owns its /proc files: only the core limit
    // tells, when the unprivileged user cannot reach the program.
    const bool asNobody = geteuid() == 0 && NobodyCanRun(row.argv[0]);
    const bool ownerTells = asNobody || geteuid() != 0;
    if (!ownerTells) std::printf("%s: the non-dumpable state is not checked as root\n", row.what);
    int stdinWriter = -1;
    const pid_t pid = Start(row.argv, home.path(), asNobody, &stdinWriter);
    ASSERT_GT(pid, 0) << row.what;
    // Each is set on the first line of main: wait for both, a watchdog
    // ending the wait.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string limit;
    uid_t owner = kNobody;
    while (std::chrono::steady_clock::now() < giveUp) {
      limit = CoreLimitOf(pid);
      owner = ProcOwnerOf(pid);
      if (limit == "0 0" && (owner == 0 || !ownerTells)) break;
      if (waitpid(pid, nullptr, WNOHANG) == pid) break;
      sched_yield();
    }
    EXPECT_EQ(limit, "0 0") << row.what;
    if (ownerTells) {
      EXPECT_EQ(owner, 0u) << row.what << ": a dumpable process owns its /proc files";
    }
    // The end of its input ends each the way it ends in use, so that what it
    // shares with the user's other processes goes with it; a watchdog kills
    // one that does not end.
    close(stdinWriter);
    const auto killAt = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (waitpid(pid, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > killAt) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        break;
      }
      sched_yield();
    }
  }
}

}  // namespace
