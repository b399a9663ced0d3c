/*
 * Reads and writes objects, their field values in object_data, and their custom fields. Functions
 * in namespace db work on an open connection and choose each value's key through ValueKeys. Apart
 * from ReadObjectSequence, which returns -2, they let DbException through. Functions outside db
 * open a connection from the session or a path, catch DbException and report it, returning a
 * fallback where they return a value. CreateNewObject runs InsertObject inside a transaction.
 * DeleteNewObject takes the sequence that ReadObjectSequence read beforehand, removes a just-made
 * object and winds the object id sequence back.
 */
#include "core/db/objects.h"

#include <vector>

#include "core/db/dates.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/session.h"

namespace keyward {
namespace db {

// The caller's sql must put the field name in column 0, the value in 2, is_encrypted in 3 and the
// field id in 4; column 1 is not read.
std::vector<NamedFieldValue> ReadNamedFieldValues(Database& db, const std::string& sql, int objectId,
                                                  const std::string& userKey) {
  const ValueKeys keys(userKey);
  std::vector<NamedFieldValue> rows;
  for (Query q = db.ExecQuery(sql, {objectId}); !q.Eof(); q.NextRow()) {
    rows.push_back({q.GetInt(4), keys.data().Decrypt(q.GetString(0)),
                    keys.Value(q.GetInt(4), q.GetInt(3)).Decrypt(q.GetString(2))});
  }
  return rows;
}

std::string ReadFieldValue(Database& db, int objectId, int fieldId, const ValueKeys& keys) {
  // An object id of -1 gives an empty string without a query, as does an object that lacks the
  // field.
  if (objectId == -1) return {};
  Query q = db.ExecQuery(
      "SELECT * FROM object_data, field WHERE object_id = ? and object_data.field_id = field.field_id and "
      "object_data.field_id = ?;",
      {objectId, fieldId});
  if (q.Eof()) return {};
  // Columns are taken by name from the SELECT * across both tables.
  return keys.Value(fieldId, q.GetInt("is_encrypted")).Decrypt(q.GetString("value"));
}

std::string ReadFieldValue(Database& db, int objectId, int fieldId, const std::string& userKey) {
  if (objectId == -1) return {};
  return ReadFieldValue(db, objectId, fieldId, ValueKeys(userKey));
}

int ReadFieldEncrypted(Database& db, int fieldId) {
  Query q = db.ExecQuery("SELECT  is_encrypted  FROM field WHERE field_id = ?;", {fieldId});
  // A field that does not exist reads as flag 0.
  return q.Eof() ? 0 : q.GetInt(0);
}

void WriteFieldValue(Database& db, const std::string& value, int objectId, int fieldId,
                     const std::string& userKey) {
  WriteFieldValue(db, value, objectId, fieldId, ValueKeys(userKey));
}

void WriteFieldValue(Database& db, const std::string& value, int objectId, int fieldId,
                     const ValueKeys& keys) {
  std::string stored;
  // An empty value is stored as empty text, unencrypted, and the flag lookup is skipped. Only an
  // existing object_data row is updated; without one, nothing is written.
  if (!value.empty()) stored = keys.Value(fieldId, ReadFieldEncrypted(db, fieldId)).Encrypt(value);
  db.Execute("UPDATE object_data SET value =  ? WHERE    field_id = ? and   object_id = ?;",
             {stored, fieldId, objectId});
}

int WriteCustomField(Database& db, int objectId, const std::string& value, const std::string& fieldName,
                     const std::string& fieldType, int isWeb, int isPopupMenu, const std::string& userKey) {
  return WriteCustomField(db, objectId, value, fieldName, fieldType, isWeb, isPopupMenu, ValueKeys(userKey));
}

int WriteCustomField(Database& db, int objectId, const std::string& value, const std::string& fieldName,
                     const std::string& fieldType, int isWeb, int isPopupMenu, const ValueKeys& keys) {
  const std::string name = keys.data().Encrypt(fieldName);
  {
    // Looks for a custom field of this name and type already attached to the object. The match
    // compares stored text, so it finds the field only when encrypting the same name gives the
    // same text.
    Query q = db.ExecQuery(
        "SELECT FIELD.field_id FROM FIELD, OBJECT_DATA ON FIELD.field_id = OBJECT_DATA.field_id WHERE "
        "FIELD.field_id = OBJECT_DATA.field_id AND FIELD.name =? AND FIELD.is_custom=1 AND FIELD.type =? "
        "AND OBJECT_DATA.object_id=?;",
        {name, fieldType, objectId});
    if (!q.Eof()) {
      const int fieldId = q.GetInt(0);
      // The read statement is closed before the update runs on the same connection.
      q.Finalize();
      // Custom values always go under the user key, whatever the field's is_encrypted flag.
      db.Execute("UPDATE object_data SET value =? WHERE object_id =? AND field_id = ?",
                 {keys.user().Encrypt(value), objectId, fieldId});
      return fieldId;
    }
  }
  const std::string findField =
      "SELECT field_id FROM FIELD WHERE name=? AND is_custom=1 AND type=? AND is_web=?;";
  int fieldId = -1;
  {
    // Otherwise a field with the same name, type and is_web is shared across objects. isPopupMenu
    // is not part of the match, so a reused field keeps its own setting.
    Query q = db.ExecQuery(findField, {name, fieldType, isWeb});
    if (!q.Eof()) fieldId = q.GetInt(0);
  }
  if (fieldId == -1) {
    db.Execute("INSERT INTO field (name, type, is_custom,is_web,is_popupmenu)  VALUES ( ?,? , 1,?,?) ;",
               {name, fieldType, isWeb, isPopupMenu});
    // The new field's id is found by running the same lookup again.
    Query q = db.ExecQuery(findField, {name, fieldType, isWeb});
    if (!q.Eof()) fieldId = q.GetInt(0);
  }
  db.Execute("INSERT INTO object_data (field_id, object_id, value) VALUES ( ?,? ,? );",
             {fieldId, objectId, keys.user().Encrypt(value)});
  return fieldId;
}

void StampModified(Database& db, int objectId, int userId, const std::string& userKey) {
  StampModified(db, objectId, userId, ValueKeys(userKey));
}

void StampModified(Database& db, int objectId, int userId, const ValueKeys& keys) {
  const std::string update = "UPDATE object_data SET value =  ? WHERE    field_id = ? and   object_id = ?;";
  // Field 6 takes the user id and field 5 the current date, both under the user key.
  db.Execute(update, {keys.user().EncryptInt(userId), 6, objectId});
  db.Execute(update, {keys.user().Encrypt(FormatStoredDate()), 5, objectId});
}

int InsertObject(Database& db, int templateId, int folderId, int userId, const std::string& userKey) {
  return InsertObject(db, templateId, folderId, userId, ValueKeys(userKey));
}

int InsertObject(Database& db, int templateId, int folderId, int userId, const ValueKeys& keys) {
  // 25 is kept as the icon when the template has no row.
  int icon = 25;
  {
    Query q = db.ExecQuery("SELECT icon FROM template WHERE    template_id = ?;", {templateId});
    if (!q.Eof()) icon = q.GetInt(0);
  }
  db.Execute("INSERT INTO object (folder_id,icon,color,custom_1) VALUES ( ?,?,16777215,0);",
             {folderId, icon});
  // The new object's id is the connection's last inserted row id, read right after the insert.
  const int objectId = static_cast<int>(db.LastRowId());

  std::vector<int> fields;
  {
    Query q = db.ExecQuery(
        "SELECT FIELD.* FROM FIELD INNER JOIN TEMPLATE_FIELDS ON FIELD.field_id = TEMPLATE_FIELDS.field_id "
        "WHERE (((TEMPLATE_FIELDS.template_id)=?));",
        {templateId});
    // All field ids are collected and the query closed before the object_data inserts run.
    for (; !q.Eof(); q.NextRow()) fields.push_back(q.GetInt("field_id"));
  }
  for (int fieldId : fields) {
    db.Execute("INSERT INTO object_data (field_id, object_id) VALUES ( ?,? );", {fieldId, objectId});
  }

  const std::string update = "UPDATE object_data SET value =  ? WHERE    field_id = ? and   object_id = ?;";
  db.Execute(update, {keys.user().EncryptInt(userId), 4, objectId});
  db.Execute(update, {keys.user().Encrypt(FormatStoredDate()), 3, objectId});
  // Author (4) and creation date (3) go under the user key. The template marker stays under the
  // data key even under a database key, because field 2 is among those read before log-on.
  db.Execute(update, {keys.Value(kFieldTemplateMarker, 0).EncryptStableInt(templateId), kFieldTemplateMarker,
                      objectId});
  return objectId;
}

}  // namespace db

std::string GetObjectFieldValue(int objectId, int fieldId, const std::string& dbPath,
                                const std::string& userKey) {
  if (objectId == -1) return {};
  try {
    db::Database db(PathOrCurrent(dbPath));
    return db::ReadFieldValue(db, objectId, fieldId, userKey);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function GetObjectFieldValue");
    return {};
  }
}

void SetObjectFieldValue(const std::string& value, int objectId, int fieldId) {
  try {
    // Uses the session's path as given, without PathOrCurrent.
    db::Database db(CurrentSession().databasePath);
    db::WriteFieldValue(db, value, objectId, fieldId, CurrentSession().userKey);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function SetObjectFieldValue");
  }
}

int IsFieldEncrypted(int fieldId, db::Database& db) {
  try {
    return db::ReadFieldEncrypted(db, fieldId);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function IsFieldEncrypted");
    // On error 1 is returned, the flag that selects the user key.
    return 1;
  }
}

int IsFieldEncrypted(int fieldId) {
  try {
    db::Database db(CurrentSession().databasePath);
    return db::ReadFieldEncrypted(db, fieldId);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function IsFieldEncrypted");
    return 1;
  }
}

int GetObjectParamInt(int objectId, const std::string& column, db::Database& db) {
  if (objectId == -1) return -1;
  try {
    db::Query q = db.ExecQuery(
        "SELECT folder_id, icon, color, is_default, favourite, custom_1, custom_2, custom_3, custom_4, "
        "custom_5, is_visible, is_expdmsg FROM object WHERE  object_id = ?;",
        {objectId});
    // column must be one of the selected names; -1 comes back for object -1 or a missing object.
    return q.Eof() ? -1 : q.GetInt(column.c_str());
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function GetObjectParamInt");
    return -1;
  }
}

int InsertCustomField(int objectId, const std::string& value, const std::string& fieldName,
                      const std::string& fieldType, int isWeb, int isPopupMenu) {
  try {
    db::Database db(CurrentSession().databasePath);
    return db::WriteCustomField(db, objectId, value, fieldName, fieldType, isWeb, isPopupMenu,
                                CurrentSession().userKey);
  } catch (const db::DbException& e) {
    // A constraint failure is not reported but still gives -1.
    if (e.code() != SQLITE_CONSTRAINT)
      ReportDbError(ReportForm::DatabaseError, e, " in proc. InsertCustomField");
    return -1;
  }
}

int CreateNewObject(int templateId, int folderId) {
  try {
    const Session& session = CurrentSession();
    db::Database db(session.databasePath);
    // Commit is reached only after InsertObject has made every row; an exception skips it.
    db::Transaction transaction(db);
    const int objectId = db::InsertObject(db, templateId, folderId, session.userId, session.userKey);
    transaction.Commit();
    return objectId;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, "CreateNewObject");
    return -1;
  }
}

