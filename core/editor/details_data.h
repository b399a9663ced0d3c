#pragma once
// What the "Details" page of the object editor reads and writes: the
// expiry date, icon, colours and super-paste template of an object, its
// history, and the current user's bookmark action. Each function is one
// operation of the page on the current session's database; the reporting
// ones show a database error in the page's own form and return.
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace keyward {

namespace db {
class Database;
}

// The values the page lets the user change.
struct DetailsSettings {
  std::optional<std::time_t> expiry;  // field 8; none for no expiry date
  int icon = 0;                       // -1: no icon
  int rowColor = 16777215;            // RGB as 0x00BBGGRR
  int fontColor = 0;
  std::string superPaste;  // field 101
};

struct DetailsValues {
  // The names of the fields the object has among 3, 4, 5, 6, 8 and 101.
  std::map<int, std::string> fieldNames;
  std::string created;     // field 3 as local date and time
  std::string author;      // the user named by field 4
  std::string modified;    // field 5 as local date and time
  std::string modifiedBy;  // the user named by field 6
  DetailsSettings settings;
};

// Reads the object's values into values. On a database error it reports and
// returns false; values keeps what was read before the error.
bool LoadDetails(int objectId, DetailsValues& values);

// Writes every setting that differs from the loaded one, and the modified
// stamp, in one transaction. True when it wrote; false when nothing differed
// or on a database error (reported, nothing written).
bool SaveDetails(int objectId, const DetailsSettings& loaded, const DetailsSettings& edited);

// One entry of the bookmark action list.
struct BookmarkActionEntry {
  int action;
  std::string text;
};

struct BookmarkActions {
  std::vector<BookmarkActionEntry> entries;
  int current = -1;  // the current user's action; -1 without a bookmark
};

// The actions the object's bookmark can take: all seven for object -1;
// otherwise those whose field the object has, with the user's current one.
BookmarkActions ListBookmarkActions(int objectId);

// Stores the current user's bookmark action for the object. Without a
// bookmark it first asks whether to add one; No stores nothing. True when
// stored.
bool ChooseBookmarkAction(int objectId, int action);

// 1 when the object has a value row for the field, else 0 (also after a
// reported database error).
int CheckField(int objectId, int fieldId, db::Database& db);

namespace db {

// The throwing forms, on an open connection.
void ReadDetails(Database& db, int objectId, const std::string& userKey, DetailsValues& values);
// No transaction of its own. True when it wrote.
bool WriteDetails(Database& db, int objectId, const DetailsSettings& loaded, const DetailsSettings& edited,
                  int userId, const std::string& userKey);

}  // namespace db
}  // namespace keyward
