/*
 * Reads and writes custom field definitions and their per-object values. The db functions run SQL
 * on an open Database: names are encrypted with the data key and values with the user key, both
 * taken from ValueKeys. The outer functions open the database named by the session, call one db
 * function, report database errors, and map results to CustomFieldSave. A refused one-time code
 * secret or refused unhiding becomes a warning instead of a reported error. AddCustomField commits
 * its transaction only when the write returns a field id.
 */
#include "core/editor/custom_fields_data.h"

#include "core/db/keys.h"
#include "core/db/object_fields.h"
#include "core/db/params.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/constants.h"
#include "core/frame/session.h"
#include "core/totp/one_time_code.h"
#include "platform/msgbox.h"

namespace keyward {
namespace {

// The name parameter must be the encrypted name, which is how FIELD stores it.
constexpr char kSelectType[] = "SELECT type FROM field WHERE   name = ? AND   is_custom = 1";

// Throws OtpError, saying why, when the value is no usable one-time code
// secret.
void CheckOtpSecret(const std::string& value) {
  try {
    (void)ParseOtpSecret(value);
  } catch (const OtpError& e) {
    // The parser's reason is kept after a fixed prefix, so the warning says why the secret was
    // refused.
    throw OtpError(std::string("This one-time code secret cannot be used: ") + e.what());
  }
}

}  // namespace

namespace db {

void ReadCustomFields(Database& db, int objectId, const std::string& userKey,
                      std::vector<CustomFieldRow>& rows) {
  // Column 2, the name, is decrypted with the data key; column 1, the value, with the user key.
  // Rows are appended in field id order.
  const ValueKeys keys(userKey);
  for (Query q = db.ExecQuery(
           "SELECT OBJECT_DATA.field_id, OBJECT_DATA.value, FIELD.name, FIELD.type FROM FIELD, OBJECT_DATA "
           "WHERE FIELD.field_id = OBJECT_DATA.field_id AND OBJECT_DATA.object_id=? AND FIELD.is_custom=1 "
           "ORDER BY OBJECT_DATA.field_id;",
           {objectId});
       !q.Eof(); q.NextRow()) {
    rows.push_back({q.GetInt(0), keys.data().Decrypt(q.GetString(2)), keys.user().Decrypt(q.GetString(1)),
                    q.GetString(3)});
  }
}

void DeleteCustomFieldValue(Database& db, int objectId, int fieldId) {
  // Removes only this object's value. The field definition and other objects' values remain.
  db.Execute("DELETE FROM object_data WHERE  object_id = ? AND field_id = ?;", {objectId, fieldId});
}

bool ReadCustomFieldType(Database& db, const std::string& name, std::string& type) {
  // The name is encrypted with the data key so that it matches the stored form. When no custom
  // field has that name, the result is false and type is left untouched.
  Query q = db.ExecQuery(kSelectType, {DataKeyEncryption().Encrypt(name)});
  if (q.Eof()) return false;
  type = q.GetString(0);
  return true;
}

// Collects custom, non-web fields this object has no value for, decrypted with the data key.
void ReadAvailableFieldNames(Database& db, int objectId, std::vector<std::string>& names) {
  const CEncryption data = DataKeyEncryption();
  for (Query q = db.ExecQuery(
           "SELECT field_id, name FROM FIELD WHERE (field_id NOT IN(SELECT field_id FROM object_data WHERE "
           "object_id = ?)) AND is_custom=1 AND is_web=0;",
           {objectId});
       !q.Eof(); q.NextRow()) {
    names.push_back(data.Decrypt(q.GetString(1)));
  }
}

bool ReadObjectCustomField(Database& db, int objectId, int fieldId, const std::string& userKey,
                           CustomFieldRow& row) {
  Query q = db.ExecQuery(
      "SELECT name, value, type, is_web FROM FIELD, OBJECT_DATA WHERE FIELD.field_id = OBJECT_DATA.field_id "
      "AND "
      "OBJECT_DATA.object_id=? AND OBJECT_DATA.field_id=?;",
      {objectId, fieldId});
  // No matching value for this object leaves row untouched and returns false.
  if (q.Eof()) return false;
  const ValueKeys keys(userKey);
  // is_web becomes a bool in the row, which the dialog uses to keep web form field types fixed.
  row = {fieldId, keys.data().Decrypt(q.GetString(0)), keys.user().Decrypt(q.GetString(1)), q.GetString(2),
         q.GetInt(3) != 0};
  return true;
}

int WriteNewCustomField(Database& db, int objectId, const std::string& name, const std::string& value,
                        CustomFieldKind kind, const std::string& userKey, std::string& type) {
  const ValueKeys keys(userKey);
  // Names are found by their encrypted form: one key encrypts equal texts
  // alike.
  const std::string storedName = keys.data().Encrypt(name);
  // A name this object already holds returns -1 before anything is written; AddCustomField maps
  // that to NameTaken.
  if (db.ScalarInt("SELECT Count(*) FROM FIELD, OBJECT_DATA ON FIELD.field_id = OBJECT_DATA.field_id WHERE "
                   "FIELD.field_id = OBJECT_DATA.field_id AND FIELD.name =? AND FIELD.is_custom=1  AND "
                   "OBJECT_DATA.object_id=?;",
                   {storedName, objectId}) > 0) {
    return -1;
  }
  // Example: CustomFieldKind::Secret maps to kFieldTypePassword, and Text maps to
  // kFieldTypeString.
  const std::string chosenType = kind == CustomFieldKind::Url           ? kFieldTypeUrl
                                 : kind == CustomFieldKind::OneTimeCode ? kFieldTypeOneTimeCode
                                 : kind == CustomFieldKind::Secret      ? kFieldTypePassword
                                                                        : kFieldTypeString;
  int fieldId = -1;
  std::string storedType;
  {
    // Looks for a definition with this name anywhere in the database, not just on this object.
    Query q = db.ExecQuery("SELECT field_id, type FROM FIELD WHERE name=? AND is_custom=1;", {storedName});
    if (!q.Eof()) {
      fieldId = q.GetInt(0);
      storedType = q.GetString(1);
    }
  }
  // With no definition, a new one is inserted with the chosen type and its id is taken from the
  // last inserted row.
  if (fieldId == -1) {
    db.Execute("INSERT INTO field (name, type, is_custom)  VALUES ( ?,? , 1) ;", {storedName, chosenType});
    fieldId = static_cast<int>(db.LastRowId());
    type = chosenType;
  } else if (storedType == kFieldTypeString || storedType == kFieldTypeUrl) {
    // Texts of other objects would turn into secrets that cannot be used.
    if (chosenType == kFieldTypeOneTimeCode &&
        db.ScalarInt("SELECT count(*) FROM object_data WHERE field_id = ?;", {fieldId}) > 0) {
      throw OtpError("Other items hold text in the field \"" + name +
                     "\": give the one-time code field a name of its own.");
    }
    // The shared definition's type changes for every object holding the field. A text field
    // re-added as a URL turns all its values into URLs.
    db.Execute("UPDATE field  SET type = ? WHERE    field_id = ?;", {chosenType, fieldId});
    type = chosenType;
  } else {
    // A web form input's type ("password", "email", ...) says how every web
    // form that holds the field fills and shows it: it stays.
    type = storedType;
  }
  // The secret is checked once the final type is known and before the value is inserted. A refused
  // secret throws, so no object_data row is written.
  if (type == kFieldTypeOneTimeCode) CheckOtpSecret(value);
  db.Execute("INSERT INTO object_data (field_id, object_id, value) VALUES ( ?,? ,? );",
             {fieldId, objectId, keys.user().Encrypt(value)});
  return fieldId;
}

// Returns the type the field has afterwards. A field id that is missing or not custom returns an
// empty string.
std::string WriteCustomFieldHidden(Database& db, int objectId, int fieldId, bool hidden) {
  std::string type;
  bool web = false;
  {
    Query q = db.ExecQuery("SELECT type, is_web FROM field WHERE field_id = ? AND is_custom = 1;", {fieldId});
    if (q.Eof()) return type;
    type = q.GetString(0);
    web = q.GetInt(1) != 0;
  }
  // A web form input's type says how its forms fill; a one-time code is
  // never shown.
  if (web || type == kFieldTypeOneTimeCode) return type;
  // Only the password type counts as hidden. Asking for the state the field already has writes
  // nothing.
  const bool isHidden = type == kFieldTypePassword;
  if (hidden == isHidden) return type;
  // Unhiding is refused while other objects hold values in the field. Hiding is allowed whatever
  // others hold.
  if (!hidden && db.ScalarInt("SELECT count(*) FROM object_data WHERE field_id = ? AND object_id <> ?;",
                              {fieldId, objectId}) > 0) {
    throw HiddenFieldRefused(
        "Other items hold hidden values in this field: its values stay hidden. Give a value that "
        "may show a field of its own.");
  }
  const std::string newType = hidden ? kFieldTypePassword : kFieldTypeString;
  // The change applies to the whole definition, so every object's value in this field is hidden or
  // shown together.
  db.Execute("UPDATE field SET type = ? WHERE field_id = ?;", {newType, fieldId});
  return newType;
}

void WriteCustomFieldValue(Database& db, int objectId, int fieldId, const std::string& value,
                           const std::string& userKey) {
  {
    Query q = db.ExecQuery("SELECT type FROM field WHERE field_id = ?;", {fieldId});
    // The secret is checked only when the field exists and is a one-time code; a throw happens
    // before the update.
    if (!q.Eof() && q.GetString(0) == kFieldTypeOneTimeCode) CheckOtpSecret(value);
  }
  db.Execute("UPDATE object_data SET value = ? WHERE object_id=? AND field_id = ?;",
             {ValueKeys(userKey).user().Encrypt(value), objectId, fieldId});
}

}  // namespace db

std::vector<CustomFieldRow> ListCustomFields(int objectId) {
  std::vector<CustomFieldRow> rows;
  const Session& session = CurrentSession();
  // Without a database path nothing is opened and the list is empty. After an error, rows read
  // before it stay in the result.
  if (session.databasePath.empty()) return rows;
  try {
    db::Database db(session.databasePath);
    db::ReadCustomFields(db, objectId, session.userKey, rows);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::MessageOnly, e, "");
  }
  return rows;
}

