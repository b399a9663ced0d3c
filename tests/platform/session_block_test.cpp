// Session blocks: private to their user, bounded, gone when their program
// ends, and never taken from another user.
#include "platform/session_block.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "tests/support/child_process.h"

namespace {

using platform::ReadSessionBlock;
using platform::SessionBlock;
using platform::SessionBlockObjectName;

// A name no other test process uses.
std::string UniqueName() {
  // The static counter makes each call in this process differ, and the pid keeps processes apart.
  static int counter = 0;
  return "KwTestBlock" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

// Gives nullopt whenever shm_open fails, so a missing object and one that cannot be opened
// read-only look alike.
std::optional<struct stat> StatOf(const std::string& name) {
  const int fd = shm_open(SessionBlockObjectName(name).c_str(), O_RDONLY, 0);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  fstat(fd, &st);
  close(fd);
  return st;
}

// All 256 bytes of a block as stored.
std::string RawBytes(const std::string& name) {
  const int fd = shm_open(SessionBlockObjectName(name).c_str(), O_RDONLY, 0);
  if (fd < 0) return "";
  // Exactly kSessionBlockSize bytes are read from offset 0, and a shorter object leaves the rest
  // as zeros.
  std::string bytes(platform::kSessionBlockSize, '\0');
  pread(fd, bytes.data(), bytes.size(), 0);
  close(fd);
  return bytes;
}

// An object left under the name by someone else than SessionBlock.
void PlantObject(const std::string& name, mode_t mode, const std::string& bytes, uid_t owner = geteuid()) {
  const std::string objectName = SessionBlockObjectName(name);
  // O_EXCL makes planting fail if the name is already taken.
  const int fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
  ASSERT_GE(fd, 0);
  // fchmod sets the mode exactly, since the mode given to shm_open is cut by the umask.
  ASSERT_EQ(fchmod(fd, mode), 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  if (owner != geteuid()) {
    // Giving the object to another uid needs privilege, so callers pass another owner only when
    // running as root.
    ASSERT_EQ(fchown(fd, owner, owner), 0);
  }
  close(fd);
}

struct Unlinker {
  std::string name;
  // Unlinks when the row ends, whether or not the code under test already removed the object.
  ~Unlinker() { shm_unlink(SessionBlockObjectName(name).c_str()); }
};

// Stands in for the living writer of a planted object: holds the write lock a
// SessionBlock holds on its own.
class Writer {
 public:
  explicit Writer(const std::string& name)
      : fd_(shm_open(SessionBlockObjectName(name).c_str(), O_RDWR | O_NONBLOCK, 0)) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // An open-file-description lock over the whole object, released when fd_ is closed; a failure
    // is recorded but the test goes on.
    if (fd_ < 0 || fcntl(fd_, F_OFD_SETLK, &lock) != 0) ADD_FAILURE() << "no writer lock on " << name;
  }
  ~Writer() {
    if (fd_ >= 0) close(fd_);
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

 private:
  int fd_;
};

// The name's path in the tmpfs folder that holds POSIX shared memory on Linux, used for putting
// FIFOs and links under a block's name.
std::string PathInSharedMemory(const std::string& name) { return "/dev/shm" + SessionBlockObjectName(name); }

TEST(SessionBlock, IsNamedForTheUser) {
  // The object name carries the effective uid, so each user's program looks for its own block.
  EXPECT_EQ(SessionBlockObjectName(platform::kHostPathBlock),
            "/ZorvikFilePathMappingFile." + std::to_string(geteuid()));
}

TEST(SessionBlock, IsPrivateHoldsTheTextAndGoesWithItsProgram) {
  const std::string name = UniqueName();
  {
    // Creating the block makes a 256-byte, 0600 object owned by us, which reads back as empty
    // text.
    SessionBlock block(name);
    const auto st = StatOf(name);
    ASSERT_TRUE(st);
    EXPECT_EQ(st->st_mode & 07777, 0600u);
    EXPECT_EQ(st->st_uid, geteuid());
    EXPECT_EQ(st->st_size, 256);
    EXPECT_EQ(ReadSessionBlock(name), "");
    ASSERT_TRUE(block.Write("/home/me/Passwords.zorvik"));
    EXPECT_EQ(ReadSessionBlock(name), "/home/me/Passwords.zorvik");
  }
  // Destroying the block removes its object.
  EXPECT_FALSE(StatOf(name));
  EXPECT_EQ(ReadSessionBlock(name), std::nullopt);
}

TEST(SessionBlock, TakesTextsUpTo255BytesAndRefusesLongerOnesWhole) {
  const std::string name = UniqueName();
  SessionBlock block(name);
  const std::string longest(255, 'k');
  ASSERT_TRUE(block.Write(longest));
  EXPECT_EQ(ReadSessionBlock(name), longest);
  const std::string tooLong = std::string(256, 'x');
  // 256 bytes leave no room for the terminating zero, and an embedded NUL is refused too; a
  // refused write leaves the previous text in place.
  EXPECT_FALSE(block.Write(tooLong));
  EXPECT_FALSE(block.Write(std::string(1000, 'x')));
  EXPECT_FALSE(block.Write(std::string("a\0b", 3)));
  EXPECT_EQ(ReadSessionBlock(name), longest);
}

TEST(SessionBlock, AShorterTextLeavesNothingOfTheLongerOne) {
  const std::string name = UniqueName();
  SessionBlock block(name);
  ASSERT_TRUE(block.Write(std::string(200, 's')));
  ASSERT_TRUE(block.Write("-1"));
  // Everything after the new text is zeroed, so none of the 200 earlier bytes remain past the
  // terminator.
  EXPECT_EQ(RawBytes(name), "-1" + std::string(254, '\0'));
  ASSERT_TRUE(block.Write(""));
  EXPECT_EQ(RawBytes(name), std::string(256, '\0'));
}

TEST(SessionBlock, AStaleBlockOfOursIsReplaced) {
  struct Row {
    const char* what;
    mode_t mode;
    std::string bytes;
  };
  // Each row leaves an object of ours under the name; the new SessionBlock must take it over with
  // mode 0600 and an empty text, whatever mode, size or bytes were planted.
  const Row rows[] = {
      {"private, with a text", 0600, "old key" + std::string(249, '\0')},
      {"open to others", 0644, "old key" + std::string(249, '\0')},
      {"of the wrong size", 0600, "short"},
      {"unreadable", 0000, std::string(256, 'z')},
  };
  for (const Row& row : rows) {
    const std::string name = UniqueName();
    Unlinker cleanup{name};
    PlantObject(name, row.mode, row.bytes);
    SessionBlock block(name);
    const auto st = StatOf(name);
    ASSERT_TRUE(st) << row.what;
    EXPECT_EQ(st->st_mode & 07777, 0600u) << row.what;
    EXPECT_EQ(ReadSessionBlock(name), "") << row.what;
  }
}

TEST(SessionBlock, ReadsOnlyPrivateWholeTerminatedBlocksOfOurs) {
  struct Row {
    const char* what;
    mode_t mode;
    std::string bytes;
    std::optional<std::string> read;
  };
  // Only a 0600 object of exactly 256 bytes that contains a zero is read; group or other
  // permission bits, as in 0644 and 0620, a wrong size or a missing terminator give nullopt.
  const Row rows[] = {
      {"private", 0600, "17" + std::string(254, '\0'), "17"},
      {"readable by others", 0644, "17" + std::string(254, '\0'), std::nullopt},
      {"writable by the group", 0620, "17" + std::string(254, '\0'), std::nullopt},
      {"too short", 0600, "17", std::nullopt},
      {"too long", 0600, "17" + std::string(300, '\0'), std::nullopt},
      {"without its zero", 0600, std::string(256, 'k'), std::nullopt},
  };
  for (const Row& row : rows) {
    const std::string name = UniqueName();
    Unlinker cleanup{name};
    PlantObject(name, row.mode, row.bytes);
    // A live Writer holds every planted object, so the rows differ only in mode and bytes.
    Writer writer(name);
    EXPECT_EQ(ReadSessionBlock(name), row.read) << row.what;
  }
  // A name with no object reads as nullopt.
  EXPECT_EQ(ReadSessionBlock(UniqueName()), std::nullopt);
}

TEST(SessionBlock, ABlockWhoseWriterIsGoneIsNeitherReadNorKept) {
  // The writer is killed with its block published, as a crash or SIGKILL
  // would end it: no destructor runs.
  const std::string name = UniqueName();
  Unlinker cleanup{name};
  // RunInChild reports how the child ended; SIGKILL stops it before the block's destructor can
  // unlink the object.
  ASSERT_EQ(kwtest::RunInChild([&] {
              SessionBlock block(name);
              if (!block.Write("the user's key")) return 1;
              raise(SIGKILL);
              return 2;
            }),
            "killed by signal 9");
  // The text is still there, so the nullopt below comes from the dead writer, not from a lost
  // text.
  ASSERT_EQ(RawBytes(name).substr(0, 14), "the user's key") << "what the killed writer left";
  EXPECT_EQ(ReadSessionBlock(name), std::nullopt);
  // The read itself removed the orphan.
  EXPECT_FALSE(StatOf(name)) << "the orphan is removed";

  // A planted block that no program holds counts no more.
  PlantObject(name, 0600, "17" + std::string(254, '\0'));
  // No Writer holds this planted object either, so it is treated as an orphan and removed.
  EXPECT_EQ(ReadSessionBlock(name), std::nullopt);
  EXPECT_FALSE(StatOf(name));
  // Afterwards a new block can take the name.
  SessionBlock living(name);
  ASSERT_TRUE(living.Write("mine"));
  EXPECT_EQ(ReadSessionBlock(name), "mine");
}

TEST(SessionBlock, AFifoOrALinkUnderTheNameNeverHoldsUsUp) {
  struct Row {
    const char* what;
    bool fifo;  // else a link to a private block of ours with a writer
    uid_t owner;
    bool replaced;  // by a SessionBlock of that name
  };
  // The FIFO of another user can only be planted as root, and SessionBlock must throw rather than
  // replace it.
  const Row rows[] = {
      {"a FIFO of ours", true, geteuid(), true},
      {"a FIFO of another user", true, 65534, false},
      {"a link to a block of ours", false, geteuid(), true},
  };
  for (const Row& row : rows) {
    // Rows that need lchown to another uid are skipped unless the test runs as root.
    if (row.owner != geteuid() && geteuid() != 0) continue;
    const std::string name = UniqueName();
    const std::string target = UniqueName();
    Unlinker cleanup{name}, cleanupTarget{target};
    const std::string path = PathInSharedMemory(name);
    // The target is a real block with a living writer, so a read that followed the link would find
    // a valid text.
    SessionBlock linked(target);
    ASSERT_TRUE(linked.Write("the key"));
    if (row.fifo) {
      ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << row.what;
    } else {
      ASSERT_EQ(symlink(PathInSharedMemory(target).c_str(), path.c_str()), 0) << row.what;
    }
    if (row.owner != geteuid()) {
      ASSERT_EQ(lchown(path.c_str(), row.owner, row.owner), 0);
    }
    // Every row must read as nothing, even the link whose target itself reads as "the key".
    EXPECT_EQ(kwtest::RunInChild([&] { return ReadSessionBlock(name) ? 1 : 0; }), "exit 0") << row.what;
    // Exit 3 means SessionBlockError, expected only for the FIFO of another user; FIFOs and links
    // of ours are replaced.
    EXPECT_EQ(kwtest::RunInChild([&] {
                try {
                  SessionBlock block(name);
                  return block.Write("new") && ReadSessionBlock(name) == "new" ? 0 : 1;
                } catch (const platform::SessionBlockError&) {
                  return 3;
                }
              }),
              row.replaced ? "exit 0" : "exit 3")
        << row.what;
    // Replacing a link removes the link itself, not the block it points to.
    EXPECT_EQ(ReadSessionBlock(target), "the key") << row.what << ": the link's target is left alone";
  }
}

TEST(SessionBlock, AFullSharedMemoryFolderIsAnErrorNotACrash) {
  const std::string name = UniqueName();
  // MountFullSharedMemory runs in the child, so its full mount stays out of the parent; where it
  // cannot be set up, the test is skipped.
  const std::string outcome = kwtest::RunInChild([&] {
    if (!kwtest::MountFullSharedMemory()) return kwtest::kCannotSetUp;
    try {
      SessionBlock block(name);
      block.Write("the key");
      return 1;
    } catch (const platform::SessionBlockError&) {
      // The error must leave nothing readable under the name: 0 passes, 2 means a readable block
      // was left, and 1 means nothing was thrown.
      return ReadSessionBlock(name) ? 2 : 0;
    }
  });
  if (outcome == "exit " + std::to_string(kwtest::kCannotSetUp)) GTEST_SKIP() << "no private /dev/shm here";
  EXPECT_EQ(outcome, "exit 0");
}

TEST(SessionBlock, ABlockOfAnotherUserIsNeitherReadNorReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a block to another user needs root";
  const std::string name = UniqueName();
  Unlinker cleanup{name};
  const std::string bytes = "their key" + std::string(247, '\0');
  // Planted as uid 65534 with a text and the right mode, so only the owner keeps it from being a
  // readable block.
  PlantObject(name, 0600, bytes, 65534);
  EXPECT_EQ(ReadSessionBlock(name), std::nullopt);
  // Construction throws instead of taking the name over, and the object keeps its owner and its
  // bytes.
  EXPECT_THROW(SessionBlock block(name), platform::SessionBlockError);
  const auto st = StatOf(name);
  ASSERT_TRUE(st);
  EXPECT_EQ(st->st_uid, 65534u);
  EXPECT_EQ(RawBytes(name), bytes);
}

TEST(SessionBlock, ClosingLeavesABlockThatReplacedOurs) {
  const std::string name = UniqueName();
  auto first = std::make_unique<SessionBlock>(name);
  ASSERT_TRUE(first->Write("first"));
  SessionBlock second(name);
  ASSERT_TRUE(second.Write("second"));
  // The first block's destructor must not unlink the object that the second block now owns under
  // the same name.
  first.reset();
  EXPECT_EQ(ReadSessionBlock(name), "second");
}

}  // namespace
