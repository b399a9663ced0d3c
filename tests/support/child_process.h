#pragma once
// Work done in a child process: for what may hang (an open on a FIFO), crash
// (a SIGBUS) or must end the way a killed program ends.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace kwtest {

// The exit code of check run in a child; a watchdog ends a child that is
// still at work after watchdogSeconds. "killed by signal N" when a signal
// ended it.
inline std::string RunInChild(const std::function<int()>& check, unsigned watchdogSeconds = 20) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(watchdogSeconds);
    _exit(check());
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "exit " + std::to_string(WEXITSTATUS(status));
}

// In a child process: puts a full shared-memory folder of one page in place
// of /dev/shm, for this process alone. False when the system does not let
// it (no mount namespaces here).
inline bool MountFullSharedMemory() {
  if (unshare(CLONE_NEWNS) != 0) return false;
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  if (mount("tmpfs", "/dev/shm", "tmpfs", 0, "size=4k") != 0) return false;
  const int fd = open("/dev/shm/filler", O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  const bool full = posix_fallocate(fd, 0, 4096) == 0;
  close(fd);
  return full;
}

// The exit code a child gives when the system cannot set up its case.
inline constexpr int kCannotSetUp = 77;

}  // namespace kwtest
