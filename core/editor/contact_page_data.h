#pragma once
// What the three pages of a contact object ("General", "Communication",
// "Contact's Details") and the full-name dialog read and write. Each page
// is a table of text fields; "General" adds two dates and the full name,
// kept as first, middle and last name. Each function is one operation of a
// page on the current session's database; the reporting ones show a
// database error in the page's own form.
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/db/field_ids.h"

namespace keyward {

namespace db {
class Database;
}

enum class ContactPage { General, Communication, Details };

// Which key a text is written with.
enum class FieldKey { User, Data };

struct ContactTextField {
  int fieldId;
  FieldKey key;
};

// The page's text fields in the order they are saved.
const std::vector<ContactTextField>& ContactPageFields(ContactPage page);

struct ContactPageValues {
  // The names of the fields the object has among the page's (for the
  // General page not those of first, middle and last name).
  std::map<int, std::string> fieldNames;
  // The page's text fields by field id; a field the object lacks reads "".
  std::map<int, std::string> texts;
  // General page: birthday (34) and anniversary (33); none for no date.
  std::map<int, std::optional<std::time_t>> dates;
  // General page: first, middle and last name joined.
  std::string fullName;
};

// The dates of the General page in the order they are saved.
inline constexpr int kContactDateFields[] = {kFieldBirthday, kFieldAnniversary};

struct FullName {
  std::string first, middle, last;
};

// The blank-separated words of a full name: one is the first name, two
// first and last, three first, middle and last; none or more than three
// give three empty names.
FullName SplitFullName(const std::string& fullName);
// First name, then a blank and the middle name when there is one, then a
// blank and the last name when there is one.
std::string JoinFullName(const FullName& name);

// Reads the page's values of the object. Nothing without a database; on a
// database error it reports and returns false, values keeping what was read
// before it.
bool LoadContactPage(ContactPage page, int objectId, ContactPageValues& values);

// Writes each value that differs from the loaded one (texts in table order
// with a "Data changed" record each for an existing object; then the dates
// and the full name, without records), then the modified stamp, all in one
// transaction. True when it wrote; false when nothing differed or on a
// database error (reported, nothing written).
bool SaveContactPage(ContactPage page, int objectId, bool isNew, const ContactPageValues& loaded,
                     const ContactPageValues& edited);

struct FullNameDialogValues {
  // The names of the object's fields title, first, middle and last name.
  std::map<int, std::string> fieldNames;
  std::string title;  // field 13
};

// Reads the names and the title for the full-name dialog; reports a
// database error and returns false.
bool LoadFullNameDialog(int objectId, FullNameDialogValues& values);

// Stores the title as field 13 under the user key, without a record.
// Reports a database error and returns false.
bool SaveFullNameTitle(int objectId, const std::string& title);

namespace db {

// The throwing forms, on an open connection.
void ReadContactPage(Database& db, ContactPage page, int objectId, const std::string& userKey,
                     ContactPageValues& values);
// No transaction of its own. True when it wrote.
bool WriteContactPage(Database& db, ContactPage page, int objectId, bool isNew,
                      const ContactPageValues& loaded, const ContactPageValues& edited, int userId,
                      const std::string& userKey);
void ReadFullNameDialog(Database& db, int objectId, const std::string& userKey, FullNameDialogValues& values);

}  // namespace db
}  // namespace keyward
