/*
 * Reads and writes the Details page's data in two layers. The inner functions in namespace db work
 * on an open connection and let database exceptions through. The outer functions open the current
 * session's database themselves, catch db::DbException and report it under the page's method name.
 * Field values in object_data are decrypted and encrypted through the user key, while the icon and
 * colours are columns of the object row and the bookmark action is a per-user row of bookmarks. A
 * save stamps the object as modified only when some setting really differed from what was loaded.
 */
#include "core/editor/details_data.h"

#include "core/db/dates.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/names.h"
#include "core/db/objects.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/constants.h"
#include "core/frame/session.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"
#include "platform/msgbox.h"

namespace keyward {
namespace {

// Used for both the expiry and the super-paste writes; it is an UPDATE, so it only touches a value
// row the object already has.
constexpr char kUpdateValue[] =
    "UPDATE object_data SET value =  ? WHERE    field_id = ? and   object_id = ?;";

// The bookmark actions and the field each needs (0: always listed).
enum BookmarkAction { kOpen = 1, kCopySubject, kCopyUserName, kCopyPassword, kRunUrl, kRunUrl2, kGoTo };

}  // namespace

namespace db {

// Only rows for the six field ids the switch handles are read. A field without a row leaves its
// member as the caller set it, so a missing expiry row keeps the caller's expiry rather than
// clearing it.
void ReadDetails(Database& db, int objectId, const std::string& userKey, DetailsValues& values) {
  const auto rows = ReadNamedFieldValues(
      db,
      "Select field.name, object_data.object_id, object_data.value, field.is_encrypted, field.field_id From "
      "field Inner Join object_data On object_data.field_id = field.field_id Where object_data.object_id = ? "
      "and object_data.field_id IN(8,3,5,4,6,101);",
      objectId, userKey);
  for (const auto& row : rows) {
    // Every row found also records its field's name, which the page uses as the caption of that
    // field.
    values.fieldNames[row.fieldId] = row.name;
    const std::string& value = row.value;
    switch (row.fieldId) {
      case kFieldCreated:
        values.created = StoredDateToLocalText(value, 1);
        break;
      case kFieldAuthor:
        values.author = GetUserNameByID(value, db);
        break;
      case kFieldModified:
        values.modified = StoredDateToLocalText(value, 1);
        break;
      case kFieldModifiedBy:
        values.modifiedBy = GetUserNameByID(value, db);
        break;
      case kFieldExpiry: {
        std::time_t when = 0;
        // An empty stored expiry, or one ParseStoredDate cannot read, means no expiry date.
        if (!value.empty() && ParseStoredDate(value, when)) {
          values.settings.expiry = when;
        } else {
          values.settings.expiry.reset();
        }
        break;
      }
      case kFieldSuperPaste:
        values.settings.superPaste = value;
        break;
    }
  }
  // These three come from columns of the object row after the field loop and always overwrite what
  // the caller set.
  values.settings.icon = GetObjectParamInt(objectId, "icon", db);
  values.settings.rowColor = GetObjectParamInt(objectId, "color", db);
  values.settings.fontColor = GetObjectParamInt(objectId, "custom_1", db);
}

bool WriteDetails(Database& db, int objectId, const DetailsSettings& loaded, const DetailsSettings& edited,
                  int userId, const std::string& userKey) {
  const ValueKeys keys(userKey);
  bool changed = false;
  // Each setting is compared with its loaded value and only differing ones are written. A removed
  // expiry is stored as an empty string, encrypted with the user key like a date.
  if (edited.expiry != loaded.expiry) {
    const std::string text = edited.expiry ? FormatStoredDate(*edited.expiry) : std::string();
    db.Execute(kUpdateValue, {keys.user().Encrypt(text), kFieldExpiry, objectId});
    changed = true;
  }
  // One UPDATE per object column, each paired with its edited and loaded value so the loop below
  // can skip the unchanged ones.
  const struct {
    const char* sql;
    int value, loaded;
  } columns[] = {
      {"UPDATE object SET icon = ? WHERE  object_id = ?;", edited.icon, loaded.icon},
      {"UPDATE object SET color = ? WHERE  object_id = ?;", edited.rowColor, loaded.rowColor},
      {"UPDATE object SET custom_1 = ? WHERE  object_id = ?;", edited.fontColor, loaded.fontColor}};
  for (const auto& column : columns) {
    if (column.value == column.loaded) continue;
    db.Execute(column.sql, {column.value, objectId});
    changed = true;
  }
  if (edited.superPaste != loaded.superPaste) {
    // The super-paste value is encrypted with the key that ValueKeys picks from this field's
    // encryption flag, unlike the expiry, which always uses the user key.
    db.Execute(
        kUpdateValue,
        {keys.Value(kFieldSuperPaste, ReadFieldEncrypted(db, kFieldSuperPaste)).Encrypt(edited.superPaste),
         kFieldSuperPaste, objectId});
    changed = true;
  }
  // The modified stamp is written only when at least one setting was written, inside the caller's
  // transaction.
  if (changed) StampModified(db, objectId, userId, userKey);
  return changed;
}

}  // namespace db

bool LoadDetails(int objectId, DetailsValues& values) {
  const Session& session = CurrentSession();
  // Without a database path nothing is read, values stays untouched, and the load still counts as
  // a success.
  if (session.databasePath.empty()) return true;
  try {
    db::Database db(session.databasePath);
    db::ReadDetails(db, objectId, session.userKey, values);
    return true;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, "CTemplatePgDetails::SetControlsTextAndLoadObject");
    return false;
  }
}

