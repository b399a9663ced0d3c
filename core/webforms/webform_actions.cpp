/*
 * Opens or deletes a web form object for both web form dialogs, working on the current session's
 * database path, user key, user id and rights. Opening runs the object editor and, only after OK,
 * writes an open or edit event naming the object. Deleting checks the delete right, asks the user,
 * may write a delete event, then removes the object row. Each returns true only when the action
 * went through.
 */
#include "core/webforms/webform_actions.h"

#include "core/db/event_log.h"
#include "core/db/field_ids.h"
#include "core/db/objects.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/editor/template_dlg.h"
#include "core/frame/constants.h"
#include "core/frame/session.h"
#include "core/logon/rights.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"
#include "platform/msgbox.h"

namespace keyward {

bool OpenWebFormObject(int objectId) {
  const EditorOutcome outcome = RunObjectEditor(7, objectId, 0, 0);
  // Any editor result other than 1 (OK) writes no event and returns false.
  if (outcome.result != 1) return false;
  const Session& session = CurrentSession();
  // The subject is read after the editor closes, so a renamed object is logged under its new name.
  const std::string name =
      GetObjectFieldValue(objectId, kFieldSubject, session.databasePath, session.userKey);
  WriteLogFileEvent(session.databasePath, outcome.changed ? kLogEditObject : kLogOpenObject, session.userId,
                    name, objectId, "", "", -1);
  return true;
}

bool DeleteWebFormObject(int objectId, const std::string& name, bool recordEvent,
                         const std::string& errorSuffix) {
  const Session& session = CurrentSession();
  // A zero in the session's rights array at kRightDelete means the user may not delete.
  if (session.rights[kRightDelete] == 0) {
    // The list stays open: a notice, not a failure.
    ShowWarning(LoadString(kMsgNoPrivileges));
    return false;
  }
  // Only Yes goes on; No, or closing the box, returns false before the database is opened.
  if (platform::MessageBox(LoadStringWith(kStrDeleteObjectQuestion, name), kProductName,
                           platform::MB_YESNO | platform::MB_ICONWARNING) != platform::IDYES) {
    return false;
  }
  try {
    db::Database db(session.databasePath);
    if (recordEvent) {
      // The logged name is read from field 1 of the stored object, not taken from the name
      // argument, and it is read before the delete so the row still exists.
      const std::string storedName = db::ReadFieldValue(db, objectId, 1, session.userKey);
      WriteLogFileEvent(session.databasePath, kLogDeleteObject, session.userId, storedName, objectId, "", "",
                        -1);
    }
    db.Execute("DELETE FROM object WHERE  object_id = ?;", {objectId});
    return true;
  } catch (const db::DbException& e) {
    // Failures while opening the database, reading the name or deleting all end here: reported
    // with the caller's suffix, and the result is false.
    ReportDbError(ReportForm::ErrorNumero, e, errorSuffix);
    return false;
  }
}

}  // namespace keyward
