#pragma once
// A new file that only its maker can have made: created in a folder under a
// random name with O_CREAT|O_EXCL|O_NOFOLLOW (never an existing file, never
// through a link someone put there), mode 0600 set whole with fchmod, and
// moved to its name only while the folder entry is still the file made. For
// a database written whole before it takes its name (a new database, a
// backup copy).
#include <cstddef>
#include <string>
#include <system_error>

namespace platform {

class PrivateFile {
 public:
  // Makes ".<stem>.XXXXXX" in folder. Throws std::system_error.
  PrivateFile(const std::string& folder, const std::string& stem);
  // Removes the file unless it was moved into place (and only while the
  // entry is still ours).
  ~PrivateFile();
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;

  const std::string& path() const { return path_; }

  // Writes all the bytes and flushes them to the disk. Throws
  // std::system_error.
  void Write(const void* bytes, std::size_t size);

  // Whether path() still names the file made here: a plain file of ours, its
  // only link, on the same device and inode (nobody swapped it for a link or
  // another file since, while a library opened it by name).
  bool StillOurs() const;

  // Renames the file to target, after checking it is StillOurs. With
  // replace false an existing target stays (false returned). Throws
  // std::system_error (EXDEV, or EPERM when the entry was swapped).
  bool MoveTo(const std::string& target, bool replace);

 private:
  std::string path_;
  int fd_ = -1;
  bool moved_ = false;
};

}  // namespace platform