bool RemoveCustomField(int objectId, int fieldId) {
  try {
    db::Database db(CurrentSession().databasePath);
    db::DeleteCustomFieldValue(db, objectId, fieldId);
    // True only when the delete ran without a database error.
    return true;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function CTemplatePgCustom::OnBnClickedPwdTmplp3Btn2");
    return false;
  }
}

FieldTypeLookup LookUpCustomFieldType(const std::string& name, TypeLookupCaller caller) {
  FieldTypeLookup lookup;
  try {
    db::Database db(CurrentSession().databasePath);
    // On a database error, ok stays false and found and type keep their defaults. The caller
    // chooses how the error is reported.
    lookup.found = db::ReadCustomFieldType(db, name, lookup.type);
    lookup.ok = true;
  } catch (const db::DbException& e) {
    if (caller == TypeLookupCaller::Page) {
      ReportDbError(ReportForm::MessageOnly, e, "");
    } else {
      ReportDbError(ReportForm::DatabaseError, e, " in function CCustomFieldDlg::OnCbnSelchangeCfNameTxt.");
    }
  }
  return lookup;
}

std::vector<std::string> ListAvailableFieldNames(int objectId) {
  std::vector<std::string> names;
  try {
    db::Database db(CurrentSession().databasePath);
    db::ReadAvailableFieldNames(db, objectId, names);
  } catch (const db::DbException& e) {
    // Errors are reported, and names read before an error are still returned.
    ReportDbError(ReportForm::DatabaseError, e, " in proc. CCustomFieldDlg::OnInitDialog.");
  }
  return names;
}

