// The desktop program's session blocks: what it publishes, how Lock and a
// long key change them, and that they go when it closes.
#include "host/session_publisher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

using host::SessionBlockNames;
using host::SessionPublisher;
using platform::ReadSessionBlock;

// Names of this test process alone.
SessionBlockNames UniqueNames() {
  // The process id and a per-call count make every name set distinct, both from other test
  // processes running at once and from other calls in this one; for example, pid 4321 on its
  // second call gives "KwTestPath4321_2", "KwTestUserId4321_2" and "KwTestUserKey4321_2".
  static int counter = 0;
  const std::string tag = std::to_string(getpid()) + "_" + std::to_string(++counter);
  return {"KwTestPath" + tag, "KwTestUserId" + tag, "KwTestUserKey" + tag};
}

// Reports only whether a shared memory object of that block name opens read-only, whatever it
// holds; the name is mapped to the object name by SessionBlockObjectName, just as the publisher's
// blocks are.
bool Exists(const std::string& name) {
  struct stat st {};
  const int fd = shm_open(platform::SessionBlockObjectName(name).c_str(), O_RDONLY, 0);
  if (fd < 0) return false;
  fstat(fd, &st);
  close(fd);
  return true;
}

// Gives the permission bits, special bits included, or 0 when the object cannot be opened, so a
// missing block fails an expected 0600 instead of passing.
mode_t ModeOf(const std::string& name) {
  struct stat st {};
  const int fd = shm_open(platform::SessionBlockObjectName(name).c_str(), O_RDONLY, 0);
  if (fd < 0) return 0;
  fstat(fd, &st);
  close(fd);
  return st.st_mode & 07777;
}

// Both name sets are fixed strings that other processes must agree on, so they are checked
// literally rather than through UniqueNames.
TEST(SessionPublisher, UsesTheHostAndBrowserBlockNames) {
  const SessionBlockNames host = host::HostSessionBlockNames();
  EXPECT_EQ(host.path, "ZorvikFilePathMappingFile");
  EXPECT_EQ(host.userId, "ZorvikUserIDhMappingFile");
  EXPECT_EQ(host.userKey, "ZorvikUserStringMappingFile");
  const SessionBlockNames browser = host::BrowserSessionBlockNames();
  EXPECT_EQ(browser.path, "ZorvikFormtabFilePathMappingFile");
  EXPECT_EQ(browser.userId, "ZorvikFormtabUserIDhMappingFile");
  EXPECT_EQ(browser.userKey, "ZorvikFormtabUserStringMappingFile");
}

// One publisher goes through publish, lock, re-publish, withdraw and publish again; leaving the
// inner scope must remove all three blocks, even though the last Publish left them in place.
TEST(SessionPublisher, PublishesLocksAndRemovesTheSession) {
  const SessionBlockNames names = UniqueNames();
  {
    SessionPublisher publisher(names);
    // Constructing a publisher alone creates no block.
    EXPECT_FALSE(Exists(names.path));
    ASSERT_EQ(publisher.Publish("/home/me/Passwords.zorvik", 12, "K3y"), "");
    // Each of the three blocks is created owner read-write only, 0600, since the key block holds
    // the user's key.
    for (const std::string* name : {&names.path, &names.userId, &names.userKey}) {
      EXPECT_EQ(ModeOf(*name), 0600u) << *name;
    }
    EXPECT_EQ(ReadSessionBlock(names.path), "/home/me/Passwords.zorvik");
    EXPECT_EQ(ReadSessionBlock(names.userId), "12");
    EXPECT_EQ(ReadSessionBlock(names.userKey), "K3y");

    // Lock keeps the database path, sets the user id to "-1" and empties the key, so readers see a
    // locked session rather than none.
    publisher.Lock();
    EXPECT_EQ(ReadSessionBlock(names.path), "/home/me/Passwords.zorvik");
    EXPECT_EQ(ReadSessionBlock(names.userId), "-1");
    EXPECT_EQ(ReadSessionBlock(names.userKey), "");

    // Open: another database, another user.
    ASSERT_EQ(publisher.Publish("/home/me/Other.zorvik", 1, ""), "");
    EXPECT_EQ(ReadSessionBlock(names.path), "/home/me/Other.zorvik");
    EXPECT_EQ(ReadSessionBlock(names.userId), "1");
    EXPECT_EQ(ReadSessionBlock(names.userKey), "");

    // Withdraw removes the blocks; the Lock after it must not create them again.
    publisher.Withdraw();
    EXPECT_FALSE(Exists(names.path));
    publisher.Lock();  // nothing published: nothing made
    EXPECT_FALSE(Exists(names.userId));
    ASSERT_EQ(publisher.Publish("/home/me/Passwords.zorvik", 2, "again"), "");
    EXPECT_EQ(ReadSessionBlock(names.userKey), "again");
  }
  // These checks run after the publisher's destructor, so closing removes whatever is published at
  // that moment.
  for (const std::string* name : {&names.path, &names.userId, &names.userKey}) {
    EXPECT_FALSE(Exists(*name)) << *name;
  }
}

