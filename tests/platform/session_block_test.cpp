// Session blocks: private to their user, bounded, gone when their program
// ends, and never taken from another user.
#include "platform/session_block.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

namespace {

using platform::ReadSessionBlock;
using platform::SessionBlock;
using platform::SessionBlockObjectName;

// A name no other test process uses.
std::string UniqueName() {
  static int counter = 0;
  return "KwTestBlock" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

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
  std::string bytes(platform::kSessionBlockSize, '\0');
  pread(fd, bytes.data(), bytes.size(), 0);
  close(fd);
  return bytes;
}

// An object left under the name by someone else than SessionBlock.
void PlantObject(const std::string& name, mode_t mode, const std::string& bytes, uid_t owner = geteuid()) {
  const std::string objectName = SessionBlockObjectName(name);
  const int fd = shm_open(objectName.c_str(), O_RDWR | O_CREAT | O_EXCL, mode);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(fchmod(fd, mode), 0);
  ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  if (owner != geteuid()) {
    ASSERT_EQ(fchown(fd, owner, owner), 0);
  }
  close(fd);
}

struct Unlinker {
  std::string name;
  ~Unlinker() { shm_unlink(SessionBlockObjectName(name).c_str()); }
};

TEST(SessionBlock, IsNamedForTheUser) {
  EXPECT_EQ(SessionBlockObjectName(platform::kHostPathBlock),
            "/ZorvikFilePathMappingFile." + std::to_string(geteuid()));
}

TEST(SessionBlock, IsPrivateHoldsTheTextAndGoesWithItsProgram) {
  const std::string name = UniqueName();
  {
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
    EXPECT_EQ(ReadSessionBlock(name), row.read) << row.what;
  }
  EXPECT_EQ(ReadSessionBlock(UniqueName()), std::nullopt);
}

TEST(SessionBlock, ABlockOfAnotherUserIsNeitherReadNorReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a block to another user needs root";
  const std::string name = UniqueName();
  Unlinker cleanup{name};
  const std::string bytes = "their key" + std::string(247, '\0');
  PlantObject(name, 0600, bytes, 65534);
  EXPECT_EQ(ReadSessionBlock(name), std::nullopt);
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
  first.reset();
  EXPECT_EQ(ReadSessionBlock(name), "second");
}

}  // namespace
