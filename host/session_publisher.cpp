/*
 * Publishes the program's open database and log-on in three session blocks, and reads the browser
 * part's three blocks back. Publish makes the blocks once and rewrites them on later calls, Lock
 * blanks the user, and Withdraw or the destructor drops all three. The readers check each field
 * and wipe any key copy they do not return, so a caller gets a key only when the path, the user
 * and every check match.
 */
#include "host/session_publisher.h"

#include <charconv>
#include <filesystem>
#include <utility>

#include "platform/secure_memory.h"

namespace host {

SessionBlockNames HostSessionBlockNames() {
  return {platform::kHostPathBlock, platform::kHostUserIdBlock, platform::kHostUserKeyBlock};
}

SessionBlockNames BrowserSessionBlockNames() {
  return {platform::kBrowserPathBlock, platform::kBrowserUserIdBlock, platform::kBrowserUserKeyBlock};
}

SessionPublisher::SessionPublisher(SessionBlockNames names) : names_(std::move(names)) {}

SessionPublisher::~SessionPublisher() { Withdraw(); }

std::string SessionPublisher::Publish(const std::string& databasePath, int userId,
                                      const std::string& userKey) {
  const char* tooLong = nullptr;
  // Both limits are checked before any block is touched, and failing either removes what was
  // published, so old values never stay beside a refused one.
  if (databasePath.size() > platform::kSessionBlockMaxText) tooLong = "database path";
  if (userKey.size() > platform::kSessionBlockMaxText) tooLong = "user key";
  if (tooLong != nullptr) {
    Withdraw();
    return std::string("The ") + tooLong +
           " is longer than 255 bytes: the session is not shared with the browser.";
  }
  // Blocks are made only on the first Publish; later calls rewrite the ones already held.
  if (!IsPublished()) {
    try {
      path_ = std::make_unique<platform::SessionBlock>(names_.path);
      userId_ = std::make_unique<platform::SessionBlock>(names_.userId);
      userKey_ = std::make_unique<platform::SessionBlock>(names_.userKey);
    } catch (const platform::SessionBlockError& e) {
      Withdraw();
      return e.what();
    }
  }
  // Written in this order, a reader never finds a key beside another path.
  userKey_->Write("");
  userId_->Write(std::to_string(userId));
  path_->Write(databasePath);
  // A key holding a zero byte fails this write, and the blocks are then removed instead of being
  // left with the empty key written above.
  if (!userKey_->Write(userKey)) {
    Withdraw();
    return "The user key holds a zero byte: the session is not shared with the browser.";
  }
  return "";
}

void SessionPublisher::Lock() {
  if (!IsPublished()) return;
  userKey_->Write("");
  userId_->Write("-1");
}

void SessionPublisher::Withdraw() {
  userKey_.reset();
  userId_.reset();
  path_.reset();
}

std::optional<SharedSession> ReadSharedSession(const SessionBlockNames& names) {
  std::optional<std::string> path = platform::ReadSessionBlock(names.path);
  std::optional<std::string> id = platform::ReadSessionBlock(names.userId);
  std::optional<std::string> key = platform::ReadSessionBlock(names.userKey);
  if (!path || !id || !key) {
    // A key read beside a missing block is wiped before giving up.
    if (key) platform::WipeString(*key);
    return std::nullopt;
  }
  SharedSession session;
  const char* first = id->data();
  const char* last = first + id->size();
  const auto [end, error] = std::from_chars(first, last, session.userId);
  // An empty id, one with trailing text such as "12x", or one out of int range is rejected; "-1"
  // parses to -1.
  if (first == last || error != std::errc() || end != last) {
    platform::WipeString(*key);
    return std::nullopt;
  }
  session.databasePath = std::move(*path);
  // Copied and wiped, not moved: a short text's move leaves its bytes behind.
  session.userKey = *key;
  platform::WipeString(*key);
  return session;
}

namespace {

std::filesystem::path AbsolutePath(const std::string& file) {
  std::error_code ignored;
  // The error is ignored; lexically_normal folds "." and ".." without touching the disk, so
  // "/a/b/../c.db" and "/a/c.db" compare equal, while a symlink to the same file does not.
  return std::filesystem::absolute(file, ignored).lexically_normal();
}

}  // namespace

std::optional<SharedSession> BrowserLogOnFor(const std::string& file, const SessionBlockNames& names) {
  std::optional<SharedSession> browser = ReadSharedSession(names);
  // A negative user id, which Lock writes, means nobody is logged on.
  if (!browser || browser->userId < 0) return std::nullopt;
  if (AbsolutePath(browser->databasePath) != AbsolutePath(file)) {
    platform::WipeString(browser->userKey);
    return std::nullopt;
  }
  return browser;
}

std::optional<std::string> BrowserKeyFor(const std::string& file, int userId,
                                         const SessionBlockNames& names) {
  std::optional<SharedSession> browser = BrowserLogOnFor(file, names);
  if (!browser || browser->userId != userId) {
    if (browser) platform::WipeString(browser->userKey);
    return std::nullopt;
  }
  std::optional<std::string> key(browser->userKey);
  platform::WipeString(browser->userKey);
  return key;
}

std::string KeyOfLine(std::string line) {
  if (line == "NULL") line.clear();
  return line;
}

}  // namespace host
