#pragma once
// Objects moved between folders, duplicated and deleted from the desktop
// window, with the events the library records for them. Each call runs in
// one transaction of its own.
#include <string>
#include <vector>

#include "core/db/sqlite_fwd.h"

namespace keyward {

// The event of an object moved to another folder: information the object's
// name, old and new value the folders' names. It is recorded when the
// "Data changed" switch is on.
inline constexpr char kObjectMovedEvent[] = "Object moved";

// Whether the database parameter "recyclebin" reads 1.
bool RecycleBinIsOn(db::Database& db, const std::string& userKey);

namespace db {

// Moves the objects into the folder: each not there yet gets its modified
// stamp and one event. 1, or kRefusedRight without the edit right; throws
// BrowseError for a folder or object missing or out of the user's sight (a
// folder the user sees is visible with a view row for the user; nothing
// moved).
int MoveObjects(Database& db, int userId, const std::string& userKey, const int* rights,
                const std::vector<int>& objectIds, int folderId);

// A copy of the object in its folder: every value row (custom fields
// among them), the attached files and the users' web form settings copied
// as they are stored, the name with kCopyNameSuffix appended, creation and
// change by the user now, one new-object event. The copy's id, or
// -kRefusedRight without the create right; throws BrowseError for an object
// missing or in a folder the user does not see (nothing made).
inline constexpr char kCopyNameSuffix[] = " (copy)";
int DuplicateObject(Database& db, int userId, const std::string& userKey, const int* rights, int objectId);

// Deletes the objects with one event each (the database's triggers remove
// their values, files and bookmarks), or, when "recyclebin" is 1, moves
// those outside the recycle bin into it. 1, or kRefusedRight without the
// delete right; throws BrowseError for a missing object (nothing deleted).
int DeleteObjects(Database& db, int userId, const std::string& userKey, const int* rights,
                  const std::vector<int>& objectIds);

// The parts of the two above that folder deletion shares, inside the
// caller's transaction: one object moved (stamp and event), and the event
// of an object about to be deleted.
void MoveObjectRow(Database& db, int userId, const std::string& userKey, int objectId, int fromFolderId,
                   int toFolderId);
void RecordObjectDeleted(Database& db, int userId, const std::string& userKey, int objectId);

}  // namespace db
}  // namespace keyward
