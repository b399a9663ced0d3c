/*
 * Reads the rows of the web form dialogs from the session database and turns the user's folders
 * into an indented list. The db functions work on a connection the caller has already opened, and
 * they let DbException escape. Each List function opens the session's database and calls one of
 * them. On an exception it reports the error and returns the rows collected up to that point.
 * ListVisibleFolders reads all of the user's visible folders in one query and then orders them
 * depth-first in memory.
 */
#include "core/webforms/webform_lists.h"

#include <set>

#include "core/crypto/encryption.h"
#include "core/db/dates.h"
#include "core/db/keys.h"
#include "core/db/objects.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "core/frame/session.h"
#include "core/webforms/lookup.h"

namespace keyward {
namespace db {

void ReadWebForms(Database& db, const std::string& userKey, std::vector<WebFormRow>& rows) {
  // Objects are selected by field 2 holding the web form marker. Each object's name (field 1) and
  // address (field 100) are then read one object at a time, using keys built from the user key.
  Query q = db.ExecQuery(
      "Select object.object_id, object_data.field_id, object.icon From object Inner Join object_data On "
      "object.object_id = object_data.object_id Where object_data.field_id = 2 and value = ?",
      {WebFormMarker()});
  const ValueKeys keys(userKey);
  for (; !q.Eof(); q.NextRow()) {
    const int objectId = q.GetInt(0);
    rows.push_back({objectId, q.GetInt(2), ReadFieldValue(db, objectId, 1, keys),
                    ReadFieldValue(db, objectId, 100, keys)});
  }
}

void ReadSiteWebForms(Database& db, const std::string& pageAddress, const std::string& userKey,
                      std::vector<SiteWebFormRow>& rows) {
  const ValueKeys keys(userKey);
  for (const auto& entry : FindWebForms(db, pageAddress, userKey)) {
    // Field 5 is a stored date, and StoredDateToLocalText turns it into local text for the row.
    const std::string modified = ReadFieldValue(db, entry.objectId, 5, keys);
    rows.push_back({entry.objectId, entry.name, StoredDateToLocalText(modified, 1)});
  }
}

}  // namespace db

std::vector<WebFormRow> ListWebForms() {
  const Session& session = CurrentSession();
  std::vector<WebFormRow> rows;
  try {
    db::Database db(session.databasePath);
    db::ReadWebForms(db, session.userKey, rows);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function CWebFormsDlg::FillWebFormsList");
  }
  return rows;
}

std::vector<SiteWebFormRow> ListSiteWebForms(const std::string& pageAddress) {
  const Session& session = CurrentSession();
  std::vector<SiteWebFormRow> rows;
  try {
    db::Database db(session.databasePath);
    db::ReadSiteWebForms(db, pageAddress, session.userKey, rows);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in proc. FillWebFormsList");
  }
  return rows;
}

std::vector<FolderEntry> ListVisibleFolders(int userId) {
  struct FolderRow {
    int id;
    int parent;  // 0 when none
    std::string name;
    int iconOpen, iconClose;
  };
  // All rows are gathered before the tree is built, so a child that comes before its parent in the
  // query still finds it. After a query error, the rows already read are still listed.
  std::vector<FolderRow> rows;
  try {
    db::Database db(CurrentSession().databasePath);
    db::Query q = db.ExecQuery(
        "SELECT FOLDER.folder_id, FOLDER.parent_id, FOLDER.name, FOLDER_PARAM.icon_open, "
        "FOLDER_PARAM.icon_close "
        "FROM FOLDER INNER JOIN FOLDER_PARAM ON FOLDER.folder_id = FOLDER_PARAM.folder_id WHERE "
        "FOLDER_PARAM.user_id = ? AND FOLDER.visible = 1 ORDER BY FOLDER.parent_id, FOLDER.sorte",
        {userId});
    const ValueKeys keys(CurrentSession().userKey);
    for (; !q.Eof(); q.NextRow()) {
      rows.push_back(
          {q.GetInt(0), q.GetInt(1), keys.Text().Decrypt(q.GetString(2)), q.GetInt(3), q.GetInt(4)});
    }
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::MessageOnly, e, "");
  }
  // Depth-first from the folders without a parent, children in query order.
  std::vector<FolderEntry> entries;
  std::set<int> added;
  auto add = [&](auto&& self, const FolderRow& folder, int indent) -> void {
    // added stops a folder from being reached twice. For example, a parent cycle 3→4→3 would
    // otherwise recurse without end. With it, each folder appears at most once.
    if (!added.insert(folder.id).second) return;  // a loop in the tree
    entries.push_back({folder.id, folder.name, folder.iconOpen, folder.iconClose, indent});
    // Children are found by scanning every row, so siblings keep the query order (parent, then
    // sorte). Each visited folder costs one full pass over the rows.
    for (const auto& child : rows) {
      if (child.parent == folder.id) self(self, child, indent + 1);
    }
  };
  // Only folders whose parent is 0 start a walk. A folder whose parent is missing or not visible
  // is never listed.
  for (const auto& folder : rows) {
    if (folder.parent == 0) add(add, folder, static_cast<int>(entries.size()) % 4);
  }
  return entries;
}

}  // namespace keyward
