/*
 * Moves objects between folders, duplicates them and deletes them, recording an event for each
 * object changed. MoveObjectRow and RecordObjectDeleted are the shared single-object steps, and
 * folder deletion calls them inside its own transaction. Each public call checks the right and
 * opens a Transaction. It then validates every object through ObjectFolders before writing and
 * commits at the end, so a throw leaves nothing committed.
 */
#include "core/browse/object_moves.h"

#include <algorithm>
#include <unordered_set>

#include "core/browse/browse_rules.h"
#include "core/browse/folder_tree.h"
#include "core/crypto/encryption.h"
#include "core/db/dates.h"
#include "core/db/event_log.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/objects.h"
#include "core/db/params.h"
#include "core/db/sqlite.h"
#include "core/logon/rights.h"

namespace keyward {

// Any value whose leading number is 1 turns the bin on; every other number leaves it off.
bool RecycleBinIsOn(db::Database& db, const std::string& userKey) {
  return ParseLeadingInt(db::ReadParam(db, "recyclebin", userKey)) == 1;
}

namespace db {
namespace {

// A folder that no longer exists gives an empty name, and the moved event is still written.
std::string FolderName(Database& db, int folderId, const std::string& userKey) {
  Query q = db.ExecQuery("SELECT name FROM folder WHERE folder_id = ?;", {folderId});
  return q.Eof() ? std::string() : ValueKeys(userKey).Text().Decrypt(q.GetString(0));
}

// Whether the folder is one the user sees (as the folder tree lists them).
bool UserSeesFolder(Database& db, int userId, int folderId) {
  return db.ScalarInt(
             "SELECT count(*) FROM folder INNER JOIN folder_param ON folder_param.folder_id = "
             "folder.folder_id WHERE folder.folder_id = ? AND folder.visible = 1 AND "
             "folder_param.user_id = ?;",
             {folderId, userId}) > 0;
}

// The folder of each object, in the order given, each object once; throws
// BrowseError for one that is missing or, given a user (above 0), in a
// folder that user does not see.
std::vector<std::pair<int, int>> ObjectFolders(Database& db, int userId, const std::vector<int>& objectIds) {
  std::vector<std::pair<int, int>> found;
  std::unordered_set<int> seen;
  for (int objectId : objectIds) {
    if (!seen.insert(objectId).second) continue;
    Query q = db.ExecQuery("SELECT folder_id FROM object WHERE object_id = ?;", {objectId});
    if (q.Eof() || (userId > 0 && !UserSeesFolder(db, userId, q.GetInt(0))))
      throw BrowseError("There is no object " + std::to_string(objectId) + ".");
    found.emplace_back(objectId, q.GetInt(0));
  }
  return found;
}

}  // namespace

void MoveObjectRow(Database& db, int userId, const std::string& userKey, int objectId, int fromFolderId,
                   int toFolderId) {
  // The folder is changed first and the modified stamp second. The event then reads the subject
  // and both folder names.
  db.Execute("UPDATE object SET folder_id = ? WHERE object_id = ?;", {toFolderId, objectId});
  StampModified(db, objectId, userId, userKey);
  WriteNamedLogEvent(db, kLogDataChanged, kObjectMovedEvent, userId,
                     ReadFieldValue(db, objectId, kFieldSubject, userKey), objectId,
                     FolderName(db, fromFolderId, userKey), FolderName(db, toFolderId, userKey), -1);
}

void RecordObjectDeleted(Database& db, int userId, const std::string& userKey, int objectId) {
  // Writes only the event. The caller deletes the row afterwards, because the subject must be read
  // while its value row still exists.
  WriteLogEvent(db, kLogDeleteObject, userId, ReadFieldValue(db, objectId, kFieldSubject, userKey), objectId,
                "", "", -1);
}

int MoveObjects(Database& db, int userId, const std::string& userKey, const int* rights,
                const std::vector<int>& objectIds, int folderId) {
  if (!Allows(rights, kRightEdit)) return kRefusedRight;
  Transaction transaction(db);
  if (!UserSeesFolder(db, userId, folderId))
    throw BrowseError("There is no folder " + std::to_string(folderId) + ".");
  for (const auto& [objectId, fromFolderId] : ObjectFolders(db, userId, objectIds)) {
    // An object already in the target folder gets no stamp and no event.
    if (fromFolderId != folderId) MoveObjectRow(db, userId, userKey, objectId, fromFolderId, folderId);
  }
  transaction.Commit();
  return 1;
}

int DuplicateObject(Database& db, int userId, const std::string& userKey, const int* rights, int objectId) {
  if (!Allows(rights, kRightCreate)) return -kRefusedRight;
  Transaction transaction(db);
  // Called only to check that the object exists and that the user can see it. The copy's folder
  // comes from the object row itself.
  ObjectFolders(db, userId, {objectId});
  db.Execute(
      "INSERT INTO object (folder_id, icon, color, is_default, favourite, custom_1, custom_2, custom_3, "
      "custom_4, custom_5, is_visible, is_expdmsg) SELECT folder_id, icon, color, is_default, favourite, "
      "custom_1, custom_2, custom_3, custom_4, custom_5, is_visible, is_expdmsg FROM object WHERE object_id "
      "= ?;",
      {objectId});
  // LastRowId is read before the further inserts, which would replace it.
  const int copyId = static_cast<int>(db.LastRowId());
  // No key depends on the object: the stored forms serve the copy as they are.
  db.Execute(
      "INSERT INTO object_data (field_id, object_id, value, web_id, web_type, is_ignore, custom_1, custom_2, "
      "custom_3, custom_4, custom_5, is_history, showpassword) SELECT field_id, ?, value, web_id, web_type, "
      "is_ignore, custom_1, custom_2, custom_3, custom_4, custom_5, is_history, showpassword FROM "
      "object_data "
      "WHERE object_id = ?;",
      {copyId, objectId});
  db.Execute(
      "INSERT INTO files (object_id, name, path, value, custom_1, custom_2, custom_3, custom_4, custom_5) "
      "SELECT ?, name, path, value, custom_1, custom_2, custom_3, custom_4, custom_5 FROM files WHERE "
      "object_id = ? ORDER BY file_id;",
      {copyId, objectId});
  db.Execute(
      "INSERT INTO webform_param (user_id, object_id, action, custom_1, custom_2, custom_3, custom_4, "
      "custom_5) SELECT user_id, ?, action, custom_1, custom_2, custom_3, custom_4, custom_5 FROM "
      "webform_param WHERE object_id = ?;",
      {copyId, objectId});
  // The subject is read from the original and written to the copy with the suffix, so "Mail"
  // becomes "Mail (copy)". The same name goes into the new-object event.
  const ValueKeys keys(userKey);
  const std::string name = ReadFieldValue(db, objectId, kFieldSubject, keys) + kCopyNameSuffix;
  WriteFieldValue(db, name, copyId, kFieldSubject, keys);
  const std::string update = "UPDATE object_data SET value = ? WHERE field_id = ? AND object_id = ?;";
  // Author and created are rewritten in the copy's copied rows with the user key's cipher. The
  // copy therefore names the duplicating user and the current time, not the original's.
  db.Execute(update, {keys.user().EncryptInt(userId), kFieldAuthor, copyId});
  db.Execute(update, {keys.user().Encrypt(FormatStoredDate()), kFieldCreated, copyId});
  StampModified(db, copyId, userId, keys);
  WriteLogEvent(db, kLogNewObject, userId, name, copyId, "", "", -1);
  transaction.Commit();
  return copyId;
}

int DeleteObjects(Database& db, int userId, const std::string& userKey, const int* rights,
                  const std::vector<int>& objectIds) {
  if (!Allows(rights, kRightDelete)) return kRefusedRight;
  Transaction transaction(db);
  const bool useBin = RecycleBinIsOn(db, userKey);
  int bin = FindRecycleBin(db);
  std::vector<int> inBin = bin != 0 ? FolderSubtree(db, bin) : std::vector<int>();
  // User 0 skips the sight check, so deletion only needs each object to exist.
  for (const auto& [objectId, folderId] : ObjectFolders(db, 0, objectIds)) {
    if (useBin && std::find(inBin.begin(), inBin.end(), folderId) == inBin.end()) {
      // The bin is made for the first object that needs it. A new bin has no subfolders, so its
      // subtree is the bin alone.
      if (bin == 0) {
        bin = RecycleBin(db, userKey);
        inBin = {bin};
      }
      MoveObjectRow(db, userId, userKey, objectId, folderId, bin);
    } else {
      // An object already inside the bin's subtree is deleted for good after its event, as is
      // every object when the bin is off.
      RecordObjectDeleted(db, userId, userKey, objectId);
      db.Execute("DELETE FROM object WHERE object_id = ?;", {objectId});
    }
  }
  transaction.Commit();
  return 1;
}

}  // namespace db
}  // namespace keyward
