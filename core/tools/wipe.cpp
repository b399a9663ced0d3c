#include "core/tools/wipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "core/frame/constants.h"
#include "core/frame/settings.h"
#include "core/options/option_settings.h"

namespace keyward {
namespace {

// How much of a pass is written between two KeepGoing() questions.
constexpr int64_t kAskEveryBytes = int64_t{1} << 20;

WipePassHook& PassHook() {
  static WipePassHook hook;
  return hook;
}

// A descriptor closed on every way out.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }
  bool Close() {
    if (fd_ < 0) return true;
    const bool ok = ::close(fd_) == 0;
    fd_ = -1;
    return ok;
  }

 private:
  int fd_;
};

// Opens the file for writing only when it is a plain file: never a device,
// a pipe (which would block), a folder or a symbolic link, whose target the
// deletion would not remove.
int OpenRegularFileForWriting(const std::string& path) {
  struct stat before {};
  if (::lstat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return -1;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != before.st_dev ||
      opened.st_ino != before.st_ino) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool WriteAll(int fd, const unsigned char* data, size_t size, int64_t offset) {
  while (size > 0) {
    const ssize_t n = ::pwrite(fd, data, size, offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    offset += n;
  }
  return true;
}

// The byte value of one pass: the C generator reseeded with the time in
// seconds, so passes within one second write the same value (0 to 254).
unsigned char PassByte() {
  std::srand(static_cast<unsigned>(std::time(nullptr)));
  return static_cast<unsigned char>(std::rand() % 255);
}

bool OverwriteOnce(int fd, int64_t size, WipeProgress* progress) {
  std::vector<unsigned char> block(kWipeBlockSize, PassByte());
  int64_t sinceAsked = 0;
  for (int64_t offset = 0; offset < size; offset += kWipeBlockSize) {
    const auto length = static_cast<size_t>(std::min<int64_t>(kWipeBlockSize, size - offset));
    if (!WriteAll(fd, block.data(), length, offset)) return false;
    sinceAsked += static_cast<int64_t>(length);
    if (progress && sinceAsked >= kAskEveryBytes) {
      sinceAsked = 0;
      if (!progress->KeepGoing()) return false;
    }
  }
  // The pass must be on the disk before the next one replaces it in the cache.
  return ::fsync(fd) == 0;
}

}  // namespace

bool WipeAndDeleteFile(const std::string& path, int passes, WipeProgress* progress) {
  FileHandle file(OpenRegularFileForWriting(path));
  if (file.get() < 0) return false;
  struct stat st {};
  if (::fstat(file.get(), &st) != 0) return false;
  const int64_t size = st.st_size;
  for (int pass = 1; pass <= passes; ++pass) {
    if (!OverwriteOnce(file.get(), size, progress)) return false;
    if (PassHook()) PassHook()(path, pass);
    if (progress && !progress->PassDone(pass)) return false;
  }
  if (!file.Close()) return false;
  // Delete the file that was wiped, not one put in its place meanwhile.
  struct stat now {};
  if (::lstat(path.c_str(), &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) return false;
  return ::unlink(path.c_str()) == 0;
}

// Read as the Security page reads it, so that the wipe uses the count the
// page shows.
int WipeCountSetting() { return ReadOption(options::kWipeCount); }

WipePassHook SetWipePassHook(WipePassHook hook) {
  WipePassHook previous = std::move(PassHook());
  PassHook() = std::move(hook);
  return previous;
}

}  // namespace keyward
