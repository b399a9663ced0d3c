// The shared session of the browser part: seen by every holder, private to
// its user, and gone with the last holder.
#include "platform/shared_session.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/session_block.h"
#include "tests/support/child_process.h"

namespace {

using platform::SharedSession;

// Tests SharedSession, the per-name block several holders open together. Values set through one
// holder are read through another, the object has mode 0600, and after the last holder is gone the
// object no longer exists. Exists probes the object directly with shm_open. The later tests plant
// a too-open object, a FIFO or a full shared memory mount under the name and expect
// SharedSessionError.
std::string UniqueName() {
  // The process id and a per-process counter keep names apart between runs and between tests of
  // one run.
  static int counter = 0;
  return "KwFtSharedTest" + std::to_string(getpid()) + "_" + std::to_string(++counter);
}

bool Exists(const std::string& name) {
  // O_RDONLY without O_CREAT only opens an object that already exists, so a failed open means
  // there is none.
  const int fd = shm_open(platform::SessionBlockObjectName(name).c_str(), O_RDONLY, 0);
  if (fd >= 0) close(fd);
  return fd >= 0;
}

TEST(SharedSession, HoldersSeeEachOthersLogOnAndTheLastOneLeavingWipesIt) {
  const std::string name = UniqueName();
  {
    SharedSession first(name);
    // A user id of -1 means nobody is logged on.
    EXPECT_EQ(first.Read().userId, -1);
    {
      SharedSession second(name);
      // second sets every value and is destroyed at the closing brace, so the reads below show the
      // values outlive that holder while first remains.
      ASSERT_TRUE(second.SetLogOn("the key", "/data/a.zorvik", 3));
      second.SetRights({1, 1, 0, 1});
      second.SetPending(4, 17);
    }
    const auto values = first.Read();
    EXPECT_EQ(values.userKey, "the key");
    EXPECT_EQ(values.databasePath, "/data/a.zorvik");
    EXPECT_EQ(values.userId, 3);
    EXPECT_EQ(values.rights[1], 1);
    // TakePending gives the pair once; after that it gives -1, -1.
    EXPECT_EQ(first.TakePending(), std::make_pair(4, 17));
    EXPECT_EQ(first.TakePending(), std::make_pair(-1, -1)) << "taken once";
    struct stat st {};
    const int fd = shm_open(platform::SessionBlockObjectName(name).c_str(), O_RDONLY, 0);
    ASSERT_GE(fd, 0);
    fstat(fd, &st);
    close(fd);
    // Only the permission bits are compared: read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
  }
  // first, the last holder, is gone here.
  EXPECT_FALSE(Exists(name));
  SharedSession again(name);
  EXPECT_EQ(again.Read().userId, -1) << "a new first holder starts with nobody logged on";
  EXPECT_EQ(again.Read().userKey, "");
}

TEST(SharedSession, AKeyTooLongIsRefusedWhole) {
  SharedSession session(UniqueName());
  // A 256-character key is refused and leaves the session untouched; 255 characters is accepted.
  EXPECT_FALSE(session.SetLogOn(std::string(256, 'k'), "/a", 1));
  EXPECT_EQ(session.Read().userId, -1);
  EXPECT_TRUE(session.SetLogOn(std::string(255, 'k'), "/a", 1));
}

TEST(SharedSession, AnObjectOpenToOthersIsNeverUsed) {
  const std::string name = UniqueName();
  const std::string object = platform::SessionBlockObjectName(name);
  // Created as 0644 in advance; fchmod sets the bits again because shm_open's mode is reduced by
  // the umask.
  const int fd = shm_open(object.c_str(), O_RDWR | O_CREAT | O_EXCL, 0644);
  ASSERT_GE(fd, 0);
  fchmod(fd, 0644);
  close(fd);
  EXPECT_THROW(SharedSession{name}, platform::SharedSessionError);
  // Removed by hand, because no SharedSession ever held it.
  shm_unlink(object.c_str());
}

TEST(SharedSession, AFifoUnderTheNameIsRefusedWithoutWaiting) {
  const std::string name = UniqueName();
  const std::string path = "/dev/shm" + platform::SessionBlockObjectName(name);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Run in a child process so an open that blocked would not hang the test runner; the child exits
  // 0 only if construction threw SharedSessionError.
  EXPECT_EQ(kwtest::RunInChild([&] {
              try {
                SharedSession session(name);
                return 1;
              } catch (const platform::SharedSessionError&) {
                return 0;
              }
            }),
            "exit 0");
  unlink(path.c_str());
}

TEST(SharedSession, AFullSharedMemoryFolderIsAnErrorNotACrash) {
  const std::string name = UniqueName();
  // The full mount is set up inside a child process. The child exits 0 for an error with no object
  // left behind, 2 for an error that leaves the object, and 1 when no error came.
  const std::string outcome = kwtest::RunInChild([&] {
    if (!kwtest::MountFullSharedMemory()) return kwtest::kCannotSetUp;
    try {
      SharedSession session(name);
      session.SetLogOn("the key", "/a.zorvik", 1);
      return 1;
    } catch (const platform::SharedSessionError&) {
      return Exists(name) ? 2 : 0;
    }
  });
  // Skipped when the child could not set up a full mount.
  if (outcome == "exit " + std::to_string(kwtest::kCannotSetUp)) GTEST_SKIP() << "no private /dev/shm here";
  EXPECT_EQ(outcome, "exit 0");
}

}  // namespace
