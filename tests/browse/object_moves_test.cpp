// Objects moved between folders, duplicated and deleted, with their events.
#include "core/browse/object_moves.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/browse/browse_rules.h"
#include "core/browse/folder_tree.h"
#include "core/db/sqlite.h"
#include "tests/browse/browse_fixture.h"

namespace {

using kwtest::kAllRights;
using kwtest::kNoRights;
namespace kwdb = keyward::db;

class ObjectMoves : public kwtest::BrowseTest {
 protected:
  // Reads the folder straight from the table; COALESCE turns a missing row into 0, so a deleted
  // object reads as folder 0 rather than an empty result.
  int FolderOf(int objectId) {
    return Count("SELECT COALESCE((SELECT folder_id FROM object WHERE object_id = ?), 0)", {objectId});
  }
  // Both objects start in folder 2, which the events call Internet; folder 3 appears in them as
  // E-mail.
  void SetUp() override {
    a = AddObject(2, 2, "Mail login");
    b = AddObject(1, 2, "Note");
  }
  int a = 0, b = 0;
};

TEST_F(ObjectMoves, MovedObjectsGetTheStampAndOneEventEach) {
  // Fields 5 and 6 (Modified and the editor) are cleared first, so the later checks show that the
  // move itself wrote them.
  db.Execute("UPDATE object_data SET value = NULL WHERE field_id IN (5, 6)");
  // The list names a twice, yet there is one event per object, so repeated ids are moved and
  // recorded once; success returns 1.
  ASSERT_EQ(kwdb::MoveObjects(db, 1, kKey, kAllRights, {a, b, a}, 3), 1);
  EXPECT_EQ(FolderOf(a), 3);
  EXPECT_EQ(FolderOf(b), 3);
  // Field 6 takes the id of the moving user, here 1, and field 5 gets a new non-empty stamp.
  EXPECT_EQ(keyward::db::ReadFieldValue(db, a, 6, kKey), "1");
  EXPECT_NE(keyward::db::ReadFieldValue(db, b, 5, kKey), "");
  EXPECT_EQ(Events(), (std::vector<std::string>{"Object moved: Mail login Internet -> E-mail (-1)",
                                                "Object moved: Note Internet -> E-mail (-1)"}));
  // Already there: nothing to record.
  ASSERT_EQ(kwdb::MoveObjects(db, 1, kKey, kAllRights, {a}, 3), 1);
  // A move into the folder the object already lies in still returns 1 but adds no event, so the
  // count stays at 2.
  EXPECT_EQ(Events().size(), 2u);
}

TEST_F(ObjectMoves, AMoveThatCannotBeDoneWholeChangesNothing) {
  // The whole database file is dumped before and compared after, so any partial write by the
  // refused or failing calls below would show.
  const std::string before = kwtest::Dump(path);
  // Missing rights give kRefusedRight as the return value, while an unknown object (999) or folder
  // (99) throws BrowseError; in the list {a, 999} the valid a must not move either.
  EXPECT_EQ(kwdb::MoveObjects(db, 1, kKey, kNoRights, {a}, 3), keyward::kRefusedRight);
  EXPECT_THROW(kwdb::MoveObjects(db, 1, kKey, kAllRights, {a, 999}, 3), keyward::BrowseError);
  EXPECT_THROW(kwdb::MoveObjects(db, 1, kKey, kAllRights, {a}, 99), keyward::BrowseError);
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(ObjectMoves, FoldersAndObjectsOutOfTheUsersSightAreNeitherTargetsNorMovedNorCopied) {
  AddFolderRow(50, 1, 50, "Hidden", 0);
  AddUser2();  // sees the root alone
  const int hidden = AddObject(2, 50, "Kept away");
  const std::string before = kwtest::Dump(path);
  // User 1 is refused folder 50 both as a target and as the source of hidden, so that folder lies
  // outside user 1's sight too.
  EXPECT_THROW(kwdb::MoveObjects(db, 1, kKey, kAllRights, {a}, 50), keyward::BrowseError);
  EXPECT_THROW(kwdb::MoveObjects(db, 1, kKey, kAllRights, {hidden}, 3), keyward::BrowseError);
  // User 2 sees only the root, so a, which lies in folder 2, can be neither moved nor duplicated
  // by that user, even with every right.
  EXPECT_THROW(kwdb::MoveObjects(db, 2, kKey, kAllRights, {a}, 1), keyward::BrowseError);
  EXPECT_THROW(kwdb::DuplicateObject(db, 1, kKey, kAllRights, hidden), keyward::BrowseError);
  EXPECT_THROW(kwdb::DuplicateObject(db, 2, kKey, kAllRights, a), keyward::BrowseError);
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(ObjectMoves, DeleteRemovesObjectsAndWhatIsTheirsWithAnEventEach) {
  // A bookmark on a checks that deleting an object also removes the rows of other tables that
  // point at it.
  db.Execute("INSERT INTO bookmarks (user_id, object_id, action) VALUES (1, ?, 1)", {a});
  // As with moves, the repeated a is deleted once with one event, and delete events carry empty
  // folder names.
  ASSERT_EQ(kwdb::DeleteObjects(db, 1, kKey, kAllRights, {a, b, a}), 1);
  EXPECT_EQ(Count("SELECT count(*) FROM object"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM object_data"), 0);
  EXPECT_EQ(Count("SELECT count(*) FROM bookmarks"), 0);
  EXPECT_EQ(Events(), (std::vector<std::string>{"Delete object: Mail login  ->  (-1)",
                                                "Delete object: Note  ->  (-1)"}));
}

TEST_F(ObjectMoves, DeleteWithTheRecycleBinOnMovesOutsideObjectsThereAndDeletesThoseInIt) {
  // With the recyclebin parameter set, a delete moves an object into the bin and removes it for
  // good only when it is already there.
  SetDbParam("recyclebin", "1");
  ASSERT_EQ(kwdb::DeleteObjects(db, 1, kKey, kAllRights, {a}), 1);
  const int bin = kwdb::FindRecycleBin(db);
  ASSERT_NE(bin, 0);
  EXPECT_EQ(FolderOf(a), bin);
  // a is in the bin now and goes for good (FolderOf reads 0), while b, still outside, is moved in.
  ASSERT_EQ(kwdb::DeleteObjects(db, 1, kKey, kAllRights, {a, b}), 1);
  EXPECT_EQ(FolderOf(a), 0);
  EXPECT_EQ(FolderOf(b), bin);
  EXPECT_EQ(Events(), (std::vector<std::string>{"Object moved: Mail login Internet -> Recycle Bin (-1)",
                                                "Delete object: Mail login  ->  (-1)",
                                                "Object moved: Note Internet -> Recycle Bin (-1)"}));
  // Two deletes that used the bin still leave a single type 2 folder, so the bin is found again
  // and not made anew.
  EXPECT_EQ(Count("SELECT count(*) FROM folder WHERE type = 2"), 1);
}

TEST_F(ObjectMoves, ADeleteThatCannotBeDoneWholeChangesNothing) {
  const std::string before = kwtest::Dump(path);
  // The rights array holds one right per slot; granting slot 1 alone is not enough to delete.
  int editOnly[keyward::kRightsCount] = {};
  editOnly[1] = 1;
  EXPECT_EQ(kwdb::DeleteObjects(db, 1, kKey, editOnly, {a}), keyward::kRefusedRight);
  EXPECT_THROW(kwdb::DeleteObjects(db, 1, kKey, kAllRights, {a, 999}), keyward::BrowseError);
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(ObjectMoves, DuplicateCopiesTheStoredRowsAndFilesAndRenamesAndRestampsTheCopy) {
  // The source gets a user name, a password, a foreign author and an old creation value, so the
  // copy shows which fields are carried over and which are rewritten.
  SetValue(a, 9, "ann");
  SetValue(a, 10, "Secret-1");
  SetValue(a, 4, "2");        // made by another user
  SetValue(a, 3, "earlier");  // long ago
  ASSERT_GT(kwdb::WriteCustomField(db, a, "4711", "Room", "string", 0, 0, kKey), 0);
  db.Execute("INSERT INTO files (object_id, name, value) VALUES (?, 'stored name', X'00FF10')", {a});
  db.Execute("INSERT INTO webform_param (user_id, object_id, action) VALUES (1, ?, 2)", {a});
  const int copy = kwdb::DuplicateObject(db, 1, kKey, kAllRights, a);
  // The copy is a new object whose id lies above both objects made in SetUp, and it sits in a's
  // own folder.
  ASSERT_GT(copy, b);
  EXPECT_EQ(FolderOf(copy), FolderOf(a));
  // Every value the copy keeps is the very row stored, not a new encryption.
  const auto storedRows = [this](int objectId) {
    std::vector<std::pair<int, std::string>> rows;
    for (auto q =
             db.ExecQuery("SELECT field_id, value FROM object_data WHERE object_id = ? AND field_id NOT IN "
                          "(1, 3, 4, 5, 6) ORDER BY field_id",
                          {objectId});
         !q.Eof(); q.NextRow())
      rows.emplace_back(q.GetInt(0), q.GetString(1));
    return rows;
  };
  EXPECT_EQ(storedRows(copy), storedRows(a));
  EXPECT_EQ(storedRows(copy).size(), storedRows(a).size());
  EXPECT_EQ(kwdb::ReadFieldValue(db, copy, 10, kKey), "Secret-1");
  // Only the copy's subject gains the suffix; the source keeps its name.
  EXPECT_EQ(kwdb::ReadFieldValue(db, copy, 1, kKey), "Mail login (copy)");
  EXPECT_EQ(kwdb::ReadFieldValue(db, a, 1, kKey), "Mail login");
  // Author and editor become the duplicating user (1), the created value is renewed and Modified
  // is filled.
  EXPECT_EQ(kwdb::ReadFieldValue(db, copy, 4, kKey), "1");
  EXPECT_EQ(kwdb::ReadFieldValue(db, copy, 6, kKey), "1");
  EXPECT_NE(kwdb::ReadFieldValue(db, copy, 3, kKey), "earlier");
  EXPECT_NE(kwdb::ReadFieldValue(db, copy, 5, kKey), "");
  // The stored file row is copied with its name and bytes unchanged.
  EXPECT_EQ(Count("SELECT count(*) FROM files WHERE object_id = ? AND name = 'stored name' AND value = "
                  "X'00FF10'",
                  {copy}),
            1);
  // Count returns the single selected value, so this reads the copied webform_param action, 2,
  // rather than counting rows.
  EXPECT_EQ(Count("SELECT action FROM webform_param WHERE object_id = ?", {copy}), 2);
  // Duplicating records exactly one event, and that event names the copy.
  ASSERT_EQ(Events().size(), 1u);
  EXPECT_NE(Events()[0].find("Mail login (copy)"), std::string::npos) << Events()[0];
}

TEST_F(ObjectMoves, ADuplicateThatCannotBeDoneMakesNothing) {
  const std::string before = kwtest::Dump(path);
  // Clearing slot 2 is enough to refuse a duplicate; unlike moves and deletes, the refusal comes
  // back negated, apart from the positive new-object id a success returns.
  int allButCreate[keyward::kRightsCount] = {1, 1, 0, 1};
  EXPECT_EQ(kwdb::DuplicateObject(db, 1, kKey, allButCreate, a), -keyward::kRefusedRight);
  EXPECT_THROW(kwdb::DuplicateObject(db, 1, kKey, kAllRights, 999), keyward::BrowseError);
  EXPECT_EQ(kwtest::Dump(path), before);
}

}  // namespace