bool SaveDetails(int objectId, const DetailsSettings& loaded, const DetailsSettings& edited) {
  const Session& session = CurrentSession();
  try {
    db::Database db(session.databasePath);
    // Commit is reached only after every write succeeded; an exception skips it, is reported, and
    // makes the function return false.
    db::Transaction transaction(db);
    const bool changed = db::WriteDetails(db, objectId, loaded, edited, session.userId, session.userKey);
    transaction.Commit();
    return changed;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function CTemplatePgDetails::SaveObject");
    return false;
  }
}

int CheckField(int objectId, int fieldId, db::Database& db) {
  try {
    // Any count of one or more gives 1, so duplicate rows still answer 1.
    return db.ScalarInt("SELECT count(*) FROM object_data WHERE field_id = ? and object_id = ?;",
                        {fieldId, objectId}) >= 1;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, "CTemplatePgDetails::CheckField");
    return 0;
  }
}

BookmarkActions ListBookmarkActions(int objectId) {
  BookmarkActions list;
  const Session& session = CurrentSession();
  try {
    db::Database db(session.databasePath);
    auto named = [&](int stringId, int fieldId) {
      return LoadStringWith(stringId, GetFieldName(fieldId, db));
    };
    const struct {
      int action;
      std::string text;
      int requiredField;  // 0: always listed
    } entries[] = {
        {kOpen, LoadString(kStrBookmarkOpen), 0},
        {kCopySubject, named(kStrBookmarkCopyField, kFieldSubject), 0},
        {kCopyUserName, named(kStrBookmarkCopyField, kFieldUserName), kFieldUserName},
        {kCopyPassword, named(kStrBookmarkCopyField, kFieldPassword), kFieldPassword},
        {kRunUrl, named(kStrBookmarkRunField, kFieldUrl), kFieldUrl},
        {kRunUrl2, named(kStrBookmarkRunField, kFieldUrl2), kFieldUrl2},
        {kGoTo, LoadString(kStrBookmarkGoTo), 0},
    };
    // For object -1 no bookmark is looked up, current stays -1, and the check below is skipped, so
    // all seven entries are listed.
    if (objectId != -1) {
      db::Query q = db.ExecQuery("SELECT action FROM bookmarks WHERE user_id = ? and object_id = ?;",
                                 {session.userId, objectId});
      if (!q.Eof()) list.current = q.GetInt(0);
    }
    for (const auto& entry : entries) {
      // An entry that needs a field is dropped when CheckField finds no row, which also happens
      // after a reported error. Example: an object with a user name row but no password or URL
      // rows lists Open, Copy subject, Copy user name and Go to.
      if (objectId != -1 && entry.requiredField != 0 && !CheckField(objectId, entry.requiredField, db))
        continue;
      list.entries.push_back({entry.action, entry.text});
    }
  } catch (const db::DbException& e) {
    // The entries gathered before the error are still returned.
    ReportDbError(ReportForm::ErrorNumero, e, "CTemplatePgDetails::FillBookmarkActionComboBox");
  }
  return list;
}

bool ChooseBookmarkAction(int objectId, int action) {
  if (objectId == -1) return false;
  const Session& session = CurrentSession();
  try {
    db::Database db(session.databasePath);
    // When IsBookmark gives -1 the user is asked first; answering No stores nothing.
    if (IsBookmark(objectId, db) == -1) {
      if (platform::MessageBox(LoadString(kStrAddToBookmarks), kProductName,
                               platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) {
        return false;
      }
      // The new row starts with action 1 and is then updated below, so one UPDATE stores the
      // choice for new and existing bookmarks alike.
      db.Execute("INSERT INTO bookmarks (user_id, object_id, action) VALUES ( ?, ?, 1);",
                 {session.userId, objectId});
    }
    db.Execute("UPDATE bookmarks SET action = ? WHERE   user_id = ? and  object_id = ?",
               {action, session.userId, objectId});
    return true;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, "CTemplatePgDetails::OnCbnSelchangeDetailCbo");
    return false;
  }
}

}  // namespace keyward
