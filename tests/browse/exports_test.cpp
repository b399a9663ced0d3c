// The browsing exports as the desktop window reaches them: libkeyward.so
// loaded by path, the results and line formats of the contract.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "keyward/keyward.h"
#include "tests/support/database.h"
#include "tests/support/library_test.h"

namespace {

class BrowseExports : public kwtest::LibraryTest {
 protected:
  void SetUp() override {
    LibraryTest::SetUp();
    // Taking the pending errors now makes every later Reported() count only the errors raised
    // inside the test.
    Reported();
  }
  int Reported() { return KW(KwTakeReportedErrors)(); }

  // Calls an export with an out string and returns the string.
  template <typename Call>
  std::string Text(int expected, Call&& call) {
    // The string starts as "old", so a check that expects an empty result shows the export cleared
    // it even when it returned 0 or 2.
    KwString* s = KW(KwStringNew)("old");
    // EXPECT rather than ASSERT, so the string is still read and freed when the result differs.
    EXPECT_EQ(call(s), expected);
    std::string text = KW(KwStringGet)(s);
    KW(KwStringFree)(s);
    return text;
  }

  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  const int all[KW_RIGHTS_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const int none[KW_RIGHTS_COUNT] = {};
  static constexpr char kKey[] = "host key";
};

TEST_F(BrowseExports, FolderOperationsAnswerAsTheContractSays) {
  const int id = KW(KwAddFolder)(path.c_str(), kKey, 1, all, 2, "Shops");
  // The image holds folders 1 to 7, so the new folder's id is above 7.
  ASSERT_GT(id, 7);
  int detached = -1;
  const std::string lines =
      Text(1, [&](KwString* s) { return KW(KwListFolders)(path.c_str(), kKey, 1, s, &detached); });
  // The fields are id, parent, depth and name, then open icon, closed icon and expand flag, then
  // two more: under folder 2 the new folder is at depth 2, with icons 1 and 0, expanded.
  EXPECT_NE(lines.find(std::to_string(id) + "\t2\t2\tShops\t1\t0\t1\t0\t0\n"), std::string::npos) << lines;
  EXPECT_EQ(detached, 0);
  // A refused right is not an error: adding returns -3, while rename, move and delete return 3,
  // and none of them is reported.
  EXPECT_EQ(KW(KwAddFolder)(path.c_str(), kKey, 1, none, 2, "x"), -3);
  EXPECT_EQ(KW(KwRenameFolder)(path.c_str(), kKey, 1, none, id, "x"), 3);
  EXPECT_EQ(KW(KwMoveFolder)(path.c_str(), 1, none, id, 3), 3);
  EXPECT_EQ(KW(KwDeleteFolder)(path.c_str(), kKey, 1, none, id), 3);
  EXPECT_EQ(Reported(), 0);
  // Deleting the root and moving folder 2 under its own new child are rule refusals: each returns
  // 2 and reports one error.
  EXPECT_EQ(KW(KwDeleteFolder)(path.c_str(), kKey, 1, all, 1), 2);
  EXPECT_EQ(KW(KwMoveFolder)(path.c_str(), 1, all, 2, id), 2);
  EXPECT_EQ(Reported(), 2);
  // A missing folder and a missing file each return 0 and report one error, so the count is 2
  // again.
  EXPECT_EQ(KW(KwRenameFolder)(path.c_str(), kKey, 1, all, 99, "x"), 0);
  EXPECT_EQ(KW(KwListFolders)("/nowhere/missing.zorvik", kKey, 1, nullptr, nullptr), 0);
  EXPECT_EQ(Reported(), 2);
  // A successful change returns 1.
  EXPECT_EQ(KW(KwMoveFolder)(path.c_str(), 1, all, id, 3), 1);
  EXPECT_EQ(KW(KwSetFolderExpanded)(path.c_str(), 1, id, 0), 1);
  EXPECT_EQ(KW(KwDeleteFolder)(path.c_str(), kKey, 1, all, id), 1);
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM folder WHERE folder_id = ?", {id}), 0);
}

TEST_F(BrowseExports, ObjectListsCopyValuesAndTheirChanges) {
  int object = -1;
  {
    keyward::db::Database db(path);
    // The row is inserted directly, with no field values, so the columns of its list line are
    // empty and it has no copy value.
    db.Execute("INSERT INTO object (folder_id, icon, color, custom_1) VALUES (2, 25, 16777215, 0)");
    object = static_cast<int>(db.LastRowId());
  }
  // The first 24 characters cover column 1, named Subject, with width 200 and three flags, then
  // the start of column 2.
  EXPECT_EQ(
      Text(1, [&](KwString* s) { return KW(KwListFolderColumns)(path.c_str(), 1, 2, s); }).substr(0, 24),
      "1\tSubject\t200\t0\t1\t1\n2\tTe");
  EXPECT_EQ(KW(KwSetColumnWidth)(path.c_str(), 1, 2, 1, 150), 1);
  EXPECT_EQ(KW(KwSetFolderSort)(path.c_str(), 1, 2, 3, 0), 1);
  EXPECT_EQ(
      Text(1, [&](KwString* s) { return KW(KwListFolderColumns)(path.c_str(), 1, 2, s); }).substr(0, 20),
      "1\tSubject\t150\t0\t0\t0\n");
  EXPECT_EQ(Text(1, [&](KwString* s) { return KW(KwListFolderObjects)(path.c_str(), kKey, 1, 2, s); }),
            std::to_string(object) + "\t-1\t25\t16777215\t0\t-1\t\t\t\t\n");
  // An existing object without the value returns 2; a missing object returns 0 and reports the one
  // error counted at the end.
  EXPECT_EQ(Text(2, [&](KwString* s) { return KW(KwGetObjectCopyValue)(path.c_str(), kKey, object, 2, s); }),
            "");
  EXPECT_EQ(Text(0, [&](KwString* s) { return KW(KwGetObjectCopyValue)(path.c_str(), kKey, 999, 2, s); }),
            "");
  EXPECT_EQ(Text(1, [&](KwString* s) { return KW(KwListTemplates)(path.c_str(), s); }).substr(0, 2), "1\t");
  const int ids[] = {object};
  EXPECT_EQ(KW(KwMoveObjects)(path.c_str(), kKey, 1, none, ids, 1, 3), 3);
  EXPECT_EQ(KW(KwMoveObjects)(path.c_str(), kKey, 1, all, ids, 1, 3), 1);
  EXPECT_EQ(KW(KwDeleteObjects)(path.c_str(), kKey, 1, none, ids, 1), 3);
  EXPECT_EQ(KW(KwDeleteObjects)(path.c_str(), kKey, 1, all, ids, 1), 1);
  // The image holds no objects, so 0 means the inserted object is gone.
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object"), 0);
  EXPECT_EQ(Reported(), 1);  // the missing object's copy value
}

TEST_F(BrowseExports, SettingsReadBackAndStayTheOwners) {
  // Before any write, the setting is absent: the result is 2 and the string is empty.
  EXPECT_EQ(Text(2, [&](KwString* s) { return KW(KwReadSetting)("Window", "splitter", s); }), "");
  EXPECT_EQ(KW(KwWriteSetting)("Window", "splitter", "240"), 1);
  EXPECT_EQ(Text(1, [&](KwString* s) { return KW(KwReadSetting)("Window", "splitter", s); }), "240");
  KwString* file = KW(KwStringNew)("");
  KW(KwGetSettingsFilePath)(file);
  struct stat info {};
  ASSERT_EQ(stat(KW(KwStringGet)(file), &info), 0);
  // The settings file can be read and written by its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  KW(KwStringFree)(file);
}

// Without view rows a user sees no folder: an added user starts with the
// folders, pictures and columns of the user who added them.
TEST_F(BrowseExports, AnAddedUserSeesTheFoldersOfWhoAddedThem) {
  const int id = KW(KwAddFolder)(path.c_str(), kKey, 1, all, 2, "Shops");
  const int bob = KW(KwAddUser)(path.c_str(), 1, "", "Bob", "bob pw");
  // The image has user 1 alone, so the first added user gets id 2.
  ASSERT_EQ(bob, 2);
  int detached = -1;
  const auto folders = [&](int user) {
    return Text(1, [&](KwString* s) { return KW(KwListFolders)(path.c_str(), kKey, user, s, &detached); });
  };
  // Identical lines mean the new user got view rows for every folder, with user 1's icons and
  // expand flags, including the folder added just before.
  EXPECT_EQ(folders(bob), folders(1));
  EXPECT_NE(folders(bob).find("\tShops\t"), std::string::npos);
  const auto columns = [&](int user) {
    return Text(1, [&](KwString* s) { return KW(KwListFolderColumns)(path.c_str(), user, id, s); });
  };
  EXPECT_EQ(columns(bob), columns(1));
  EXPECT_EQ(Reported(), 0);
}

}  // namespace
