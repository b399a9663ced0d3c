/*
 * Reads the folder table into one user's tree and makes the changes the desktop window asks of it:
 * adding, renaming, moving and deleting folders, expanding them, and finding or making the recycle
 * bin. Folder names are stored encrypted with the user key's text cipher. A folder a user sees
 * needs a folder_param row and list_field rows for that user, which AddFolderView and
 * CopyFolderViews write. ReadFolderTree writes nothing. The changes check the right first, then
 * run their checks and writes inside one Transaction that commits only after every step succeeded.
 * FolderSubtree serves the move, delete and recycle bin rules alike.
 */
#include "core/browse/folder_tree.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/browse/browse_rules.h"
#include "core/browse/object_moves.h"
#include "core/crypto/encryption.h"
#include "core/db/database_image.h"
#include "core/db/keys.h"
#include "core/db/params.h"
#include "core/db/sqlite.h"
#include "core/frame/kwstring.h"
#include "core/logon/rights.h"

namespace keyward {

// One line per row, with nine tab-separated columns and a closing newline. Only the name goes
// through EscapeLineValue, so a tab or newline in a name cannot split its line. No rows give an
// empty string.
std::string FormatFolderLines(const std::vector<FolderRow>& rows) {
  std::string text;
  for (const FolderRow& row : rows) {
    text += std::to_string(row.folderId) + "\t" + std::to_string(row.parentId) + "\t" +
            std::to_string(row.depth) + "\t" + EscapeLineValue(row.name) + "\t" +
            std::to_string(row.iconOpen) + "\t" + std::to_string(row.iconClose) + "\t" +
            std::to_string(row.expand) + "\t" + std::to_string(row.noMove) + "\t" + std::to_string(row.type) +
            "\n";
  }
  return text;
}

namespace db {
namespace {

std::string MissingFolderText(int folderId) { return "There is no folder " + std::to_string(folderId) + "."; }

// Counts rows instead of reading one, so any folder row meets the test, visible or not.
void RequireFolder(Database& db, int folderId) {
  if (db.ScalarInt("SELECT count(*) FROM folder WHERE folder_id = ?;", {folderId}) == 0)
    throw BrowseError(MissingFolderText(folderId));
}

// Refuses an empty name and a name made only of spaces, tabs and line breaks: for "" or " \t",
// find_first_not_of finds nothing.
void RequireName(const std::string& name) {
  if (name.find_first_not_of(" \t\r\n") == std::string::npos) throw BrowseError("A folder needs a name.");
}

// Where a new child of the parent goes: after its last sibling.
int NextSorte(Database& db, int parentId) {
  // With no siblings MAX is NULL and the result is 0. Siblings at sorte 0, 1 and 4 give 5, so gaps
  // are never filled.
  return db.ScalarInt("SELECT COALESCE(MAX(sorte), -1) + 1 FROM folder WHERE parent_id = ?;", {parentId});
}

// The user's view of a new folder: the root's (open), or the root's
// pictures of a new database when the user has no view of the root; the
// list columns of the parent, or those of a new database.
void AddFolderView(Database& db, int folderId, int parentId, int userId) {
  // Copies the user's own root view with the new folder forced open and not selected. copied
  // counts the inserted rows, so it is 0 when the user has no view row for the root.
  const int copied = db.Execute(
      "INSERT INTO folder_param (folder_id, user_id, icon_open, icon_close, expand, sort_column, sort_asc, "
      "font_name, font_size, font_color, font_bold, custom_1, custom_2, custom_3, custom_4, custom_5, "
      "is_selected, show_number) SELECT ?, user_id, icon_open, icon_close, 1, sort_column, sort_asc, "
      "font_name, font_size, font_color, font_bold, custom_1, custom_2, custom_3, custom_4, custom_5, 0, "
      "show_number FROM folder_param WHERE folder_id = ? AND user_id = ?;",
      {folderId, kRootFolderId, userId});
  if (copied == 0) {
    // Falls back to the first default folder's pictures, open, with custom_1 set to 1; the other
    // columns keep the table's defaults.
    const DefaultFolder& root = DefaultFolders().front();
    db.Execute(
        "INSERT INTO folder_param (folder_id, user_id, icon_open, icon_close, expand, custom_1) "
        "VALUES (?, ?, ?, ?, 1, 1)",
        {folderId, userId, root.iconOpen, root.iconClosed});
  }
  // The list columns come from the parent, not from the root, and only for this user.
  const int columns = db.Execute(
      "INSERT INTO list_field (folder_id, user_id, field_id, forder, sorte, asc, custom_1, custom_2, "
      "custom_3, custom_4, custom_5, width, visible, align, disablesizing, is_bitmap) SELECT ?, user_id, "
      "field_id, forder, sorte, asc, custom_1, custom_2, custom_3, custom_4, custom_5, width, visible, "
      "align, "
      "disablesizing, is_bitmap FROM list_field WHERE folder_id = ? AND user_id = ?;",
      {folderId, parentId, userId});
  // Each default column takes its field id as forder, so the columns appear in field-id order,
  // ascending and unsorted (sorte 0).
  if (columns == 0) {
    for (const DefaultListColumn& column : DefaultListColumns()) {
      db.Execute(
          "INSERT INTO list_field (folder_id, user_id, field_id, forder, sorte, asc, custom_1, custom_2, "
          "custom_3, custom_4, custom_5, width, visible, align, disablesizing, is_bitmap) "
          "VALUES (?, ?, ?, ?, 0, 1, '', '', '', '', '', ?, ?, 0, 0, 1)",
          {folderId, userId, column.fieldId, column.fieldId, column.width, column.visible});
    }
  }
}

}  // namespace

// Has no transaction of its own, so it runs inside the caller's. is_selected is reset to 0, and
// every other view setting, expand included, is taken over as stored.
void CopyFolderViews(Database& db, int fromUserId, int toUserId) {
  db.Execute(
      "INSERT INTO folder_param (folder_id, user_id, icon_open, icon_close, expand, sort_column, sort_asc, "
      "font_name, font_size, font_color, font_bold, custom_1, custom_2, custom_3, custom_4, custom_5, "
      "is_selected, show_number) SELECT folder_id, ?, icon_open, icon_close, expand, sort_column, sort_asc, "
      "font_name, font_size, font_color, font_bold, custom_1, custom_2, custom_3, custom_4, custom_5, 0, "
      "show_number FROM folder_param WHERE user_id = ?;",
      {toUserId, fromUserId});
  db.Execute(
      "INSERT INTO list_field (folder_id, user_id, field_id, forder, sorte, asc, custom_1, custom_2, "
      "custom_3, custom_4, custom_5, width, visible, align, disablesizing, is_bitmap) SELECT folder_id, ?, "
      "field_id, forder, sorte, asc, custom_1, custom_2, custom_3, custom_4, custom_5, width, visible, "
      "align, disablesizing, is_bitmap FROM list_field WHERE user_id = ?;",
      {toUserId, fromUserId});
}

namespace {

// User ids in ascending order, so a new folder's view rows are written user by user in that order.
std::vector<int> AllUsers(Database& db) {
  std::vector<int> users;
  for (Query q = db.ExecQuery("SELECT user_id FROM user ORDER BY user_id;"); !q.Eof(); q.NextRow())
    users.push_back(q.GetInt(0));
  return users;
}

// The name and an empty description are both encrypted. NextSorte runs before the insert, so the
// new folder is never counted among its own siblings. LastRowId is read straight after the insert,
// before AddFolderView writes rows of its own.
int InsertFolder(Database& db, const std::string& userKey, int parentId, const std::string& name, int type,
                 int noMove, const std::vector<int>& users) {
  const ValueKeys keys(userKey);
  db.Execute(
      "INSERT INTO folder (name, parent_id, type, no_move, sorte, description, visible) "
      "VALUES (?, ?, ?, ?, ?, ?, 1)",
      {keys.Text().Encrypt(name), parentId, type, noMove, NextSorte(db, parentId), keys.Text().Encrypt("")});
  const int folderId = static_cast<int>(db.LastRowId());
  for (int userId : users) AddFolderView(db, folderId, parentId, userId);
  return folderId;
}

bool Contains(const std::vector<int>& ids, int id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

struct FolderLink {
  int folderId;
  int parentId;
};

}  // namespace

// The join with the user's folder_param rows leaves out a folder that has no view row for this
// user or whose visible is not 1, as if it were missing. Names are decrypted here; depth stays 0
// until the walk below sets it.
FolderTree ReadFolderTree(Database& db, int userId, const std::string& userKey) {
  const ValueKeys keys(userKey);
  const CEncryption& names = keys.Text();
  std::vector<FolderRow> rows;
  std::vector<int> sortes;
  for (Query q =
           db.ExecQuery("SELECT folder.folder_id, folder.parent_id, folder.name, folder_param.icon_open, "
                        "folder_param.icon_close, folder_param.expand, folder.no_move, folder.type, "
                        "folder.sorte FROM folder "
                        "INNER JOIN folder_param ON folder_param.folder_id = folder.folder_id WHERE "
                        "folder.visible = 1 AND "
                        "folder_param.user_id = ? ORDER BY folder.sorte, folder.folder_id;",
                        {userId});
       !q.Eof(); q.NextRow()) {
    rows.push_back({q.GetInt(0), q.GetInt(1), 0, names.Decrypt(q.GetString(2)), q.GetInt(3), q.GetInt(4),
                    q.GetInt(5), q.GetInt(6), q.GetInt(7)});
  }
  const size_t count = rows.size();
  std::unordered_map<int, size_t> indexOf;
  // Maps a folder id to its row index; emplace keeps the first index when an id comes twice.
  for (size_t i = 0; i < count; ++i) indexOf.emplace(rows[i].folderId, i);

  // The parent each folder hangs under among the rows; none for a top one.
  constexpr size_t kNone = static_cast<size_t>(-1);
  std::vector<size_t> parent(count, kNone);
  FolderTree tree;
  std::vector<bool> top(count, false);
  for (size_t i = 0; i < count; ++i) {
    // Parent id 0 marks a top folder. A parent absent from the rows (missing, hidden, or without
    // the user's view row) also puts the folder at the top and counts it as detached.
    if (rows[i].parentId == 0) {
      top[i] = true;
      continue;
    }
    const auto it = indexOf.find(rows[i].parentId);
    if (it == indexOf.end()) {
      top[i] = true;
      ++tree.detached;
    } else {
      parent[i] = it->second;
    }
  }
  // Walks up from each folder not yet placed; a walk that comes back to
  // itself found a loop, whose members go to the top.
  enum State : char { kUnknown, kOnWalk, kPlaced };
  std::vector<State> state(count, kUnknown);
  for (size_t start = 0; start < count; ++start) {
    std::vector<size_t> walk;
    size_t at = start;
    // A walk stops at a top folder, at a folder with no parent index, at one placed by an earlier
    // walk, or at one already on this walk.
    while (at != kNone && state[at] == kUnknown && !top[at]) {
      state[at] = kOnWalk;
      walk.push_back(at);
      at = parent[at];
    }
    // Example: A under B and B under A. The walk from A marks A and B and comes back to A, so both
    // go to the top and detached rises by 2. A folder that is its own parent is a loop of one.
    if (at != kNone && state[at] == kOnWalk) {
      for (size_t member = at;;) {
        top[member] = true;
        ++tree.detached;
        member = parent[member];
        if (member == at) break;
      }
    }
    // A folder that only leads into a loop keeps its parent. Once the loop's members are top, its
    // chain ends there, so every row hangs under some top folder.
    for (size_t i : walk) state[i] = kPlaced;
  }

  std::vector<std::vector<size_t>> children(count);
  // Children keep the rows' order, sorte then folder id, because the rows were read in that order.
  for (size_t i = 0; i < count; ++i)
    if (!top[i]) children[parent[i]].push_back(i);
  std::vector<bool> shown(count, false);
  for (size_t i = 0; i < count; ++i) {
    if (!top[i]) continue;
    // Depth first from each top folder, in row order. Children are pushed last-first, so the first
    // sibling is popped first and a parent always precedes its children. shown stops a row from
    // being emitted twice.
    std::vector<std::pair<size_t, int>> stack{{i, 0}};
    while (!stack.empty()) {
      const auto [at, depth] = stack.back();
      stack.pop_back();
      if (shown[at]) continue;
      shown[at] = true;
      FolderRow row = rows[at];
      row.depth = depth;
      // A top folder reports parent 0 even when its stored parent is missing, hidden or part of a
      // loop.
      if (top[at]) row.parentId = 0;
      tree.rows.push_back(std::move(row));
      for (auto child = children[at].rbegin(); child != children[at].rend(); ++child)
        stack.emplace_back(*child, depth + 1);
    }
  }
  return tree;
}

// Reads every folder that has a parent, visible or not, so hidden folders belong to a subtree. The
// order is breadth first: with 1 over 2 and 3, and 2 over 4, the subtree of 1 is 1, 2, 3, 4. seen
// ends loops: with 5 and 6 each the other's parent, the subtree of 5 is 5, 6. An unknown id yields
// only itself.
std::vector<int> FolderSubtree(Database& db, int folderId) {
  std::unordered_map<int, std::vector<int>> children;
  for (Query q = db.ExecQuery("SELECT folder_id, parent_id FROM folder WHERE parent_id IS NOT NULL;");
       !q.Eof(); q.NextRow()) {
    children[q.GetInt(1)].push_back(q.GetInt(0));
  }
  std::vector<int> subtree{folderId};
  std::unordered_set<int> seen{folderId};
  for (size_t next = 0; next < subtree.size(); ++next) {
    const auto it = children.find(subtree[next]);
    if (it == children.end()) continue;
    for (int child : it->second)
      if (seen.insert(child).second) subtree.push_back(child);
  }
  return subtree;
}

int AddFolder(Database& db, int userId, const std::string& userKey, const int* rights, int parentId,
              const std::string& name) {
  // A refusal returns -kRefusedRight, the negated code, while success returns the new folder id.
  // The name is checked before the transaction opens.
  if (!Allows(rights, kRightCreate)) return -kRefusedRight;
  RequireName(name);
  Transaction transaction(db);
  const int folderId = InsertUserFolder(db, userId, userKey, parentId, name);
  // Commit is reached only after the folder and every view row were written; a throw skips it.
  transaction.Commit();
  return folderId;
}

int InsertUserFolder(Database& db, int userId, const std::string& userKey, int parentId,
                     const std::string& name) {
  RequireFolder(db, parentId);
  // folderper goes through ParseLeadingInt, so only a value whose leading number is 1 limits the
  // views to the author. Any other value gives every user a view row.
  const bool authorOnly = ParseLeadingInt(ReadParam(db, "folderper", userKey)) == 1;
  return InsertFolder(db, userKey, parentId, name, 0, 0,
                      authorOnly ? std::vector<int>{userId} : AllUsers(db));
}

int RenameFolder(Database& db, const std::string& userKey, const int* rights, int folderId,
                 const std::string& name) {
  // This refusal returns kRefusedRight itself, not negated. The update reports the rows it
  // changed, so 0 means no folder has that id.
  if (!Allows(rights, kRightEdit)) return kRefusedRight;
  RequireName(name);
  if (db.Execute("UPDATE folder SET name = ? WHERE folder_id = ?;",
                 {ValueKeys(userKey).Text().Encrypt(name), folderId}) == 0)
    throw BrowseError(MissingFolderText(folderId));
  return 1;
}

int MoveFolder(Database& db, const int* rights, int folderId, int newParentId) {
  if (!Allows(rights, kRightEdit)) return kRefusedRight;
  Transaction transaction(db);
  RequireFolder(db, folderId);
  RequireFolder(db, newParentId);
  // The checks run in this order: both folders must exist, then the root rule, then no_move, then
  // the rule against moving below itself. FolderSubtree includes the folder itself, so the last
  // test also refuses a move under the folder itself.
  if (folderId == kRootFolderId) throw RuleRefusal("The root folder cannot be moved.");
  if (db.ScalarInt("SELECT no_move FROM folder WHERE folder_id = ?;", {folderId}) != 0)
    throw RuleRefusal("This folder cannot be moved.");
  if (Contains(FolderSubtree(db, folderId), newParentId))
    throw RuleRefusal("A folder cannot be moved into itself or into a folder below it.");
  // MAX leaves the folder out, so a move under its own parent puts it last. Example: siblings at
  // 0, 1 and 2 with the folder at 0 give it sorte 3. Under a parent with no other children it gets
  // 0.
  const int sorte =
      db.ScalarInt("SELECT COALESCE(MAX(sorte), -1) + 1 FROM folder WHERE parent_id = ? AND folder_id <> ?;",
                   {newParentId, folderId});
  db.Execute("UPDATE folder SET parent_id = ?, sorte = ? WHERE folder_id = ?;",
             {newParentId, sorte, folderId});
  transaction.Commit();
  return 1;
}

int DeleteFolder(Database& db, int userId, const std::string& userKey, const int* rights, int folderId) {
  if (!Allows(rights, kRightDelete)) return kRefusedRight;
  Transaction transaction(db);
  RequireFolder(db, folderId);
  // The subtree is taken once and reused for the root refusal, the recycle bin refusal and the
  // objects handled below.
  const std::vector<int> subtree = FolderSubtree(db, folderId);
  if (Contains(subtree, kRootFolderId)) throw RuleRefusal("The root folder cannot be deleted.");
  const int bin = FindRecycleBin(db);
  // A recycle-bin-type folder anywhere in the subtree refuses the whole delete, with one message
  // for the folder itself and another for a folder below it.
  for (int id : subtree) {
    if (db.ScalarInt("SELECT count(*) FROM folder WHERE folder_id = ? AND type = ?;",
                     {id, kFolderTypeRecycleBin}) != 0) {
      throw RuleRefusal(id == folderId ? "The recycle bin cannot be deleted."
                                       : "The folder holds the recycle bin, which cannot be deleted.");
    }
  }
  // Objects go to the bin only when the bin is on and the folder is not in the bin's subtree, so a
  // folder inside the bin has its objects deleted for good. When no bin exists yet, RecycleBin
  // makes one under the root.
  const bool toBin = RecycleBinIsOn(db, userKey) && (bin == 0 || !Contains(FolderSubtree(db, bin), folderId));
  const int target = toBin ? RecycleBin(db, userKey) : 0;
  for (int id : subtree) {
    // Object ids are collected before any of them moves, so no object row changes while the query
    // that lists them is still open.
    std::vector<int> objects;
    for (Query q = db.ExecQuery("SELECT object_id FROM object WHERE folder_id = ? ORDER BY object_id;", {id});
         !q.Eof(); q.NextRow()) {
      objects.push_back(q.GetInt(0));
    }
    for (int objectId : objects) {
      if (toBin)
        MoveObjectRow(db, userId, userKey, objectId, id, target);
      else
        RecordObjectDeleted(db, userId, userKey, objectId);
    }
  }
  // The delete_folder trigger takes the folder's view rows, columns and
  // remaining objects (and delete_object everything of theirs).
  for (int id : subtree) db.Execute("DELETE FROM folder WHERE folder_id = ?;", {id});
  transaction.Commit();
  return 1;
}

void SetFolderExpanded(Database& db, int userId, int folderId, bool expanded) {
  db.Execute("UPDATE folder_param SET expand = ? WHERE folder_id = ? AND user_id = ?;",
             {expanded ? 1 : 0, folderId, userId});
}

// MIN returns one row even with no match, and its value is then NULL, which GetInt reads as the
// default 0. With several bin folders, the lowest id wins.
int FindRecycleBin(Database& db) {
  Query q = db.ExecQuery("SELECT MIN(folder_id) FROM folder WHERE type = ?;", {kFolderTypeRecycleBin});
  return q.Eof() ? 0 : q.GetInt(0, 0);
}

int RecycleBin(Database& db, const std::string& userKey) {
  const int bin = FindRecycleBin(db);
  if (bin != 0) return bin;
  // The new bin has no_move set to 1 and a view row for every user, whatever folderper says.
  return InsertFolder(db, userKey, kRootFolderId, kRecycleBinName, kFolderTypeRecycleBin, 1, AllUsers(db));
}

}  // namespace db
}  // namespace keyward
