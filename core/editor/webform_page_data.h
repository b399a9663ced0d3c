#pragma once
// What the "General" page of a web form object reads and writes: its
// subject (field 1), address (field 100) and comments (field 7). Each
// function is one operation of the page on the current session's
// database; the reporting ones show a database error in the page's form.
#include <map>
#include <string>

namespace keyward {

namespace db {
class Database;
}

struct WebFormPageValues {
  // The names of the fields the object has among 1, 100 and 7.
  std::map<int, std::string> fieldNames;
  std::string subject;
  std::string url;
  std::string comments;
};

// Reads the object's values into values; on a database error it reports
// and returns false.
bool LoadWebFormPage(int objectId, WebFormPageValues& values);

// Writes each text that differs from the loaded one (subject, comments,
// address in that order) with a "Data changed" record for an existing
// object, then the modified stamp, all in one transaction. True when it
// wrote; false when nothing differed or on a database error (reported,
// nothing written).
bool SaveWebFormPage(int objectId, bool isNew, const WebFormPageValues& loaded,
                     const WebFormPageValues& edited);

namespace db {

// The throwing forms, on an open connection.
void ReadWebFormPage(Database& db, int objectId, const std::string& userKey, WebFormPageValues& values);
// No transaction of its own. True when it wrote.
bool WriteWebFormPage(Database& db, int objectId, bool isNew, const WebFormPageValues& loaded,
                      const WebFormPageValues& edited, int userId, const std::string& userKey);

}  // namespace db
}  // namespace keyward
