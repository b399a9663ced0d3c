// A private new file: made under a name nobody else chose, its own owner's
// only, and renamed only while its folder entry is still the file made.
#include "platform/private_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::PrivateFile;

TEST(PrivateFile, IsMadeHiddenPrivateAndMovedWhole) {
  kwtest::TempDir dir;
  const mode_t saved = umask(0);
  std::string made;
  {
    PrivateFile file(dir.path(), "a.zorvik");
    umask(saved);
    made = file.path();
    EXPECT_EQ(fs::path(made).parent_path(), dir.path());
    EXPECT_EQ(fs::path(made).filename().string().rfind(".a.zorvik.", 0), 0u) << made;
    struct stat st {};
    ASSERT_EQ(lstat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "whatever the umask";
    file.Write("bytes", 5);
    EXPECT_TRUE(file.StillOurs());
    EXPECT_TRUE(file.MoveTo(dir.File("a.zorvik"), false));
  }
  EXPECT_EQ(kwtest::ReadFileBytes(dir.File("a.zorvik")), "bytes");
  EXPECT_FALSE(fs::exists(made));

  // Without replace an existing file stays, and the new one goes.
  {
    PrivateFile file(dir.path(), "a.zorvik");
    file.Write("new", 3);
    EXPECT_FALSE(file.MoveTo(dir.File("a.zorvik"), false));
    made = file.path();
  }
  EXPECT_EQ(kwtest::ReadFileBytes(dir.File("a.zorvik")), "bytes");
  EXPECT_FALSE(fs::exists(made));
}

// Between the file's making and its rename, a library opens it by name; by
// then another user may have put a link or a file of theirs under that name.
TEST(PrivateFile, AnEntrySwappedBehindItsBackIsNeverMovedIntoPlace) {
  struct Row {
    const char* what;
    bool link;
  };
  for (const Row& row : {Row{"a link to a file of theirs", true}, Row{"a file of theirs", false}}) {
    kwtest::TempDir dir;
    const std::string theirs = dir.File("theirs");
    kwtest::WriteFileBytes(theirs, "their bytes");
    std::string swapped;
    {
      PrivateFile file(dir.path(), "copy.bzorvik");
      file.Write("our copy", 8);
      swapped = file.path();
      ASSERT_EQ(unlink(swapped.c_str()), 0);
      if (row.link) {
        ASSERT_EQ(symlink(theirs.c_str(), swapped.c_str()), 0);
      } else {
        fs::copy_file(theirs, swapped);
      }
      EXPECT_FALSE(file.StillOurs()) << row.what;
      EXPECT_THROW(file.MoveTo(dir.File("copy.bzorvik"), true), std::system_error) << row.what;
    }
    EXPECT_FALSE(fs::exists(dir.File("copy.bzorvik"))) << row.what;
    EXPECT_TRUE(fs::exists(fs::symlink_status(swapped))) << row.what << ": not ours to remove";
    EXPECT_EQ(kwtest::ReadFileBytes(theirs), "their bytes") << row.what;
  }
}

TEST(PrivateFile, AFolderThatCannotBeWrittenIsAnError) {
  kwtest::TempDir dir;
  EXPECT_THROW(PrivateFile(dir.File("missing"), "a"), std::system_error);
}

}  // namespace
