/*
 * PrivateFile makes a hidden file with mkostemp and keeps its descriptor. Write sends bytes
 * through that descriptor and fsyncs them. MoveTo gives the file its final name. StillOurs
 * compares the folder entry with the open descriptor before any rename or unlink, so only the file
 * made here is moved or removed.
 */
#include "platform/private_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

}  // namespace

PrivateFile::PrivateFile(const std::string& folder, const std::string& stem) {
  // An empty folder means the current one, and a slash is added only when missing: "db" gives
  // "db/.stem.XXXXXX".
  std::string pattern = folder.empty() ? "." : folder;
  if (pattern.back() != '/') pattern += '/';
  pattern += "." + stem + ".XXXXXX";
  // mkostemp adds O_CREAT|O_EXCL and mode 0600 to the flags given.
  fd_ = mkostemp(pattern.data(), O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) Fail("cannot make a file in " + folder);
  path_ = pattern;
  // The umask may have taken bits off the mode: set it whole.
  if (fchmod(fd_, 0600) != 0) {
    // errno is saved because unlink and close may change it before Fail reads it.
    const int error = errno;
    unlink(path_.c_str());
    close(fd_);
    errno = error;
    Fail("cannot make " + path_ + " private");
  }
}

PrivateFile::~PrivateFile() {
  // The descriptor is closed in every case; the name is removed only when it was never moved and
  // still names our file.
  if (!moved_ && StillOurs()) unlink(path_.c_str());
  close(fd_);
}

void PrivateFile::Write(const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t written = write(fd_, next, size);
    // An interrupted write retries the same bytes, and a zero-byte write fails, which keeps the
    // loop from spinning.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) Fail("cannot write " + path_);
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  if (fsync(fd_) != 0) Fail("cannot write " + path_);
}

bool PrivateFile::StillOurs() const {
  struct stat mine {
  }, named{};
  return fstat(fd_, &mine) == 0 && lstat(path_.c_str(), &named) == 0 && S_ISREG(named.st_mode) &&
         named.st_dev == mine.st_dev && named.st_ino == mine.st_ino && named.st_uid == geteuid() &&
         named.st_nlink == 1;
}

bool PrivateFile::MoveTo(const std::string& target, bool replace) {
  if (!StillOurs()) {
    errno = EPERM;
    Fail(path_ + " was changed by someone else");
  }
  if (replace) {
    if (rename(path_.c_str(), target.c_str()) != 0) Fail("cannot rename " + path_ + " to " + target);
  } else if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) return false;
    // EINVAL or ENOSYS means the file system lacks the no-replace rename; any other error fails.
    if (errno != EINVAL && errno != ENOSYS) Fail("cannot rename " + path_ + " to " + target);
    // A file system without the no-replace rename: a hard link never
    // replaces either.
    if (link(path_.c_str(), target.c_str()) != 0) {
      if (errno == EEXIST) return false;
      Fail("cannot rename " + path_ + " to " + target);
    }
    // After the link the file has two names, and removing the hidden one leaves only the target.
    unlink(path_.c_str());
  }
  moved_ = true;
  return true;
}

}  // namespace platform
