/*
 * Reads and writes the values of a contact's pages and of its full-name dialog in object_data.
 * LoadQuery selects the rows of a page's field ids; ReadContactPage sorts them into texts, dates
 * and the three name parts, and WriteContactPage compares the edited values with the loaded ones
 * and updates only those that differ, encrypting each with a key from ValueKeys. The public Load
 * and Save functions open the session's database, call the db:: forms and turn a DbException into
 * a reported error naming the page's form. A page is saved inside one transaction, committed after
 * its last write.
 */
#include "core/editor/contact_page_data.h"

#include "core/db/dates.h"
#include "core/db/event_log.h"
#include "core/db/keys.h"
#include "core/db/objects.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/session.h"

namespace keyward {
namespace {

// Only existing rows are changed: an object without a row for a field gets nothing written for it.
// The parameters are value, field id and object id, in that order.
constexpr char kUpdateValue[] =
    "UPDATE object_data SET value =  ? WHERE    field_id = ? and   object_id = ?;";

// Details, and any other value, fall through to the last query.
const char* LoadQuery(ContactPage page) {
  switch (page) {
    case ContactPage::General:
      return "Select field.name, object_data.object_id, object_data.value, field.is_encrypted, "
             "field.field_id "
             "From field Inner Join object_data On object_data.field_id = field.field_id Where "
             "object_data.object_id = ? AND field.field_id "
             "IN(15,16,14,1,17,19,20,36,18,35,50,51,52,53,102,59,58,56,7,34,33);";
    case ContactPage::Communication:
      return "Select field.name, object_data.object_id, object_data.value, field.is_encrypted, "
             "field.field_id "
             "From field Inner Join object_data On object_data.field_id = field.field_id Where "
             "object_data.object_id = ?  AND field.field_id "
             "IN(37,41,39,45,46,44,43,47,21,22,23,31,27,30,26,28,24);";
    case ContactPage::Details:
      break;
  }
  return "Select field.name, object_data.object_id, object_data.value, field.is_encrypted, field.field_id "
         "From "
         "field Inner Join object_data On object_data.field_id = field.field_id Where object_data.object_id "
         "= ? "
         "AND field.field_id IN(89,90,91,92);";
}

// Form names used only in the text of a reported database error.
const char* PageName(ContactPage page) {
  switch (page) {
    case ContactPage::General:
      return "CTemplateContactPg1";
    case ContactPage::Communication:
      return "CTemplateContactPg2";
    case ContactPage::Details:
      break;
  }
  return "CTemplateContactPg3";
}

// The static empty string lets a missing field be returned by reference without adding it to the
// map.
const std::string& TextOf(const ContactPageValues& values, int fieldId) {
  static const std::string empty;
  const auto it = values.texts.find(fieldId);
  return it != values.texts.end() ? it->second : empty;
}

// A missing date reads as no date, the same as a stored date that was empty or unparsable, so the
// two compare equal when saving.
std::optional<std::time_t> DateOf(const ContactPageValues& values, int fieldId) {
  const auto it = values.dates.find(fieldId);
  return it != values.dates.end() ? it->second : std::nullopt;
}

bool IsDateField(int fieldId) { return fieldId == kFieldBirthday || fieldId == kFieldAnniversary; }

bool IsNamePart(int fieldId) {
  return fieldId == kFieldFirstName || fieldId == kFieldMiddleName || fieldId == kFieldLastName;
}

}  // namespace

const std::vector<ContactTextField>& ContactPageFields(ContactPage page) {
  // The subject is the only text written with the data key; every other text uses the user key.
  // The list order is also the order of the change records.
  constexpr FieldKey U = FieldKey::User;
  static const std::vector<ContactTextField> general = {{kFieldSubject, FieldKey::Data},
                                                        {kFieldNickname, U},
                                                        {19, U},
                                                        {20, U},
                                                        {kFieldGender, U},
                                                        {18, U},
                                                        {35, U},
                                                        {51, U},
                                                        {50, U},
                                                        {52, U},
                                                        {53, U},
                                                        {59, U},
                                                        {102, U},
                                                        {58, U},
                                                        {kFieldPersonalHomePage, U},
                                                        {kFieldComments, U}};
  static const std::vector<ContactTextField> communication = {
      {37, U}, {41, U}, {39, U}, {45, U}, {46, U}, {44, U}, {43, U}, {47, U}, {21, U},
      {22, U}, {23, U}, {31, U}, {27, U}, {30, U}, {26, U}, {28, U}, {24, U}};
  static const std::vector<ContactTextField> details = {{89, U}, {90, U}, {91, U}, {92, U}};
  switch (page) {
    case ContactPage::General:
      return general;
    case ContactPage::Communication:
      return communication;
    case ContactPage::Details:
      break;
  }
  return details;
}

// Example: "  Ann Marie Lee " gives first "Ann", middle "Marie", last "Lee"; "Ann Lee" gives first
// "Ann" and last "Lee"; "Ann\tLee" is one word and becomes the first name.
FullName SplitFullName(const std::string& fullName) {
  std::vector<std::string> words;
  // Blanks only separate words; a tab or line break would be part of one.
  size_t start = fullName.find_first_not_of(' ');
  while (start != std::string::npos) {
    const size_t end = fullName.find(' ', start);
    // The word runs up to the next blank, or to the end of the string when there is none.
    words.push_back(fullName.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // Skips a run of blanks, so several blanks in a row separate words as one does.
    start = end == std::string::npos ? end : fullName.find_first_not_of(' ', end);
  }
  switch (words.size()) {
    case 1:
      return {words[0], "", ""};
    case 2:
      return {words[0], "", words[1]};
    case 3:
      return {words[0], words[1], words[2]};
    default:
      // No words, or four and more, such as "Ann Marie de Lee".
      return {};
  }
}

// Example: first "Ann", middle "", last "Lee" gives "Ann Lee"; only a first name gives just that
// name.
std::string JoinFullName(const FullName& name) {
  std::string text = name.first;
  if (!name.middle.empty()) text += " " + name.middle;
  if (!name.last.empty()) text += " " + name.last;
  return text;
}

namespace db {

void ReadContactPage(Database& db, ContactPage page, int objectId, const std::string& userKey,
                     ContactPageValues& values) {
  // Values are added to whatever the maps already hold; nothing is cleared first.
  FullName name;
  const auto rows = ReadNamedFieldValues(db, LoadQuery(page), objectId, userKey);
  for (const auto& row : rows) {
    // The name parts are only gathered to be joined, so they appear neither in fieldNames nor in
    // texts.
    if (IsNamePart(row.fieldId)) {
      (row.fieldId == kFieldFirstName    ? name.first
       : row.fieldId == kFieldMiddleName ? name.middle
                                         : name.last) = row.value;
      continue;
    }
    values.fieldNames[row.fieldId] = row.name;
    if (IsDateField(row.fieldId)) {
      std::time_t when = 0;
      // An empty or unparsable stored date still gets an entry, set to no date, so the page knows
      // the object has the field.
      if (!row.value.empty() && ParseStoredDate(row.value, when)) {
        values.dates[row.fieldId] = when;
      } else {
        values.dates[row.fieldId].reset();
      }
    } else {
      values.texts[row.fieldId] = row.value;
    }
  }
  // The other pages never touch fullName.
  if (page == ContactPage::General) values.fullName = JoinFullName(name);
}

bool WriteContactPage(Database& db, ContactPage page, int objectId, bool isNew,
                      const ContactPageValues& loaded, const ContactPageValues& edited, int userId,
                      const std::string& userKey) {
  const ValueKeys keys(userKey);
  // The records name the object by its subject: the one in the box on the
  // General page, the stored one on the others.
  const std::string subject = page == ContactPage::General
                                  ? TextOf(edited, kFieldSubject)
                                  : ReadFieldValue(db, objectId, kFieldSubject, userKey);
  bool changed = false;
  for (const auto& field : ContactPageFields(page)) {
    const std::string& text = TextOf(edited, field.fieldId);
    const std::string& before = TextOf(loaded, field.fieldId);
    // A field missing from both maps compares "" with "" and is skipped.
    if (text == before) continue;
    // The second argument is 1 for user-keyed fields and 0 for the subject.
    const CEncryption& key = keys.Value(field.fieldId, field.key == FieldKey::User ? 1 : 0);
    db.Execute(kUpdateValue, {key.Encrypt(text), field.fieldId, objectId});
    // A new object gets no records. Each record holds the subject, the old text and the new text.
    if (!isNew) WriteLogEvent(db, kLogDataChanged, userId, subject, objectId, before, text, field.fieldId);
    changed = true;
  }
  if (page == ContactPage::General) {
    for (const int fieldId : kContactDateFields) {
      const std::optional<std::time_t> date = DateOf(edited, fieldId);
      // Two missing dates compare equal; clearing a date writes an encrypted empty string.
      if (date == DateOf(loaded, fieldId)) continue;
      db.Execute(kUpdateValue,
                 {keys.user().Encrypt(date ? FormatStoredDate(*date) : std::string()), fieldId, objectId});
      changed = true;
    }
    // All three parts are rewritten whenever the joined text differs: "Ann Lee" changed to "Ann B
    // Lee" writes first "Ann", middle "B" and last "Lee".
    if (edited.fullName != loaded.fullName) {
      const FullName name = SplitFullName(edited.fullName);
      db.Execute(kUpdateValue, {keys.user().Encrypt(name.first), kFieldFirstName, objectId});
      db.Execute(kUpdateValue, {keys.user().Encrypt(name.middle), kFieldMiddleName, objectId});
      db.Execute(kUpdateValue, {keys.user().Encrypt(name.last), kFieldLastName, objectId});
      changed = true;
    }
  }
  // The modified stamp is written only when some value was.
  if (changed) StampModified(db, objectId, userId, userKey);
  return changed;
}

void ReadFullNameDialog(Database& db, int objectId, const std::string& userKey,
                        FullNameDialogValues& values) {
  // Selects every field of the object; the loop keeps the title and the name parts.
  const auto rows = ReadNamedFieldValues(
      db,
      "Select field.name, object_data.object_id, object_data.value, field.is_encrypted, field.field_id From "
      "field Inner Join object_data On object_data.field_id = field.field_id Where object_data.object_id = "
      "?;",
      objectId, userKey);
  for (const auto& row : rows) {
    // The title gives its value and its name; the name parts give only their names; every other
    // field is skipped.
    if (row.fieldId == kFieldTitle) {
      values.title = row.value;
    } else if (!IsNamePart(row.fieldId)) {
      continue;
    }
    values.fieldNames[row.fieldId] = row.name;
  }
}

}  // namespace db

bool LoadContactPage(ContactPage page, int objectId, ContactPageValues& values) {
  const Session& session = CurrentSession();
  // Without an open database nothing is read, and that counts as success.
  if (session.databasePath.empty()) return true;
  try {
    db::Database db(session.databasePath);
    db::ReadContactPage(db, page, objectId, session.userKey, values);
    return true;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, std::string(PageName(page)) + "::SetControlsTextAndLoadObject");
    return false;
  }
}

bool SaveContactPage(ContactPage page, int objectId, bool isNew, const ContactPageValues& loaded,
                     const ContactPageValues& edited) {
  const Session& session = CurrentSession();
  try {
    db::Database db(session.databasePath);
    // An exception thrown before Commit leaves the transaction uncommitted, so none of the page's
    // writes lands.
    db::Transaction transaction(db);
    const bool changed =
        db::WriteContactPage(db, page, objectId, isNew, loaded, edited, session.userId, session.userKey);
    transaction.Commit();
    return changed;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, std::string(" in function ") + PageName(page) + "::SaveObject");
    return false;
  }
}

bool LoadFullNameDialog(int objectId, FullNameDialogValues& values) {
  const Session& session = CurrentSession();
  if (session.databasePath.empty()) return true;
  try {
    db::Database db(session.databasePath);
    db::ReadFullNameDialog(db, objectId, session.userKey, values);
    return true;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, "CCheckFullNameDlg::SetControlsTextAndLoadObject");
    return false;
  }
}

bool SaveFullNameTitle(int objectId, const std::string& title) {
  const Session& session = CurrentSession();
  try {
    db::Database db(session.databasePath);
    // Written even when unchanged, without a transaction, a change record or a modified stamp.
    db.Execute(kUpdateValue, {ValueKeys(session.userKey).user().Encrypt(title), kFieldTitle, objectId});
    return true;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function CCheckFullNameDlg::SaveObject");
    return false;
  }
}

}  // namespace keyward
