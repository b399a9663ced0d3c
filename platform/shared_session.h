#pragma once
// The browser part's shared session: one POSIX shared-memory object per user
// ("/ZorvikFormtabSharedSession.<uid>"), mode 0600, that every formtab
// process of the user maps, so a log-on or a pending action made for one
// browser is seen by all. It holds the logged-on user's key, user id and
// rights record, the database the log-on belongs to, and the action a new
// browser window is to carry out.
//
// Consistency: every read and write takes a lock on the object (an open file
// description lock, released by the system when a process dies), so the
// multi-word fields are never seen half written. The object lives while any
// process has it open: each holder keeps a shared lock on its first byte,
// and the last one to leave wipes and removes it.
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

inline constexpr char kSharedSessionObject[] = "ZorvikFormtabSharedSession";
inline constexpr int kSharedRightsCount = 11;
inline constexpr std::size_t kSharedTextSize = 256;  // 255 bytes and a zero

// A copy of the session's values.
struct SharedSessionValues {
  std::string userKey;
  std::string databasePath;  // the database the log-on belongs to
  int userId = -1;           // -1: nobody logged on
  int pendingAction = -1;    // 4 fill and submit, 6 fill only; -1 none
  int pendingObject = -1;
  std::array<int, kSharedRightsCount> rights{};
};

class SharedSessionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class SharedSession {
 public:
  // Maps the object of name (the user id is appended), making it when there
  // is none, or when the one there was left by processes that all ended.
  // Throws SharedSessionError when the object belongs to another user, has
  // another mode or size, or cannot be made.
  explicit SharedSession(std::string_view name = kSharedSessionObject);
  ~SharedSession();
  SharedSession(const SharedSession&) = delete;
  SharedSession& operator=(const SharedSession&) = delete;

  SharedSessionValues Read() const;

  // The log-on: key, database and user id; a key or path of 256 bytes or
  // more is refused (false, nothing written), as the fields hold 255.
  bool SetLogOn(const std::string& userKey, const std::string& databasePath, int userId);
  void SetRights(const std::array<int, kSharedRightsCount>& rights);
  // Nobody logged on; the key is wiped.
  void ClearLogOn();

  void SetPending(int action, int objectId);
  // The pending action, taken: the values are reset to -1 in the same step,
  // so two browsers never both carry it out.
  std::pair<int, int> TakePending();

 private:
  struct Data;
  class Guard;

  std::string objectName_;
  int fd_ = -1;
  Data* data_ = nullptr;
};

}  // namespace platform
