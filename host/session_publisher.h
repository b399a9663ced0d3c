#pragma once
// The desktop program's side of the session it shares with the browser part:
// while a database is open it publishes the database path, the logged-on user
// id in decimal and that user's key in its three session blocks
// (platform/session_block.h), rewrites them on log-on, Lock and Open, and
// removes them when it closes. It can also read the browser part's three
// blocks, to take over a log-on made there.
//
// Use from the window: one SessionPublisher for the program's life;
// Publish() after every log-on and Open, Lock() on Lock, Withdraw() (or the
// destructor) when the database closes or the program ends.
#include <memory>
#include <optional>
#include <string>

#include "platform/session_block.h"

namespace host {

// The three blocks of one side of the session, by name.
struct SessionBlockNames {
  std::string path;
  std::string userId;
  std::string userKey;
};
// The desktop program's blocks, and the browser part's.
SessionBlockNames HostSessionBlockNames();
SessionBlockNames BrowserSessionBlockNames();

class SessionPublisher {
 public:
  explicit SessionPublisher(SessionBlockNames names = HostSessionBlockNames());
  ~SessionPublisher();
  SessionPublisher(const SessionPublisher&) = delete;
  SessionPublisher& operator=(const SessionPublisher&) = delete;

  // Publishes the open database and its log-on (userId -1 and an empty key:
  // nobody logged on). A path or key of 256 bytes or more is never cut: the
  // blocks are removed (the browser part then logs on by itself) and the
  // reason is returned. Also returned when the blocks cannot be made (one
  // held by another user, for one). "" when published.
  std::string Publish(const std::string& databasePath, int userId, const std::string& userKey);

  // Lock: the path stays, the user id becomes "-1" and the key empty. Does
  // nothing while nothing is published.
  void Lock();

  // Removes the three blocks (closing the database, ending the program).
  void Withdraw();

  bool IsPublished() const { return path_ != nullptr; }

 private:
  SessionBlockNames names_;
  std::unique_ptr<platform::SessionBlock> path_, userId_, userKey_;
};

// A session published by the other side.
struct SharedSession {
  std::string databasePath;
  int userId = -1;
  std::string userKey;
};

// The session in the three blocks of names, when all three are there, ours
// and private (platform::ReadSessionBlock) and the user id is a whole decimal
// number; nothing otherwise.
std::optional<SharedSession> ReadSharedSession(const SessionBlockNames& names = BrowserSessionBlockNames());

// The browser part's log-on when its session blocks name this file
// (compared as absolute paths) and someone is logged on; nothing otherwise.
std::optional<SharedSession> BrowserLogOnFor(const std::string& file,
                                             const SessionBlockNames& names = BrowserSessionBlockNames());
// The key of the browser part's log-on when its session blocks name this
// file (compared as absolute paths) and this user; nothing otherwise.
std::optional<std::string> BrowserKeyFor(const std::string& file, int userId,
                                         const SessionBlockNames& names = BrowserSessionBlockNames());

// A key given as a line: the word "NULL" stands for the empty key.
std::string KeyOfLine(std::string line);

}  // namespace host