bool ReadObjectCustomField(int objectId, int fieldId, CustomFieldRow& row) {
  const Session& session = CurrentSession();
  try {
    db::Database db(session.databasePath);
    // A read error is reported and gives false, the same as a missing row.
    return db::ReadObjectCustomField(db, objectId, fieldId, session.userKey, row);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in proc. CCustomFieldDlg::OnInitDialog.");
    return false;
  }
}

namespace {

CustomFieldSave ReportSaveError(const db::DbException& e) {
  // A constraint failure is not reported here; the dialog handles Constraint by staying open as it
  // is.
  if (e.code() == SQLITE_CONSTRAINT) return CustomFieldSave::Constraint;
  ReportDbError(ReportForm::DatabaseError, e, " in proc. CCustomFieldDlg::OnOK.");
  return CustomFieldSave::Failed;
}

// The person typed it: a warning to correct it, not a reported error.
CustomFieldSave TellUnusableSecret(const std::runtime_error& e) {
  // Serves both OtpError and HiddenFieldRefused, showing the thrown text as a warning.
  platform::MessageBox(e.what(), kProductName, platform::MB_OK | platform::MB_ICONWARNING);
  return CustomFieldSave::UnusableSecret;
}

}  // namespace

CustomFieldSave AddCustomField(int objectId, const std::string& name, const std::string& value,
                               CustomFieldKind kind, int& fieldId, std::string& type) {
  const Session& session = CurrentSession();
  try {
    db::Database db(session.databasePath);
    // Everything WriteNewCustomField writes goes through this transaction.
    db::Transaction transaction(db);
    const int id = db::WriteNewCustomField(db, objectId, name, value, kind, session.userKey, type);
    // A taken name returns before Commit, and fieldId is set only after a successful commit.
    if (id == -1) return CustomFieldSave::NameTaken;
    transaction.Commit();
    fieldId = id;
    return CustomFieldSave::Saved;
  } catch (const db::DbException& e) {
    return ReportSaveError(e);
  } catch (const OtpError& e) {
    return TellUnusableSecret(e);
  }
}

