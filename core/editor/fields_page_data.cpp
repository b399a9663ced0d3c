/*
 * Reads and writes the values of the "Fields" page. ReadFieldsPage finds the object's template
 * from its template marker and queries that template's fields. A LEFT JOIN keeps fields that have
 * no value row. Names are decrypted with the data key and values with each field's own key, and
 * the list is ordered subject first, comments last. WriteFieldsPage compares the edited texts with
 * the loaded ones, makes missing value rows, encrypts and updates each changed value, logs it and
 * stamps the object as modified. The wrappers open the session's database, run one db function (a
 * save runs inside a transaction) and turn a DbException into a reported error and a failure
 * result.
 */
#include "core/editor/fields_page_data.h"

#include <algorithm>

#include "core/crypto/encryption.h"
#include "core/db/event_log.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/object_fields.h"
#include "core/db/objects.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/session.h"
#include "core/logon/rights.h"

namespace keyward {
namespace {

constexpr char kPageName[] = "CTemplatePgFields";

constexpr char kUpdateValue[] =
    "UPDATE object_data SET value =  ? WHERE    field_id = ? and   object_id = ?;";

// Fields every object has that the page leaves to others: the template
// marker (never edited) and what the "Details" page shows (created, author,
// modified, modifying user, expiry date, super-paste template).
bool ShownElsewhere(int fieldId) {
  // The range test relies on the ids from the template marker to modified-by being contiguous.
  return (fieldId >= kFieldTemplateMarker && fieldId <= kFieldModifiedBy) || fieldId == kFieldExpiry ||
         fieldId == kFieldSuperPaste;
}

const std::string& TextOf(const std::map<int, std::string>& texts, int fieldId) {
  // A missing id yields a reference to a static empty string, so it compares like "" and the
  // reference stays valid.
  static const std::string empty;
  const auto it = texts.find(fieldId);
  return it != texts.end() ? it->second : empty;
}

}  // namespace

FieldControl ControlForField(int fieldId, const std::string& type) {
  // Order matters: a field IsSecretField accepts is Secret whatever its type, and comments typed
  // as a url become Url, not Text.
  if (IsSecretField(fieldId, type)) return FieldControl::Secret;
  if (type == "date") return FieldControl::Date;
  if (type == kFieldTypeUrl) return FieldControl::Url;
  if (type == "data" || fieldId == kFieldComments) return FieldControl::Text;
  return FieldControl::Line;
}

namespace db {

void ReadFieldsPage(Database& db, int objectId, const std::string& userKey, FieldsPageValues& values) {
  const std::string marker = ReadFieldValue(db, objectId, kFieldTemplateMarker, userKey);
  // An object without a marker gets templateId -1.
  values.templateId = marker.empty() ? -1 : ParseLeadingInt(marker);
  const ValueKeys keys(userKey);
  // Fields without a position in the template follow those with one.
  Query q = db.ExecQuery(
      "SELECT field.field_id, field.name, field.type, field.is_encrypted, object_data.object_id, "
      "object_data.value FROM template_fields INNER JOIN field ON field.field_id = template_fields.field_id "
      "LEFT JOIN object_data ON object_data.field_id = field.field_id AND object_data.object_id = ? "
      "WHERE template_fields.template_id = ? "
      "ORDER BY template_fields.exphtmlsorte IS NULL, template_fields.exphtmlsorte, field.field_id;",
      {objectId, values.templateId});
  // Rows without a position come last: positions 2, null, 1 read as 1, 2, null, and equal
  // positions fall back to field id.
  std::vector<FieldsPageField> fields;
  for (; !q.Eof(); q.NextRow()) {
    const int fieldId = q.GetInt(0);
    if (ShownElsewhere(fieldId)) continue;
    const std::string type = q.GetString(2);
    const int isEncrypted = q.GetInt(3);
    // Column 4 is null when the LEFT JOIN found no value row; WriteFieldsPage then inserts a row
    // before updating.
    const bool hasValueRow = !q.IsNull(4);
    fields.push_back({fieldId, keys.data().Decrypt(q.GetString(1)), type, isEncrypted, hasValueRow,
                      ControlForField(fieldId, type)});
    // The value's key is chosen by the field's isEncrypted flag, the same choice the write makes.
    values.texts[fieldId] =
        hasValueRow ? keys.Value(fieldId, isEncrypted).Decrypt(q.GetString(5)) : std::string();
  }
  // The subject heads the page and the comments close it, wherever the
  // template puts them.
  std::stable_partition(fields.begin(), fields.end(),
                        [](const FieldsPageField& f) { return f.fieldId == kFieldSubject; });
  // The first partition brings the subject to the front and the second sends the comments to the
  // end, the rest keeping their order: [A, comments, subject, B] becomes [subject, A, comments,
  // B], then [subject, A, B, comments].
  std::stable_partition(fields.begin(), fields.end(),
                        [](const FieldsPageField& f) { return f.fieldId != kFieldComments; });
  values.fields = std::move(fields);
}

bool WriteFieldsPage(Database& db, int objectId, bool isNew, const FieldsPageValues& loaded,
                     const std::map<int, std::string>& edited, int userId, const std::string& userKey) {
  const ValueKeys keys(userKey);
  // The records name the object by its subject: the one on the page when
  // the page shows it, else the stored one.
  const bool subjectOnPage = std::any_of(loaded.fields.begin(), loaded.fields.end(),
                                         [](const FieldsPageField& f) { return f.fieldId == kFieldSubject; });
  // The edited subject is plain text; a stored one is read and decrypted with the user key.
  const std::string subject = subjectOnPage && edited.count(kFieldSubject) != 0
                                  ? TextOf(edited, kFieldSubject)
                                  : ReadFieldValue(db, objectId, kFieldSubject, userKey);
  bool changed = false;
  for (const FieldsPageField& field : loaded.fields) {
    const auto it = edited.find(field.fieldId);
    if (it == edited.end()) continue;
    const std::string& text = it->second;
    const std::string& before = TextOf(loaded.texts, field.fieldId);
    // Equal values are neither written nor logged.
    if (text == before) continue;
    // hasValueRow reflects the row as it was at load time; the UPDATE needs the row to exist.
    if (!field.hasValueRow) {
      db.Execute("INSERT INTO object_data (field_id, object_id) VALUES ( ?,? );", {field.fieldId, objectId});
    }
    db.Execute(kUpdateValue,
               {keys.Value(field.fieldId, field.isEncrypted).Encrypt(text), field.fieldId, objectId});
    // A new object gets no "Data changed" records.
    if (!isNew) {
      // The record says that a secret changed, never what it was or became.
      const bool secret = field.control == FieldControl::Secret;
      WriteLogEvent(db, kLogDataChanged, userId, subject, objectId, secret ? kMaskedValue : before,
                    secret ? kMaskedValue : text, field.fieldId);
    }
    changed = true;
  }
  // The modified stamp is written only when at least one value changed.
  if (changed) StampModified(db, objectId, userId, userKey);
  return changed;
}

int ReadTemplateIcon(Database& db, int templateId) {
  Query q = db.ExecQuery("SELECT icon FROM template WHERE template_id = ?;", {templateId});
  // No template row gives -1.
  return q.Eof() ? -1 : q.GetInt(0);
}

}  // namespace db

bool LoadFieldsPage(int objectId, FieldsPageValues& values) {
  const Session& session = CurrentSession();
  // Without a database path it reports success and leaves values untouched.
  if (session.databasePath.empty()) return true;
  try {
    db::Database db(session.databasePath);
    db::ReadFieldsPage(db, objectId, session.userKey, values);
    return true;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, std::string(kPageName) + "::SetControlsTextAndLoadObject");
    return false;
  }
}

bool SaveFieldsPage(int objectId, bool isNew, const FieldsPageValues& loaded,
                    const std::map<int, std::string>& edited) {
  const Session& session = CurrentSession();
  // The edit right is checked here as well as on the page.
  if (session.rights[kRightEdit] == 0) return false;
  try {
    db::Database db(session.databasePath);
    db::Transaction transaction(db);
    const bool changed =
        db::WriteFieldsPage(db, objectId, isNew, loaded, edited, session.userId, session.userKey);
    // Commit is reached only when every write succeeded; a DbException skips it.
    transaction.Commit();
    return changed;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, std::string(" in function ") + kPageName + "::SaveObject");
    return false;
  }
}

int FindTemplateIcon(int templateId) {
  const Session& session = CurrentSession();
  // Without a database path the template counts as absent.
  if (session.databasePath.empty()) return -1;
  try {
    db::Database db(session.databasePath);
    return db::ReadTemplateIcon(db, templateId);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function FindTemplateIcon");
    return -1;
  }
}

}  // namespace keyward