// The limit is 255 bytes for both key and path: a key of 255 is published whole, 256 is refused,
// and "/" plus 255 'p' is a 256-byte path and is refused too.
TEST(SessionPublisher, ATooLongKeyOrPathIsNeverCut) {
  struct Row {
    const char* what;
    std::string path;
    std::string key;
    const char* message;  // "" when published
  };
  const Row rows[] = {
      {"key of 255 bytes", "/db.zorvik", std::string(255, 'k'), ""},
      {"key of 256 bytes", "/db.zorvik", std::string(256, 'k'), "The user key is longer than 255 bytes"},
      {"key of 4000 bytes", "/db.zorvik", std::string(4000, 'k'), "The user key is longer than 255 bytes"},
      {"path of 256 bytes", "/" + std::string(255, 'p'), "key", "The database path is longer than 255 bytes"},
  };
  // Each row gets fresh names and first publishes an earlier session, so a refusal can be seen
  // removing that one as well rather than leaving it behind.
  for (const Row& row : rows) {
    const SessionBlockNames names = UniqueNames();
    SessionPublisher publisher(names);
    ASSERT_EQ(publisher.Publish("/earlier.zorvik", 3, "earlier"), "");
    const std::string message = publisher.Publish(row.path, 4, row.key);
    // An empty message field marks a row that must publish.
    if (*row.message == '\0') {
      EXPECT_EQ(message, "") << row.what;
      EXPECT_EQ(ReadSessionBlock(names.userKey), row.key) << row.what;
    } else {
      // rfind with start 0 matches only at the front, so this is a prefix test: the message must
      // begin with the row's text and may go on with more after it.
      EXPECT_EQ(message.rfind(row.message, 0), 0u) << row.what << ": " << message;
      // The browser part finds no session and logs on by itself; the earlier
      // one is gone too.
      EXPECT_FALSE(Exists(names.path)) << row.what;
      EXPECT_FALSE(Exists(names.userKey)) << row.what;
      EXPECT_FALSE(publisher.IsPublished()) << row.what;
    }
  }
}

// A block of the same name already holds a value before the publisher exists; Publish must
// overwrite it and report no error.
TEST(SessionPublisher, AStaleSessionOfACrashedProgramIsReplaced) {
  const SessionBlockNames names = UniqueNames();
  platform::SessionBlock stale(names.userKey);
  ASSERT_TRUE(stale.Write("stale key"));
  SessionPublisher publisher(names);
  ASSERT_EQ(publisher.Publish("/db.zorvik", 5, "fresh"), "");
  EXPECT_EQ(ReadSessionBlock(names.userKey), "fresh");
}

// ReadSharedSession gives nullopt while no blocks exist, the three values once published, and user
// id -1 after Lock.
TEST(ReadSharedSession, ReadsAWholeSessionOnly) {
  const SessionBlockNames names = UniqueNames();
  EXPECT_EQ(host::ReadSharedSession(names), std::nullopt);
  {
    SessionPublisher browser(names);
    ASSERT_EQ(browser.Publish("/srv/Shared.zorvik", 7, "bk"), "");
    const auto session = host::ReadSharedSession(names);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->databasePath, "/srv/Shared.zorvik");
    EXPECT_EQ(session->userId, 7);
    EXPECT_EQ(session->userKey, "bk");
    browser.Lock();
    EXPECT_EQ(host::ReadSharedSession(names)->userId, -1);
  }
  // A user id that is not a number.
  platform::SessionBlock path(names.path), id(names.userId), key(names.userKey);
  ASSERT_TRUE(id.Write("7x"));
  EXPECT_EQ(host::ReadSharedSession(names), std::nullopt);
}

}  // namespace
