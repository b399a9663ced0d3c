#pragma once
// Session blocks: small named shared-memory objects through which the desktop
// program and the browser part tell each other which database is open and
// who is logged on. Each is a POSIX shared-memory object of 256 bytes
// holding one text that ends with a zero byte, named from the block name and
// the user id ("/ZorvikFilePathMappingFile.1000"), so that two users of one
// machine never meet. A block is made with mode 0600; one that belongs to
// another user, or that another mode leaves open to others, is never read or
// written. A name is opened without following links or waiting on a FIFO,
// and checked with fstat before anything is read.
//
// A block counts only while its writer lives: the writer holds an open file
// description lock on it (F_OFD_SETLK) from making it to removing it, which
// the system drops when the writer ends in any way (a crash, SIGKILL). A
// reader that finds no such lock empties and removes the block, so a key
// never outlives the program that published it.
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct stat;

namespace platform {

inline constexpr std::size_t kSessionBlockSize = 256;
// The longest text a block holds: the rest is its terminating zero.
inline constexpr std::size_t kSessionBlockMaxText = kSessionBlockSize - 1;

// The blocks the desktop program writes.
inline constexpr char kHostPathBlock[] = "ZorvikFilePathMappingFile";
inline constexpr char kHostUserIdBlock[] = "ZorvikUserIDhMappingFile";
inline constexpr char kHostUserKeyBlock[] = "ZorvikUserStringMappingFile";
// The blocks the browser part writes.
inline constexpr char kBrowserPathBlock[] = "ZorvikFormtabFilePathMappingFile";
inline constexpr char kBrowserUserIdBlock[] = "ZorvikFormtabUserIDhMappingFile";
inline constexpr char kBrowserUserKeyBlock[] = "ZorvikFormtabUserStringMappingFile";

// The shared-memory object's name of a block for the current user:
// "/" + name + "." + user id.
std::string SessionBlockObjectName(std::string_view name);

// Whether an open shared-memory object is a plain one of ours, readable and
// writable by us alone (mode 0600): the only kind a session may be kept in.
bool IsPrivateToUs(const struct stat& st);

// Why a block could not be made; what() says which block and why.
class SessionBlockError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A block this program writes. Made by the constructor, removed by the
// destructor (unless another program has replaced it under the same name
// since).
class SessionBlock {
 public:
  // Makes the block, empty, its pages reserved. A block of ours left under the
  // name (by a program that crashed) is replaced. Throws SessionBlockError
  // when the name is held by a block of another user, or the system refuses
  // the object (a full shared-memory folder, for one).
  explicit SessionBlock(std::string name);
  ~SessionBlock();
  SessionBlock(SessionBlock&& other) noexcept;
  SessionBlock& operator=(SessionBlock&& other) noexcept;
  SessionBlock(const SessionBlock&) = delete;
  SessionBlock& operator=(const SessionBlock&) = delete;

  // Writes text and its terminating zero and clears the rest of the block, so
  // nothing of a longer earlier text stays. A text of 256 bytes or more, or
  // one holding a zero byte, is refused whole: false, the block unchanged.
  bool Write(std::string_view text);

  const std::string& name() const { return name_; }

 private:
  void Release() noexcept;

  std::string name_;
  int fd_ = -1;
  unsigned char* view_ = nullptr;
};

// The text of a block, copied: nothing when there is no such block, or when it
// belongs to another user, is not a plain file of mode 0600, is not 256 bytes
// long, holds no terminating zero or has no living writer.
std::optional<std::string> ReadSessionBlock(std::string_view name);

}  // namespace platform
