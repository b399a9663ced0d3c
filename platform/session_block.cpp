#include "platform/session_block.h"

#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// Never follow a link, and never wait in open for the writer of a FIFO that
// someone put under the name.
constexpr int kSafeOpen = O_NOFOLLOW | O_NONBLOCK;
constexpr mode_t kOwnerOnly = 0600;

std::string ErrorText(int error) { return std::strerror(error); }

// A writer holds a write lock over its whole block for the block's life; an
// open file description lock, so the system lets go of it the moment the
// writer ends, however it ends.
struct flock WholeBlock(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  return lock;
}

// Taken on the object just made, which nobody else locks: it never waits.
bool TakeWriterLock(int fd) {
  struct flock lock = WholeBlock(F_WRLCK);
  return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool WriterIsAlive(int fd) {
  struct flock lock = WholeBlock(F_RDLCK);
  return fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// A block whose writer has ended still holds what it wrote (a key, maybe):
// it is emptied and its name removed, unless a new block has taken the name.
void RemoveOrphan(const std::string& objectName, const struct stat& orphan) {
  const int fd = shm_open(objectName.c_str(), O_RDWR | kSafeOpen, 0);
  if (fd < 0) return;
  struct stat st {};
  if (fstat(fd, &st) == 0 && st.st_dev == orphan.st_dev && st.st_ino == orphan.st_ino && IsPrivateToUs(st) &&
      !WriterIsAlive(fd)) {
    ftruncate(fd, 0);
    shm_unlink(objectName.c_str());
  }
  close(fd);
}

// Whether the open object may carry a session: private to us, of a block's
// size.
bool IsOurPrivateBlock(const struct stat& st) {
  return IsPrivateToUs(st) && st.st_size == static_cast<off_t>(kSessionBlockSize);
}

// Removes what holds objectName when it is ours (left by a program that
// crashed, or with a mode we never give). False when it belongs to another
// user: it stays as it is.
bool RemoveOurStaleObject(const std::string& objectName) {
  const int probe = shm_open(objectName.c_str(), O_RDONLY | kSafeOpen, 0);
  if (probe >= 0) {
    struct stat st {};
    const bool ours = fstat(probe, &st) == 0 && st.st_uid == geteuid();
    close(probe);
    if (!ours) return false;
  }
  // Without read access the owner cannot be read from the object; the
  // shared-memory folder is sticky, so only the owner may remove it.
  return shm_unlink(objectName.c_str()) == 0 || errno == ENOENT;
}

}  // namespace

bool IsPrivateToUs(const struct stat& st) {
  return S_ISREG(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 07777) == kOwnerOnly;
}

std::string SessionBlockObjectName(std::string_view name) {
  return "/" + std::string(name) + "." + std::to_string(geteuid());
}

SessionBlock::SessionBlock(std::string name) : name_(std::move(name)) {
  const std::string objectName = SessionBlockObjectName(name_);
  for (int attempt = 0; fd_ < 0; ++attempt) {
    fd_ = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL | kSafeOpen, kOwnerOnly);
    if (fd_ >= 0) break;
    const int error = errno;
    if (error != EEXIST || attempt > 0) {
      throw SessionBlockError("The session block " + name_ + " cannot be made: " + ErrorText(error));
    }
    if (!RemoveOurStaleObject(objectName)) {
      throw SessionBlockError("The session block " + name_ +
                              " is held by another user; the session is not shared.");
    }
  }
  // The lock comes before the size: a reader takes no block of 256 bytes
  // without a writer. The umask may have taken bits off the mode: set it
  // whole. The pages are reserved now, so that a full shared-memory folder
  // is an error here and never a SIGBUS at the first write.
  int failure = 0;
  if (!TakeWriterLock(fd_) || fchmod(fd_, kOwnerOnly) != 0 || ftruncate(fd_, kSessionBlockSize) != 0) {
    failure = errno;
  } else {
    failure = posix_fallocate(fd_, 0, kSessionBlockSize);
  }
  if (failure != 0) {
    close(fd_);
    fd_ = -1;
    shm_unlink(objectName.c_str());
    throw SessionBlockError("The session block " + name_ + " cannot be made: " + ErrorText(failure));
  }
  void* view = mmap(nullptr, kSessionBlockSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (view == MAP_FAILED) {
    const int error = errno;
    close(fd_);
    fd_ = -1;
    shm_unlink(objectName.c_str());
    throw SessionBlockError("The session block " + name_ + " cannot be mapped: " + ErrorText(error));
  }
  view_ = static_cast<unsigned char*>(view);
}

SessionBlock::~SessionBlock() { Release(); }

SessionBlock::SessionBlock(SessionBlock&& other) noexcept
    : name_(std::move(other.name_)),
      fd_(std::exchange(other.fd_, -1)),
      view_(std::exchange(other.view_, nullptr)) {}

SessionBlock& SessionBlock::operator=(SessionBlock&& other) noexcept {
  if (this != &other) {
    Release();
    name_ = std::move(other.name_);
    fd_ = std::exchange(other.fd_, -1);
    view_ = std::exchange(other.view_, nullptr);
  }
  return *this;
}

void SessionBlock::Release() noexcept {
  if (view_ != nullptr) {
    // A key must not outlive the session in a reader's mapping either.
    explicit_bzero(view_, kSessionBlockSize);
    munmap(view_, kSessionBlockSize);
    view_ = nullptr;
  }
  if (fd_ < 0) return;
  struct stat mine {};
  const bool known = fstat(fd_, &mine) == 0;
  close(fd_);
  fd_ = -1;
  // Remove the name only while it still names our object: a program started
  // after us may have replaced it with its own.
  const std::string objectName = SessionBlockObjectName(name_);
  const int probe = shm_open(objectName.c_str(), O_RDONLY | kSafeOpen, 0);
  if (probe < 0) return;
  struct stat now {};
  const bool same =
      known && fstat(probe, &now) == 0 && now.st_dev == mine.st_dev && now.st_ino == mine.st_ino;
  close(probe);
  if (same) shm_unlink(objectName.c_str());
}

bool SessionBlock::Write(std::string_view text) {
  if (view_ == nullptr || text.size() > kSessionBlockMaxText || text.find('\0') != std::string_view::npos) {
    return false;
  }
  // The first byte goes last: a reader that comes in between sees an empty
  // text, never the start of the new one joined to the end of the old.
  __atomic_store_n(&view_[0], 0, __ATOMIC_RELEASE);
  if (text.size() > 1) std::memcpy(view_ + 1, text.data() + 1, text.size() - 1);
  std::memset(view_ + text.size(), 0, kSessionBlockSize - text.size());
  if (!text.empty()) __atomic_store_n(&view_[0], static_cast<unsigned char>(text[0]), __ATOMIC_RELEASE);
  return true;
}

std::optional<std::string> ReadSessionBlock(std::string_view name) {
  const std::string objectName = SessionBlockObjectName(name);
  const int fd = shm_open(objectName.c_str(), O_RDONLY | kSafeOpen, 0);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (fstat(fd, &st) != 0 || !IsOurPrivateBlock(st)) {
    close(fd);
    return std::nullopt;
  }
  if (!WriterIsAlive(fd)) {
    close(fd);
    RemoveOrphan(objectName, st);
    return std::nullopt;
  }
  void* view = mmap(nullptr, kSessionBlockSize, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (view == MAP_FAILED) return std::nullopt;
  char copy[kSessionBlockSize];
  std::memcpy(copy, view, kSessionBlockSize);
  munmap(view, kSessionBlockSize);
  std::optional<std::string> text;
  if (const void* end = std::memchr(copy, '\0', kSessionBlockSize)) {
    text.emplace(copy, static_cast<const char*>(end) - copy);
  }
  explicit_bzero(copy, sizeof copy);
  return text;
}

}  // namespace platform
