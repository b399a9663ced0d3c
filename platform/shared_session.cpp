#include "platform/shared_session.h"

#include <fcntl.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/session_block.h"

namespace platform {

namespace {

constexpr mode_t kOwnerOnly = 0600;
// Never follow a link, and never wait in open on a FIFO put under the name.
constexpr int kSafeOpen = O_NOFOLLOW | O_NONBLOCK;
constexpr unsigned kMagic = 0x5a4b5353;  // "ZKSS", and the layout's version

// Byte 0 carries the holders' shared locks, byte 1 the lock of every access.
constexpr off_t kHoldersByte = 0;
constexpr off_t kAccessByte = 1;

bool LockByte(int fd, off_t byte, short type, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = byte;
  lock.l_len = 1;
  while (fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// Copies text into a field with its zero; false (field untouched) when it
// does not fit.
bool PutText(char (&field)[kSharedTextSize], const std::string& text) {
  if (text.size() >= kSharedTextSize || text.find('\0') != std::string::npos) return false;
  std::memcpy(field, text.data(), text.size());
  std::memset(field + text.size(), 0, kSharedTextSize - text.size());
  return true;
}

std::string GetText(const char (&field)[kSharedTextSize]) {
  return std::string(field, strnlen(field, kSharedTextSize - 1));
}

}  // namespace

struct SharedSession::Data {
  unsigned magic;
  int userId;
  int pendingAction;
  int pendingObject;
  int rights[kSharedRightsCount];
  char userKey[kSharedTextSize];
  char databasePath[kSharedTextSize];

  void Reset() {
    explicit_bzero(this, sizeof *this);
    magic = kMagic;
    userId = -1;
    pendingAction = -1;
    pendingObject = -1;
  }
};

// Holds the access lock for the life of one read or write.
class SharedSession::Guard {
 public:
  explicit Guard(int fd) : fd_(fd) { LockByte(fd_, kAccessByte, F_WRLCK, true); }
  ~Guard() { LockByte(fd_, kAccessByte, F_UNLCK, false); }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  int fd_;
};

SharedSession::SharedSession(std::string_view name) : objectName_(SessionBlockObjectName(name)) {
  const std::string what = "The shared session " + objectName_;
  fd_ = shm_open(objectName_.c_str(), O_RDWR | O_CREAT | O_EXCL | kSafeOpen, kOwnerOnly);
  const bool made = fd_ >= 0;
  if (!made && errno == EEXIST) fd_ = shm_open(objectName_.c_str(), O_RDWR | kSafeOpen, 0);
  if (fd_ < 0) throw SharedSessionError(what + " cannot be opened: " + std::strerror(errno));
  const auto fail = [&](const std::string& reason) {
    close(fd_);
    fd_ = -1;
    throw SharedSessionError(what + " " + reason);
  };
  // The umask may have taken bits off the mode: set it whole.
  if (made && fchmod(fd_, kOwnerOnly) != 0)
    fail(std::string("cannot be made private: ") + std::strerror(errno));
  struct stat st {};
  if (fstat(fd_, &st) != 0) fail(std::string("cannot be read: ") + std::strerror(errno));
  if (!IsPrivateToUs(st)) {
    fail("belongs to another user or is open to others; the session is not shared.");
  }
  Guard guard(fd_);
  if (fstat(fd_, &st) != 0) fail(std::string("cannot be read: ") + std::strerror(errno));
  // Size 0: just made, here or by a process that has not taken the lock yet.
  // Its pages are reserved, so that a full shared-memory folder is an error
  // here and never a SIGBUS at the first write.
  if (st.st_size == 0) {
    const int error = ftruncate(fd_, sizeof(Data)) != 0 ? errno : posix_fallocate(fd_, 0, sizeof(Data));
    if (error != 0) {
      // No holder may map pages that are not there.
      ftruncate(fd_, 0);
      if (made) shm_unlink(objectName_.c_str());
      fail(std::string("cannot be sized: ") + std::strerror(error));
    }
  } else if (st.st_size != 0 && st.st_size != static_cast<off_t>(sizeof(Data))) {
    fail("has a size no formtab gives it; the session is not shared.");
  }
  void* view = mmap(nullptr, sizeof(Data), PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (view == MAP_FAILED) fail(std::string("cannot be mapped: ") + std::strerror(errno));
  data_ = static_cast<Data*>(view);
  // Nobody else holding it: what is there was left by processes that ended
  // (or is new), and the first holder starts with nobody logged on.
  const bool alone = LockByte(fd_, kHoldersByte, F_WRLCK, false);
  if (alone || data_->magic != kMagic) data_->Reset();
  LockByte(fd_, kHoldersByte, F_RDLCK, true);
}

SharedSession::~SharedSession() {
  if (fd_ < 0) return;
  {
    Guard guard(fd_);
    if (LockByte(fd_, kHoldersByte, F_WRLCK, false)) {
      // The last holder: the key must not outlive the browsers.
      explicit_bzero(data_, sizeof(Data));
      struct stat mine {
      }, now{};
      const int probe = shm_open(objectName_.c_str(), O_RDONLY | kSafeOpen, 0);
      if (probe >= 0) {
        if (fstat(fd_, &mine) == 0 && fstat(probe, &now) == 0 && mine.st_ino == now.st_ino &&
            mine.st_dev == now.st_dev) {
          shm_unlink(objectName_.c_str());
        }
        close(probe);
      }
    }
  }
  munmap(data_, sizeof(Data));
  close(fd_);
}

SharedSessionValues SharedSession::Read() const {
  Guard guard(fd_);
  SharedSessionValues values;
  values.userKey = GetText(data_->userKey);
  values.databasePath = GetText(data_->databasePath);
  values.userId = data_->userId;
  values.pendingAction = data_->pendingAction;
  values.pendingObject = data_->pendingObject;
  std::copy(std::begin(data_->rights), std::end(data_->rights), values.rights.begin());
  return values;
}

bool SharedSession::SetLogOn(const std::string& userKey, const std::string& databasePath, int userId) {
  if (userKey.size() >= kSharedTextSize || databasePath.size() >= kSharedTextSize) return false;
  Guard guard(fd_);
  if (!PutText(data_->userKey, userKey) || !PutText(data_->databasePath, databasePath)) return false;
  data_->userId = userId;
  return true;
}

void SharedSession::SetRights(const std::array<int, kSharedRightsCount>& rights) {
  Guard guard(fd_);
  std::copy(rights.begin(), rights.end(), data_->rights);
}

void SharedSession::ClearLogOn() {
  Guard guard(fd_);
  explicit_bzero(data_->userKey, sizeof data_->userKey);
  data_->userId = -1;
}

void SharedSession::SetPending(int action, int objectId) {
  Guard guard(fd_);
  data_->pendingAction = action;
  data_->pendingObject = objectId;
}

std::pair<int, int> SharedSession::TakePending() {
  Guard guard(fd_);
  const std::pair<int, int> pending(data_->pendingAction, data_->pendingObject);
  data_->pendingAction = -1;
  data_->pendingObject = -1;
  return pending;
}

}  // namespace platform