int DeleteObject(int objectId) {
  try {
    db::Database db(CurrentSession().databasePath);
    db.Execute("DELETE FROM object WHERE object_id = ?;", {objectId});
    return 1;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function DeleteObject");
    return 0;
  }
}

int64_t db::ReadObjectSequence(const std::string& dbPath) {
  try {
    Database db(PathOrCurrent(dbPath));
    Query q = db.ExecQuery("SELECT seq FROM sqlite_sequence WHERE name = 'object'");
    // -1 means sqlite_sequence has no row for object; -2 means the read failed, and neither is
    // reported.
    return q.Eof() ? -1 : q.GetInt64(0);
  } catch (const DbException&) {
    return -2;
  }
}

int DeleteNewObject(int objectId, int64_t sequenceBefore) {
  try {
    db::Database db(CurrentSession().databasePath);
    db::Transaction transaction(db);
    db.Execute("DELETE FROM object WHERE object_id = ?;", {objectId});
    // Example: the sequence was 41 before and the new object is 42; the update sets it back to 41,
    // so the next object gets 42 again. The seq = objectId condition leaves the sequence alone
    // once a later object has raised it, and a -2 skips both branches.
    if (sequenceBefore == -1) {
      // When there was no row before the object was made, the row its insert created is removed.
      db.Execute("DELETE FROM sqlite_sequence WHERE name = 'object' AND seq = ?", {objectId});
    } else if (sequenceBefore >= 0) {
      db.Execute("UPDATE sqlite_sequence SET seq = ? WHERE name = 'object' AND seq = ?",
                 {sequenceBefore, objectId});
    }
    transaction.Commit();
    return 1;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function DeleteObject");
    return 0;
  }
}

int IsBookmark(int objectId, db::Database& db) {
  try {
    db::Query q = db.ExecQuery("SELECT action FROM bookmarks WHERE  user_id = ? and object_id = ?;",
                               {CurrentSession().userId, objectId});
    // The action stored for the session's user; -1 when there is no bookmark or on error.
    return q.Eof() ? -1 : q.GetInt(0);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorN, e, " in function  IsBookmark");
    return -1;
  }
}

}  // namespace keyward
