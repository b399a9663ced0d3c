/*
 * Reads and writes the subject, address and comments of one web form object. The db functions work
 * on an open database. LoadWebFormPage and SaveWebFormPage open the session's database, report
 * database errors and return false on failure. Writing updates only the fields whose text differs
 * from what was loaded, logs each change for existing objects and stamps the object as modified
 * once.
 */
#include "core/editor/webform_page_data.h"

#include "core/db/event_log.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/objects.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/session.h"

namespace keyward {
namespace db {

void ReadWebFormPage(Database& db, int objectId, const std::string& userKey, WebFormPageValues& values) {
  // The user key is passed on to the reading of each row.
  const auto rows = ReadNamedFieldValues(
      db,
      "Select field.name, object_data.object_id, object_data.value, field.is_encrypted, field.field_id From "
      "field "
      "Inner Join object_data On object_data.field_id = field.field_id Where object_data.object_id = ? AND "
      "field.field_id IN(1,100,7);",
      objectId, userKey);
  for (const auto& row : rows) {
    switch (row.fieldId) {
      case kFieldSubject:
        values.subject = row.value;
        break;
      case kFieldWebFormUrl:
        values.url = row.value;
        break;
      case kFieldComments:
        values.comments = row.value;
        break;
      // Rows of any other id also leave fieldNames untouched.
      default:
        continue;
    }
    values.fieldNames[row.fieldId] = row.name;
  }
}

bool WriteWebFormPage(Database& db, int objectId, bool isNew, const WebFormPageValues& loaded,
                      const WebFormPageValues& edited, int userId, const std::string& userKey) {
  // The entries refer to the strings in loaded and edited; their order sets the order of the
  // updates and log entries.
  const struct {
    int fieldId;
    const std::string& value;
    const std::string& loaded;
  } fields[] = {{1, edited.subject, loaded.subject},
                {7, edited.comments, loaded.comments},
                {100, edited.url, loaded.url}};
  const ValueKeys keys(userKey);
  bool changed = false;
  for (const auto& field : fields) {
    // An unchanged field gets no update and no log entry.
    if (field.value == field.loaded) continue;
    db.Execute("UPDATE object_data SET value =  ? WHERE    field_id = ? and   object_id = ?;",
               {keys.Value(field.fieldId, ReadFieldEncrypted(db, field.fieldId)).Encrypt(field.value),
                field.fieldId, objectId});
    // A new object gets no change log entries.
    if (!isNew) {
      WriteLogEvent(db, kLogDataChanged, userId, edited.subject, objectId, field.loaded, field.value,
                    field.fieldId);
    }
    changed = true;
  }
  if (changed) StampModified(db, objectId, userId, userKey);
  return changed;
}

}  // namespace db

bool LoadWebFormPage(int objectId, WebFormPageValues& values) {
  const Session& session = CurrentSession();
  // With no database path, nothing is read and the values stay as they were, yet the result is
  // true.
  if (session.databasePath.empty()) return true;
  try {
    db::Database db(session.databasePath);
    db::ReadWebFormPage(db, objectId, session.userKey, values);
    return true;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, "CTemplateWebFormPgGeneral::SetControlsTextAndLoadObject");
    return false;
  }
}

bool SaveWebFormPage(int objectId, bool isNew, const WebFormPageValues& loaded,
                     const WebFormPageValues& edited) {
  const Session& session = CurrentSession();
  try {
    db::Database db(session.databasePath);
    db::Transaction transaction(db);
    const bool changed =
        db::WriteWebFormPage(db, objectId, isNew, loaded, edited, session.userId, session.userKey);
    // An exception from any update skips Commit and leads to the catch below.
    transaction.Commit();
    return changed;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function CTemplateWebFormPgGeneral::SaveObject");
    // False, so the page does not set its changed flag.
    return false;
  }
}

}  // namespace keyward