CustomFieldSave SetCustomFieldValue(int objectId, int fieldId, const std::string& value) {
  const Session& session = CurrentSession();
  try {
    db::Database db(session.databasePath);
    // There is no transaction here; the type check and update run on the same open database.
    db::WriteCustomFieldValue(db, objectId, fieldId, value, session.userKey);
    return CustomFieldSave::Saved;
  } catch (const db::DbException& e) {
    return ReportSaveError(e);
  } catch (const OtpError& e) {
    return TellUnusableSecret(e);
  }
}

CustomFieldSave SetCustomFieldHidden(int objectId, int fieldId, bool hidden, std::string& type) {
  const Session& session = CurrentSession();
  try {
    db::Database db(session.databasePath);
    // type receives whatever WriteCustomFieldHidden reports, including an empty string for an
    // unknown field.
    type = db::WriteCustomFieldHidden(db, objectId, fieldId, hidden);
    return CustomFieldSave::Saved;
  } catch (const db::DbException& e) {
    return ReportSaveError(e);
  } catch (const HiddenFieldRefused& e) {
    return TellUnusableSecret(e);
  }
}

CustomListSettings LoadCustomListSettings() {
  CustomListSettings settings;
  const Session& session = CurrentSession();
  // Without a database path the defaults are returned unchanged.
  if (session.databasePath.empty()) return settings;
  try {
    db::Database db(session.databasePath);
    // Each setting falls back to its current default, so after an error the settings read earlier
    // keep their stored values and the rest stay at their defaults.
    settings.nameWidth = GetUserParamInt("customcol1w", session.userId, db, settings.nameWidth);
    settings.valueWidth = GetUserParamInt("customcol2w", session.userId, db, settings.valueWidth);
    settings.sortColumn = GetUserParamInt("customcols", session.userId, db, settings.sortColumn);
    // Ascending order is stored as 1 or 0.
    settings.ascending = GetUserParamInt("customasc", session.userId, db, settings.ascending ? 1 : 0) != 0;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in proc. GetUserParamInt.");
  }
  return settings;
}

void SaveCustomListSort(int column, bool ascending) {
  const Session& session = CurrentSession();
  // Column and direction are stored as two separate user parameters.
  SetUserParam("customcols", std::to_string(column), session.userId, session.databasePath);
  SetUserParam("customasc", ascending ? "1" : "0", session.userId, session.databasePath);
}

void SaveCustomListWidth(int column, int width) {
  const Session& session = CurrentSession();
  // Column 0 stores "customcol1w"; any other column stores "customcol2w".
  SetUserParam(column == 0 ? "customcol1w" : "customcol2w", std::to_string(width), session.userId,
               session.databasePath);
}

}  // namespace keyward
