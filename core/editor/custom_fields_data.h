#pragma once
// What the "Custom field" page of the object editor and its field dialog
// read and write: an object's custom fields (definitions with is_custom = 1,
// shared by every object; names under the data key, values under the user
// key), and the page's list settings per user. Unlike the other pages these
// write at once. Each function is one operation on the current session's
// database; the reporting ones show a database error in their operation's
// own form.
#include <stdexcept>
#include <string>
#include <vector>

namespace keyward {

namespace db {
class Database;
}

// A hidden field's value may not show again: other objects hold it.
struct HiddenFieldRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct CustomFieldRow {
  int fieldId = -1;
  std::string name;
  std::string value;
  std::string type;
  bool web = false;  // a captured web form input
};

// The object's custom fields in field id order. On a database error it
// reports and returns the rows read before it.
std::vector<CustomFieldRow> ListCustomFields(int objectId);

// Removes the field's value row from the object (the definition stays).
// False on a database error (reported).
bool RemoveCustomField(int objectId, int fieldId);

// The type of the custom field definition named name.
struct FieldTypeLookup {
  bool ok = false;     // false: a database error, reported
  bool found = false;  // a definition of that name exists
  std::string type;
};
// The page's "Open URL" asks this (the error alone is reported) and so
// does the dialog's choice of a name (its own form).
enum class TypeLookupCaller { Page, Dialog };
FieldTypeLookup LookUpCustomFieldType(const std::string& name, TypeLookupCaller caller);

// The names the field dialog offers: custom fields that are not web form
// fields and that the object does not have yet. Reported errors leave what
// was read.
std::vector<std::string> ListAvailableFieldNames(int objectId);

// Reads one of the object's fields for the dialog; false when it is not
// there or on a database error (reported).
bool ReadObjectCustomField(int objectId, int fieldId, CustomFieldRow& row);

enum class CustomFieldSave {
  Saved,
  NameTaken,       // the object already has a custom field of that name
  UnusableSecret,  // a one-time code field's value is no secret, or its name is
                   // another's text field: said, nothing written
  Constraint,      // the database refused it (result code 19): nothing shown
  Failed,          // another database error, reported
};

// What a new field holds, as the field dialog chose it.
enum class CustomFieldKind { Text, Url, OneTimeCode, Secret };

// Adds a field to the object, all or nothing: the definition of that name
// when one exists, else a new one; then the value row. A text or URL
// definition takes the kind chosen, but becomes a one-time code only while
// no other object holds it; a one-time code definition stays one (its
// secrets must not show as text in the objects that hold them), and so do
// the types of web form inputs, such as "password". The value of a
// one-time code field must be a usable secret (ParseOtpSecret). fieldId
// and type get the field's id and type.
CustomFieldSave AddCustomField(int objectId, const std::string& name, const std::string& value,
                               CustomFieldKind kind, int& fieldId, std::string& type);

// Rewrites the value of one of the object's fields; a one-time code field
// takes only a usable secret.
CustomFieldSave SetCustomFieldValue(int objectId, int fieldId, const std::string& value);

// Hides or shows the value of a text, URL or hidden custom field (the
// definition's type becomes or leaves "password"). Hiding always may; a
// value shows again only while no other object holds the field (their
// secrets would show), else UnusableSecret, said, nothing written. Web form
// fields and one-time codes keep their type. type gets the field's type.
CustomFieldSave SetCustomFieldHidden(int objectId, int fieldId, bool hidden, std::string& type);

// The page's list settings of the current user.
struct CustomListSettings {
  int nameWidth = 100;     // "customcol1w"
  int valueWidth = 100;    // "customcol2w"
  int sortColumn = 1;      // "customcols"
  bool ascending = false;  // "customasc"
};
CustomListSettings LoadCustomListSettings();
void SaveCustomListSort(int column, bool ascending);
void SaveCustomListWidth(int column, int width);

namespace db {

// The throwing forms, on an open connection. Names and types are plain
// here; they are encrypted and decrypted inside.
void ReadCustomFields(Database& db, int objectId, const std::string& userKey,
                      std::vector<CustomFieldRow>& rows);
void DeleteCustomFieldValue(Database& db, int objectId, int fieldId);
// False when no definition has that name.
bool ReadCustomFieldType(Database& db, const std::string& name, std::string& type);
void ReadAvailableFieldNames(Database& db, int objectId, std::vector<std::string>& names);
bool ReadObjectCustomField(Database& db, int objectId, int fieldId, const std::string& userKey,
                           CustomFieldRow& row);
// No transaction of its own. The field id, or -1 when the object already
// has a custom field of that name (nothing written). Throws OtpError for a
// one-time code field whose value is no secret, before the value row.
int WriteNewCustomField(Database& db, int objectId, const std::string& name, const std::string& value,
                        CustomFieldKind kind, const std::string& userKey, std::string& type);
// Throws HiddenFieldRefused, writing nothing, when the value may not show
// again (see SetCustomFieldHidden). The field's type after the change.
std::string WriteCustomFieldHidden(Database& db, int objectId, int fieldId, bool hidden);
// Throws OtpError, writing nothing, as above.
void WriteCustomFieldValue(Database& db, int objectId, int fieldId, const std::string& value,
                           const std::string& userKey);

}  // namespace db
}  // namespace keyward
