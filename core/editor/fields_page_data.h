#pragma once
// What the "Fields" page of the object editor reads and writes for an
// object of any template without pages of its own (note, login, credit
// card, bank account, e-mail account, cell phone, FTP server and the
// templates a database adds): the subject, the template's own fields in the
// template's order and the comments. The fields that the "Details" page
// shows (history, expiry date, super-paste template) and the template
// marker are left out. Each function is one operation of the page on the
// current session's database; the reporting ones show a database error in
// the page's own form.
#include <map>
#include <string>
#include <vector>

namespace keyward {

namespace db {
class Database;
}

// The kind of control a field's value is edited in.
enum class FieldControl {
  Line,    // one line of text ("string", "int" and types the page does not know)
  Secret,  // a masked line with show and generate ("password", built-in PINs and codes)
  Date,    // a date picker that can be empty ("date")
  Url,     // a line with a link that opens it ("url")
  Text,    // several lines ("data", the comments)
};

FieldControl ControlForField(int fieldId, const std::string& type);

struct FieldsPageField {
  int fieldId;
  std::string name;  // the field's stored name, decrypted with the data key
  std::string type;  // field.type
  int isEncrypted;   // 1: the value is under the user key, 0: the data key
  bool hasValueRow;  // the object has a value row for the field
  FieldControl control;
};

struct FieldsPageValues {
  int templateId = -1;  // the object's template (its template marker)
  // The fields the page shows, in their order: the subject, the template's
  // own fields by their position in the template (then by id), the comments.
  std::vector<FieldsPageField> fields;
  // The values by field id; a field without a value row reads "".
  std::map<int, std::string> texts;
};

// Reads the object's template and the page's fields with their values.
// Nothing without a database; on a database error it reports and returns
// false, values keeping what was read before it.
bool LoadFieldsPage(int objectId, FieldsPageValues& values);

// Writes each value in edited (texts by field id; a field missing from it
// counts as unchanged) that differs from the loaded one, in page order,
// with one "Data changed" record each for an existing object (a secret's
// values recorded as the mask), then the
// modified stamp, all in one transaction. A value row the object lacks is
// made first. Nothing without the current user's edit right. True when it
// wrote; false when nothing differed, without the right or on a database
// error (reported, nothing written).
bool SaveFieldsPage(int objectId, bool isNew, const FieldsPageValues& loaded,
                    const std::map<int, std::string>& edited);

// The template's icon (an index of the object icon strip), or -1 when the
// current session's database lacks the template (also after a reported
// database error).
int FindTemplateIcon(int templateId);

namespace db {

// The throwing forms, on an open connection.
void ReadFieldsPage(Database& db, int objectId, const std::string& userKey, FieldsPageValues& values);
// No transaction of its own. True when it wrote.
bool WriteFieldsPage(Database& db, int objectId, bool isNew, const FieldsPageValues& loaded,
                     const std::map<int, std::string>& edited, int userId, const std::string& userKey);
int ReadTemplateIcon(Database& db, int templateId);

}  // namespace db
}  // namespace keyward
