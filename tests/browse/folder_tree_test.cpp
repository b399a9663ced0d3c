// The folder tree the desktop window shows and the changes it makes to it.
#include "core/browse/folder_tree.h"

#include <gtest/gtest.h>

#include "core/browse/browse_rules.h"
#include "tests/browse/browse_fixture.h"

namespace {

using keyward::BrowseError;
using keyward::RuleRefusal;
using kwtest::kAllRights;
using kwtest::kNoRights;
namespace kwdb = keyward::db;

// Reads user 1's tree afresh on every call, so each helper sees the database as it stands at that
// moment and reduces it to strings the tests compare.
class FolderTree : public kwtest::BrowseTest {
 protected:
  // "id:parent:depth" of each row shown to user 1.
  std::vector<std::string> Shown(int* detached = nullptr) {
    const keyward::FolderTree tree = kwdb::ReadFolderTree(db, 1, kKey);
    if (detached) *detached = tree.detached;
    std::vector<std::string> shown;
    for (const auto& row : tree.rows)
      shown.push_back(std::to_string(row.folderId) + ":" + std::to_string(row.parentId) + ":" +
                      std::to_string(row.depth));
    return shown;
  }
  // Returns "<not shown>" when user 1's tree lacks the folder, so a missing row can be told apart
  // from a name.
  std::string NameOf(int folderId) {
    for (const auto& row : kwdb::ReadFolderTree(db, 1, kKey).rows)
      if (row.folderId == folderId) return row.name;
    return "<not shown>";
  }
  // COALESCE makes a null parent read as 0, as for the root.
  int ParentOf(int folderId) {
    return Count("SELECT COALESCE(parent_id, 0) FROM folder WHERE folder_id = ?", {folderId});
  }
};

TEST_F(FolderTree, ImageTreeIsTheRootWithItsSixFoldersInOrder) {
  int detached = -1;
  // The root sits at depth 0 with parent 0, and folders 2 to 7 are its children at depth 1.
  EXPECT_EQ(Shown(&detached),
            (std::vector<std::string>{"1:0:0", "2:1:1", "3:1:1", "4:1:1", "5:1:1", "6:1:1", "7:1:1"}));
  EXPECT_EQ(detached, 0);
  const auto rows = kwdb::ReadFolderTree(db, 1, kKey).rows;
  // The root's line ends with the fields 1 0 1 1 0 and Internet's with 3 2 1 0 0.
  EXPECT_EQ(keyward::FormatFolderLines({rows[0], rows[1]}),
            "1\t0\t0\tPasswords\t1\t0\t1\t1\t0\n2\t1\t1\tInternet\t3\t2\t1\t0\t0\n");
}

TEST_F(FolderTree, BrokenParentsAreShownAtTheTopAndCountedWithoutWriting) {
  AddFolderRow(8, 2, 0, "child of Internet");
  AddFolderRow(9, 8, 0, "grandchild");
  AddFolderRow(16, 2, 0, "second child");
  AddFolderRow(10, 99, 7, "missing parent");
  AddFolderRow(11, 12, 8, "loop a");
  AddFolderRow(12, 11, 9, "loop b");
  AddFolderRow(13, 11, 0, "below the loop");
  AddFolderRow(14, 1, 10, "hidden", 0);
  AddFolderRow(15, 14, 11, "below a hidden folder");
  AddFolderRow(17, 17, 12, "its own parent");
  const std::string before = kwtest::Dump(path);
  int detached = -1;
  // Folders whose parent chain never reaches the root follow the tree at depth 0 with parent 0,
  // ordered by sorte: 10 (missing parent), 11 and 12 (each other's parent), 15 (hidden parent) and
  // 17 (its own parent); 13 hangs under 11 at depth 1, and hidden 14 is not shown.
  EXPECT_EQ(Shown(&detached), (std::vector<std::string>{"1:0:0", "2:1:1", "8:2:2", "9:8:3", "16:2:2", "3:1:1",
                                                        "4:1:1", "5:1:1", "6:1:1", "7:1:1", "10:0:0",
                                                        "11:0:0", "13:11:1", "12:0:0", "15:0:0", "17:0:0"}));
  // The five are 10, 11, 12, 15 and 17; 13 is reached through 11 and is not counted.
  EXPECT_EQ(detached, 5);
  // Reading a broken tree writes nothing to the file.
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(FolderTree, FoldersWithoutTheUsersViewRowAreNotShown) {
  AddUser2();
  // User 2's only view row is the root's; user 3 has none and sees no folder.
  EXPECT_EQ(kwdb::ReadFolderTree(db, 2, kKey).rows.size(), 1u);
  EXPECT_EQ(kwdb::ReadFolderTree(db, 3, kKey).rows.size(), 0u);
}

// One value of the folderper parameter and the users expected to get view rows on the new folder.
struct AddCase {
  const char* folderper;
  std::vector<int> usersWithRows;
};

class AddFolder : public FolderTree, public testing::WithParamInterface<AddCase> {};

TEST_P(AddFolder, GivesViewRowsAndColumnsToTheUsersTheSwitchNames) {
  AddUser2();
  SetDbParam("folderper", GetParam().folderper);
  // The width 333 on the parent's column 1 for user 1 later shows that the new folder copied the
  // author's columns from the parent.
  db.Execute("UPDATE list_field SET width = 333 WHERE folder_id = 2 AND user_id = 1 AND field_id = 1");
  // An existing child with sorte 0, so the new folder is expected to land after it.
  AddFolderRow(8, 2, 0, "old child");
  const int id = kwdb::AddFolder(db, 1, kKey, kAllRights, 2, "New one");
  ASSERT_GT(id, 8);
  std::vector<int> users;
  for (auto q = db.ExecQuery("SELECT user_id FROM folder_param WHERE folder_id = ? ORDER BY user_id", {id});
       !q.Eof(); q.NextRow())
    users.push_back(q.GetInt(0));
  EXPECT_EQ(users, GetParam().usersWithRows);
  // An open icon of 1 and a closed icon of 0 combine to 10.
  EXPECT_EQ(
      Count("SELECT icon_open * 10 + icon_close FROM folder_param WHERE folder_id = ? AND user_id = 1", {id}),
      10);
  EXPECT_EQ(Count("SELECT expand FROM folder_param WHERE folder_id = ? AND user_id = 1", {id}), 1);
  // The author's columns are the parent's; user 2 had none there and gets
  // those of a new database.
  EXPECT_EQ(Count("SELECT width FROM list_field WHERE folder_id = ? AND user_id = 1 AND field_id = 1", {id}),
            333);
  EXPECT_EQ(Count("SELECT count(*) FROM list_field WHERE folder_id = ? AND user_id = 1", {id}), 8);
  // User 2 had no columns under folder 2, so when it gets a view row its column 1 has the default
  // width of 200.
  EXPECT_EQ(
      Count("SELECT count(*) FROM list_field WHERE folder_id = ? AND user_id = 2 AND width = 200", {id}),
      users.size() == 2 ? 1 : 0);
  // Rows 0 to 2 are the root, folder 2 and old child 8, so the new folder is fourth, at depth 2.
  EXPECT_EQ(Shown().at(3), std::to_string(id) + ":2:2");  // after its sibling
  EXPECT_EQ(NameOf(id), "New one");
}

INSTANTIATE_TEST_SUITE_P(FolderPermission, AddFolder,
                         testing::Values(AddCase{"0", {1, 2}}, AddCase{"1", {1}}, AddCase{"", {1, 2}}));

TEST_F(FolderTree, AddFolderRefusesWithoutTheCreateRightAMissingParentAndAnEmptyName) {
  const std::string before = kwtest::Dump(path);
  // Index 2 alone is enough to pass the rights check, so the missing parent and the blank name
  // fail later as errors.
  int createOnly[keyward::kRightsCount] = {};
  createOnly[2] = 1;
  EXPECT_EQ(kwdb::AddFolder(db, 1, kKey, kNoRights, 1, "x"), -keyward::kRefusedRight);
  EXPECT_THROW(kwdb::AddFolder(db, 1, kKey, createOnly, 99, "x"), BrowseError);
  // A name made only of a space counts as empty.
  EXPECT_THROW(kwdb::AddFolder(db, 1, kKey, createOnly, 1, " "), BrowseError);
  // Neither the refusal nor the errors changed the file.
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(FolderTree, RenameChangesTheNameOnlyWithTheEditRight) {
  // A refused right is returned, not thrown, and leaves the old name.
  EXPECT_EQ(kwdb::RenameFolder(db, kKey, kNoRights, 2, "Web"), keyward::kRefusedRight);
  EXPECT_EQ(NameOf(2), "Internet");
  // The tab is stored and read back unchanged.
  EXPECT_EQ(kwdb::RenameFolder(db, kKey, kAllRights, 2, "Web\tsites"), 1);
  EXPECT_EQ(NameOf(2), "Web\tsites");
  // The root can be renamed, though it cannot be deleted or moved.
  EXPECT_EQ(kwdb::RenameFolder(db, kKey, kAllRights, 1, "All"), 1);
  EXPECT_EQ(NameOf(1), "All");
  EXPECT_THROW(kwdb::RenameFolder(db, kKey, kAllRights, 99, "x"), BrowseError);
  EXPECT_THROW(kwdb::RenameFolder(db, kKey, kAllRights, 2, ""), BrowseError);
}

TEST_F(FolderTree, DeleteTakesSubfoldersAndObjectsWithAnEventEach) {
  AddFolderRow(8, 2, 0, "sub");
  const int a = AddObject(2, 2, "Mail login");
  const int b = AddObject(1, 8, "Note below");
  const int kept = AddObject(1, 3, "Elsewhere");
  // The bookmark on the deleted object goes as well.
  db.Execute("INSERT INTO bookmarks (user_id, object_id, action) VALUES (1, ?, 1)", {b});
  ASSERT_EQ(kwdb::DeleteFolder(db, 1, kKey, kAllRights, 2), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM folder WHERE folder_id IN (2, 8)"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM object WHERE object_id IN (?, ?)", {a, b}), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM object_data WHERE object_id IN (?, ?)", {a, b}), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM bookmarks"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM folder_param WHERE folder_id IN (2, 8)"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM list_field WHERE folder_id = 2"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM object WHERE object_id = ?", {kept}), 1);
  // Removing the folders themselves logs no event; only the deleted objects do.
  EXPECT_EQ(Events(), (std::vector<std::string>{"Delete object: Mail login  ->  (-1)",
                                                "Delete object: Note below  ->  (-1)"}));
}

TEST_F(FolderTree, DeleteWithTheRecycleBinOnMovesTheObjectsIntoABinMadeOnFirstUse) {
  AddUser2();
  SetDbParam("recyclebin", "1");
  AddFolderRow(8, 2, 0, "sub");
  const int a = AddObject(2, 8, "Mail login");
  // Before the first delete there is no bin, and FindRecycleBin returns 0.
  ASSERT_EQ(kwdb::FindRecycleBin(db), 0);
  ASSERT_EQ(kwdb::DeleteFolder(db, 1, kKey, kAllRights, 2), 1);
  const int bin = kwdb::FindRecycleBin(db);
  ASSERT_GT(bin, 8);
  EXPECT_EQ(ParentOf(bin), 1);
  EXPECT_EQ(NameOf(bin), "Recycle Bin");
  EXPECT_EQ(Count("SELECT no_move FROM folder WHERE folder_id = ?", {bin}), 1);
  // Both users get a view row on the bin.
  EXPECT_EQ(Count("SELECT count(*) FROM folder_param WHERE folder_id = ?", {bin}), 2);
  // Objects from the subfolder move into the bin, while folders 2 and 8 themselves are still
  // deleted.
  EXPECT_EQ(Count("SELECT folder_id FROM object WHERE object_id = ?", {a}), bin);
  EXPECT_EQ(Count("SELECT count(*) FROM folder WHERE folder_id IN (2, 8)"), 0);
  // The move event names the object's old folder, sub.
  EXPECT_EQ(Events(), (std::vector<std::string>{"Object moved: Mail login sub -> Recycle Bin (-1)"}));

  // A folder inside the bin goes with its objects.
  AddFolderRow(20, bin, 0, "thrown away");
  const int b = AddObject(1, 20, "Old note");
  // A folder already inside the bin has its objects deleted for good rather than moved.
  ASSERT_EQ(kwdb::DeleteFolder(db, 1, kKey, kAllRights, 20), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM object WHERE object_id = ?", {b}), 0);
  EXPECT_EQ(Events().back(), "Delete object: Old note  ->  (-1)");
}

TEST_F(FolderTree, DeleteIsRefusedForTheRootTheBinAndWithoutTheRight) {
  SetDbParam("recyclebin", "1");
  // The bin is made before the dump, so creating it is not counted as a change.
  const int bin = kwdb::RecycleBin(db, kKey);
  AddFolderRow(20, 3, 0, "sub");
  const std::string before = kwtest::Dump(path);
  EXPECT_THROW(kwdb::DeleteFolder(db, 1, kKey, kAllRights, keyward::kRootFolderId), RuleRefusal);
  EXPECT_THROW(kwdb::DeleteFolder(db, 1, kKey, kAllRights, bin), RuleRefusal);
  EXPECT_THROW(kwdb::DeleteFolder(db, 1, kKey, kAllRights, 99), BrowseError);
  EXPECT_EQ(kwdb::DeleteFolder(db, 1, kKey, kNoRights, 3), keyward::kRefusedRight);
  int editOnly[keyward::kRightsCount] = {};
  editOnly[1] = 1;
  // Index 1 alone does not allow the delete.
  EXPECT_EQ(kwdb::DeleteFolder(db, 1, kKey, editOnly, 3), keyward::kRefusedRight);
  // A folder whose subtree (through a broken file) holds the root.
  db.Execute("UPDATE folder SET parent_id = 20 WHERE folder_id = 1");
  const std::string broken = kwtest::Dump(path);
  EXPECT_THROW(kwdb::DeleteFolder(db, 1, kKey, kAllRights, 3), RuleRefusal);
  EXPECT_EQ(kwtest::Dump(path), broken);
  // Restoring the root's null parent gives back exactly the earlier file.
  db.Execute("UPDATE folder SET parent_id = NULL WHERE folder_id = 1");
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(FolderTree, MoveGoesLastUnderTheNewParent) {
  AddFolderRow(8, 2, 5, "old child");
  // Child 8 has sorte 5, yet folder 3 lands after it, so the move places it after the existing
  // children rather than by its old sorte.
  ASSERT_EQ(kwdb::MoveFolder(db, kAllRights, 3, 2), 1);
  EXPECT_EQ(ParentOf(3), 2);
  EXPECT_EQ(Shown().at(2), "8:2:2");
  EXPECT_EQ(Shown().at(3), "3:2:2");
}

struct RefusedMove {
  const char* why;
  int folder;
  int newParent;
};

class MoveRefused : public FolderTree, public testing::WithParamInterface<RefusedMove> {};

TEST_P(MoveRefused, LeavesTheFileAsItWas) {
  AddFolderRow(8, 2, 0, "child");
  AddFolderRow(9, 8, 0, "grandchild");
  // Marks folder 4 no_move for the last refused case.
  db.Execute("UPDATE folder SET no_move = 1 WHERE folder_id = 4");
  const std::string before = kwtest::Dump(path);
  EXPECT_THROW(kwdb::MoveFolder(db, kAllRights, GetParam().folder, GetParam().newParent), RuleRefusal);
  EXPECT_EQ(kwtest::Dump(path), before);
}

// The root never moves, and a folder cannot go under itself, its child or its grandchild.
INSTANTIATE_TEST_SUITE_P(Rules, MoveRefused,
                         testing::Values(RefusedMove{"root", 1, 2}, RefusedMove{"itself", 2, 2},
                                         RefusedMove{"child", 2, 8}, RefusedMove{"grandchild", 2, 9},
                                         RefusedMove{"no_move", 4, 2}),
                         [](const auto& info) { return std::string(info.param.why); });

TEST_F(FolderTree, MoveNeedsTheEditRightAndExistingFoldersAndEndsInALoopedFile) {
  EXPECT_EQ(kwdb::MoveFolder(db, kNoRights, 3, 2), keyward::kRefusedRight);
  EXPECT_EQ(ParentOf(3), 1);
  EXPECT_THROW(kwdb::MoveFolder(db, kAllRights, 3, 99), BrowseError);
  EXPECT_THROW(kwdb::MoveFolder(db, kAllRights, 99, 3), BrowseError);
  AddFolderRow(11, 12, 8, "loop a");
  AddFolderRow(12, 11, 9, "loop b");
  // Folders 11 and 12 are each other's parent: moving 11 under 12 is refused, while moving it
  // under 3 joins the loop to the tree.
  EXPECT_THROW(kwdb::MoveFolder(db, kAllRights, 11, 12), RuleRefusal);
  EXPECT_EQ(kwdb::MoveFolder(db, kAllRights, 11, 3), 1);
  // Folder 3's subtree now holds 11 and, through it, 12.
  EXPECT_EQ(kwdb::FolderSubtree(db, 3), (std::vector<int>{3, 11, 12}));
}

TEST_F(FolderTree, ExpandedStateIsRememberedPerUser) {
  AddUser2();
  // The flag lives on the user's own view row, so user 2's root row keeps 1.
  kwdb::SetFolderExpanded(db, 1, 1, false);
  EXPECT_EQ(kwdb::ReadFolderTree(db, 1, kKey).rows.at(0).expand, 0);
  EXPECT_EQ(kwdb::ReadFolderTree(db, 2, kKey).rows.at(0).expand, 1);
  kwdb::SetFolderExpanded(db, 1, 1, true);
  EXPECT_EQ(kwdb::ReadFolderTree(db, 1, kKey).rows.at(0).expand, 1);
}

}  // namespace
