/*
 * Holds the exact DDL texts of the database format together with the catalogue of built-in fields
 * and templates. CurrentSchema puts the base tables first, then the later tables, then only the
 * newest form of each trigger, giving the creation order of a new file. BuiltinFields derives ids
 * 1 to 150 from a name map, a type switch and a few flag rules. BuiltinTemplates gives each
 * template its own field ids merged with the common ones and sorted.
 */
#include "core/db/schema.h"

#include <algorithm>
#include <map>

#include "core/resources/strings.h"

namespace keyward::schema {

// None of these tables declares foreign keys, so removing dependent rows is left to the triggers
// below. The is_encrypted defaults differ: param rows start at 0 (data key), while user_param and
// field rows start at 1 (user key).
const std::vector<std::string> kBaseTables = {
    "CREATE TABLE param (param_id CHAR NOT NULL PRIMARY KEY UNIQUE, value CHAR, "
    "is_encrypted INTEGER NOT NULL DEFAULT '0')",

    "CREATE TABLE user_param (user_id INTEGER NOT NULL, param_id CHAR NOT NULL, value CHAR, "
    "is_encrypted INTEGER NOT NULL DEFAULT '1', PRIMARY KEY (user_id, param_id))",

    "CREATE TABLE user (user_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE, "
    "name VARCHAR NOT NULL UNIQUE DEFAULT 'Administrator', check_string VARCHAR NOT NULL, "
    "computer VARCHAR, is_registered INTEGER, custom_1 VARCHAR, custom_2 VARCHAR, custom_3 VARCHAR, "
    "custom_4 VARCHAR, custom_5 VARCHAR, icon INTEGER NOT NULL DEFAULT '0', description VARCHAR)",

    "CREATE TABLE folder (folder_id INTEGER NOT NULL PRIMARY KEY UNIQUE, "
    "name CHAR NOT NULL DEFAULT 'New Folder', parent_id INTEGER, type INTEGER, no_move INTEGER NOT NULL, "
    "custom_1 VARCHAR, custom_2 VARCHAR, custom_3 VARCHAR, custom_4 VARCHAR, custom_5 VARCHAR, "
    "sorte INTEGER NOT NULL, description CHAR, visible INTEGER NOT NULL DEFAULT '1')",

    "CREATE TABLE folder_param (folder_id INTEGER NOT NULL, user_id INTEGER NOT NULL, "
    "icon_open INTEGER NOT NULL DEFAULT '0', icon_close INTEGER NOT NULL DEFAULT '0', "
    "expand INTEGER NOT NULL DEFAULT '1', sort_column INTEGER NOT NULL DEFAULT '1', "
    "sort_asc INTEGER NOT NULL DEFAULT '1', font_name VARCHAR NOT NULL DEFAULT 'Arial', "
    "font_size INTEGER NOT NULL DEFAULT '8', font_color NUMERIC NOT NULL DEFAULT '0', "
    "font_bold INTEGER NOT NULL DEFAULT '0', custom_1 VARCHAR, custom_2 VARCHAR, custom_3 VARCHAR, "
    "custom_4 VARCHAR, custom_5 VARCHAR, is_selected INTEGER NOT NULL DEFAULT '0', "
    "show_number FLOAT DEFAULT '0', PRIMARY KEY (folder_id, user_id))",

    "CREATE TABLE list_field (folder_id INTEGER NOT NULL, user_id INTEGER NOT NULL, "
    "field_id INTEGER NOT NULL, forder INTEGER, sorte INTEGER NOT NULL DEFAULT '0', "
    "asc INTEGER NOT NULL DEFAULT '1', custom_1 CHAR, custom_2 CHAR, custom_3 CHAR, custom_4 CHAR, "
    "custom_5 CHAR, width INTEGER NOT NULL DEFAULT '100', visible INTEGER NOT NULL DEFAULT '1', "
    "align INTEGER NOT NULL DEFAULT '0', disablesizing INTEGER NOT NULL DEFAULT '0', "
    "is_bitmap INTEGER NOT NULL DEFAULT '1', PRIMARY KEY (folder_id, user_id, field_id))",

    "CREATE TABLE template (template_id INTEGER NOT NULL PRIMARY KEY UNIQUE, name CHAR NOT NULL UNIQUE, "
    "icon INTEGER NOT NULL DEFAULT '0', is_enable INTEGER NOT NULL DEFAULT '0', custom_1 CHAR, "
    "custom_2 CHAR, custom_3 CHAR, custom_4 CHAR, custom_5 CHAR)",

    "CREATE TABLE field (field_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE, name CHAR NOT NULL, "
    "type CHAR DEFAULT 'string' NOT NULL, format CHAR, is_custom INTEGER DEFAULT '0', "
    "is_web INTEGER DEFAULT '0', custom_1 CHAR, custom_2 CHAR, custom_3 CHAR, custom_4 CHAR, "
    "custom_5 CHAR, icon INTEGER, is_list INTEGER DEFAULT '0' NOT NULL, listorder INTEGER, "
    "is_encrypted INTEGER DEFAULT '1' NOT NULL, is_popupmenu INTEGER DEFAULT '1')",

    "CREATE TABLE \"object\" (object_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE, "
    "folder_id INTEGER NOT NULL, icon INTEGER NOT NULL DEFAULT '0', "
    "color NUMERIC NOT NULL DEFAULT '16777215', is_default INTEGER NOT NULL DEFAULT '0', "
    "favourite INTEGER NOT NULL DEFAULT '0', custom_1 CHAR, custom_2 CHAR, custom_3 CHAR, "
    "custom_4 CHAR, custom_5 CHAR, is_visible FLOAT NOT NULL DEFAULT '1', "
    "is_expdmsg INTEGER DEFAULT '0')",

    "CREATE TABLE object_data (field_id INTEGER NOT NULL, object_id INTEGER NOT NULL, value CHAR, "
    "web_id CHAR, web_type CHAR, is_ignore INTEGER NOT NULL DEFAULT '0', custom_1 CHAR, "
    "custom_2 CHAR, custom_3 CHAR, custom_4 CHAR, custom_5 CHAR, "
    "is_history INTEGER NOT NULL DEFAULT '1', showpassword INTEGER NOT NULL DEFAULT '0', "
    "PRIMARY KEY (field_id, object_id))",

    "CREATE TABLE object_data_history (object_id INTEGER NOT NULL, field_id INTEGER NOT NULL, "
    "history_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, data CHAR, value CHAR)",
};

const char kCreateBookmarks[] =
    "CREATE TABLE bookmarks (user_id INTEGER NOT NULL,object_id INTEGER NOT NULL, action INTEGER "
    "DEFAULT '1', custom_1 CHAR, custom_2 CHAR, custom_3 CHAR, custom_4 CHAR, custom_5 CHAR)";

const char kCreateSearchHistory[] =
    "CREATE TABLE search_history (user_id INTEGER NOT NULL,history_id INTEGER NOT NULL PRIMARY KEY "
    "AUTOINCREMENT,value CHAR);";

const char kCreateWebformParam[] =
    "CREATE TABLE webform_param (user_id INTEGER NOT NULL DEFAULT '1',\tobject_id INTEGER NOT NULL, "
    "action INTEGER NOT NULL DEFAULT '3', custom_1 VARCHAR,custom_2 VARCHAR,custom_3 VARCHAR, "
    "custom_4 VARCHAR, custom_5 VARCHAR,PRIMARY KEY (user_id, object_id));";

const char kCreateFiles[] =
    "CREATE TABLE files (file_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE, object_id INTEGER, "
    "name CHAR,path CHAR,value blob, custom_1 CHAR, custom_2 CHAR, custom_3 CHAR, custom_4 CHAR, "
    "custom_5 CHAR);";

const char kCreateLogfile[] =
    "CREATE TABLE logfile (event_id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT UNIQUE,Date CHAR,"
    "Event CHAR, Object INTEGER, Information CHAR, User INTEGER, Computer CHAR, IPAddress CHAR, "
    "custom_1 CHAR, custom_2 CHAR, custom_3 CHAR, custom_4 CHAR, custom_5 CHAR);";

const char kCreateTemplateFields[] =
    "CREATE TABLE template_fields (template_id INTEGER NOT NULL,field_id INTEGER NOT NULL, "
    "exphtmlvisible INTEGER DEFAULT '1', exptxtvisible INTEGER DEFAULT '1', expxmlvisible INTEGER "
    "DEFAULT '1', exphtmlsorte INTEGER, exptxtsorte INTEGER, expxmlsorte INTEGER, custom_1 VARCHAR, "
    "custom_2 VARCHAR, custom_3 VARCHAR, custom_4 VARCHAR, custom_5 VARCHAR,PRIMARY KEY (template_id, "
    "field_id));";

// This form lacks the webform_param delete because that table only arrives at version 12. It
// shares the name delete_user with the current form, so SQLite rejects creating one while the
// other exists.
const char kTriggerDeleteUserV11[] =
    "CREATE TRIGGER delete_user BEFORE DELETE ON user BEGIN DELETE FROM folder_param WHERE user_id = "
    "old.user_id; DELETE FROM list_field WHERE user_id = old.user_id; DELETE FROM user_param WHERE "
    "user_id = old.user_id; DELETE FROM bookmarks WHERE user_id = old.user_id;  DELETE FROM "
    "search_history WHERE user_id = old.user_id; END;";

const char kTriggerDeleteUser[] =
    "CREATE TRIGGER delete_user BEFORE DELETE ON user BEGIN DELETE FROM folder_param WHERE user_id = "
    "old.user_id; DELETE FROM list_field WHERE user_id = old.user_id; DELETE FROM user_param WHERE "
    "user_id = old.user_id; DELETE FROM bookmarks WHERE user_id = old.user_id;  DELETE FROM "
    "search_history WHERE user_id = old.user_id; DELETE FROM webform_param WHERE user_id = "
    "old.user_id; END;";

// This form differs from the current delete_object only by not clearing files, which version 13
// adds.
const char kTriggerDeleteObjectV12[] =
    "CREATE TRIGGER delete_object BEFORE DELETE ON object BEGIN DELETE FROM object_data WHERE object_id "
    "= old.object_id; DELETE FROM object_data_history WHERE object_id = old.object_id; DELETE FROM "
    "bookmarks\tWHERE object_id = old.object_id; DELETE\tFROM webform_param WHERE object_id = "
    "old.object_id; END;";

const char kTriggerDeleteObject[] =
    "CREATE TRIGGER delete_object BEFORE DELETE ON object BEGIN DELETE FROM object_data WHERE object_id "
    "= old.object_id; DELETE FROM object_data_history WHERE object_id = old.object_id; DELETE FROM "
    "bookmarks\tWHERE object_id = old.object_id; DELETE\tFROM webform_param WHERE object_id = "
    "old.object_id; DELETE\tFROM files WHERE object_id = old.object_id; END;";

// The DELETE FROM object inside this body fires delete_object for each of the folder's objects, so
// their values, history, bookmarks, webform parameters and files go with them.
const char kTriggerDeleteFolder[] =
    "CREATE TRIGGER delete_folder BEFORE DELETE ON folder BEGIN DELETE FROM folder_param WHERE folder_id "
    "= old.folder_id; DELETE FROM list_field WHERE folder_id = old.folder_id; DELETE FROM object WHERE "
    "folder_id = old.folder_id; END;";

// Triggers come after the tables they are attached to. The older V11 and V12 trigger forms are
// used only by upgrade steps and are not part of a new file.
std::vector<std::string> CurrentSchema() {
  std::vector<std::string> all = kBaseTables;
  for (const char* ddl :
       {kCreateBookmarks, kCreateSearchHistory, kCreateWebformParam, kCreateFiles, kCreateLogfile,
        kCreateTemplateFields, kTriggerDeleteUser, kTriggerDeleteObject, kTriggerDeleteFolder}) {
    all.emplace_back(ddl);
  }
  return all;
}

namespace {

// Names of the built-in fields that the program does not rename itself.
const std::map<int, const char*>& OwnFieldNames() {
  // A function-local static, built on the first call and shared by reference afterwards. Ids 98
  // and 99 are left out because FieldName takes them from string resources, and 111 to 150 have no
  // entry.
  static const std::map<int, const char*> names = {
      {1, "Subject"},
      {2, "Template"},
      {3, "Created"},
      {4, "Created By"},
      {5, "Modified"},
      {6, "Modified By"},
      {7, "Comments"},
      {8, "Expires"},
      {9, "User Name"},
      {10, "Password"},
      {11, "URL"},
      {12, "Alternative URL"},
      {13, "Title"},
      {14, "Last Name"},
      {15, "First Name"},
      {16, "Middle Name"},
      {17, "Nickname"},
      {18, "Spouse"},
      {19, "Job Title"},
      {20, "Company"},
      {21, "E-mail"},
      {22, "E-mail 2"},
      {23, "E-mail 3"},
      {24, "ICQ"},
      {25, "Department"},
      {26, "MSN ID"},
      {27, "AOL IM"},
      {28, "Google IM"},
      {29, "Messenger ID"},
      {30, "Yahoo ID"},
      {31, "AOL Name"},
      {32, "Other Messenger"},
      {33, "Anniversary"},
      {34, "Birthday"},
      {35, "Children"},
      {36, "Gender"},
      {37, "Phone"},
      {38, "Assistant Phone"},
      {39, "Business Phone"},
      {40, "Company Phone"},
      {41, "Home Phone"},
      {42, "Other Phone"},
      {43, "Business Fax"},
      {44, "Home Fax"},
      {45, "Mobile Phone"},
      {46, "Mobile Phone 2"},
      {47, "Car Phone"},
      {48, "Pager"},
      {49, "Other Fax"},
      {50, "Business Address"},
      {51, "Home Address"},
      {52, "Other Address"},
      {53, "Country/Region"},
      {54, "Office Location"},
      {55, "Manager"},
      {56, "Personal Home Page"},
      {57, "Assistant"},
      {58, "State"},
      {59, "ZIP/Postal Code"},
      {60, "Business Home Page"},
      {61, "Hobbies"},
      {62, "Language"},
      {63, "Account"},
      {64, "Customer ID"},
      {65, "Government ID"},
      {66, "Number"},
      {67, "Card Type"},
      {68, "Card Number"},
      {69, "Cardholder"},
      {70, "Valid From"},
      {71, "Valid Until"},
      {72, "Security Code"},
      {73, "Card PIN"},
      {74, "Issuing Bank"},
      {75, "Bank Phone"},
      {76, "Credit Limit"},
      {77, "Billing Address"},
      {78, "Card Web Site"},
      {79, "Profession"},
      {80, "Bank Name"},
      {81, "Account Holder"},
      {82, "Account Number"},
      {83, "Routing Number"},
      {84, "IBAN"},
      {85, "SWIFT/BIC"},
      {86, "Branch Address"},
      {87, "Branch Phone"},
      {88, "Online Banking ID"},
      {89, "User ID (default)"},
      {90, "Password (default)"},
      {91, "Password Question"},
      {92, "Password Answer"},
      {93, "Reference"},
      {94, "Incoming Mail Server"},
      {95, "Outgoing Mail Server"},
      {96, "Incoming Server Type"},
      {97, "Display Name"},
      {100, "WebForm URL"},
      {101, "SuperPaste"},
      {102, "City"},
      {103, "Mobile Operator"},
      {104, "PIN1"},
      {105, "PUK1"},
      {106, "PIN2"},
      {107, "PUK2"},
      {108, "Model"},
      {109, "IMEI"},
      {110, "Remote Dir"},
  };
  return names;
}

std::string FieldName(int id) {
  if (id == 98) return LoadString(238);
  if (id == 99) return LoadString(239);
  const auto& names = OwnFieldNames();
  const auto it = names.find(id);
  // Any id without an entry gets a generated name: id 111 becomes "Reserved 111".
  return it != names.end() ? it->second : "Reserved " + std::to_string(id);
}

// Ids not listed, including the reserved 111 to 150, are plain strings.
const char* FieldType(int id) {
  switch (id) {
    case 2:
    case 4:
    case 6:
    case 66:
    case 98:
    case 99:
      return "int";
    case 3:
    case 5:
    case 8:
    case 34:
      return "date";
    case 10:
      return "password";
    case 11:
    case 12:
    case 56:
    case 60:
    case 100:
      return "url";
    case 33:
      return "data";
    default:
      return "string";
  }
}

// Both ends are inclusive: Range(13, 24) gives 12 ids. A first greater than last gives an empty
// list.
std::vector<int> Range(int first, int last) {
  std::vector<int> ids;
  for (int i = first; i <= last; ++i) ids.push_back(i);
  return ids;
}

// Each template gets fields 1 to 8 and 101 besides its own, sorted ascending. Login, for example,
// becomes 1..8, 9, 10, 11, 12, 101. Duplicates are not removed, so an own list must not repeat a
// common id.
std::vector<int> WithCommonFields(std::vector<int> own) {
  std::vector<int> ids = Range(1, 8);
  ids.push_back(101);
  ids.insert(ids.end(), own.begin(), own.end());
  std::sort(ids.begin(), ids.end());
  return ids;
}

// Keeps the parts in the order given without sorting; WithCommonFields sorts afterwards.
std::vector<int> Concat(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> ids;
  for (const auto& part : parts) ids.insert(ids.end(), part.begin(), part.end());
  return ids;
}

}  // namespace

std::vector<BuiltinField> BuiltinFields() {
  std::vector<BuiltinField> fields;
  for (int id = 1; id <= 150; ++id) {
    // The initializer order is id, type, isEncrypted 1, isPopupMenu 1, isList 0, listOrder 0, icon
    // 0, name, so a field starts under the user key with the popup menu on and outside the list.
    BuiltinField f{id, FieldType(id), 1, 1, 0, 0, 0, FieldName(id)};
    // Fields 1 to 8 are listed, but only 1 to 4 get a list position and an icon equal to their id.
    // Field 3 gets order 3 and icon 3, while field 7 is listed with order 0 and icon 0.
    if (id <= 8) {
      f.isList = 1;
      f.listOrder = id <= 4 ? id : 0;
      f.icon = id <= 4 ? id : 0;
    }
    // Only these three fields are kept under the data key.
    if (id == 1 || id == 2 || id == 100) f.isEncrypted = 0;
    // The popup menu is turned off for 2 to 6, 23, 98 to 99 and 101 to 110; the other ids,
    // including the reserved ones, keep it on.
    if ((id >= 2 && id <= 6) || id == 23 || (id >= 98 && id <= 99) || (id >= 101 && id <= 110)) {
      f.isPopupMenu = 0;
    }
    fields.push_back(f);
  }
  return fields;
}

std::vector<BuiltinTemplate> BuiltinTemplates() {
  // Contact's own fields come from ranges and single ids, 42 in all, which gives 51 once the nine
  // common fields are added.
  const std::vector<int> contact = Concat({Range(13, 24),
                                           {26, 27, 28, 30, 31},
                                           Range(33, 37),
                                           {39, 41},
                                           Range(43, 47),
                                           Range(50, 53),
                                           {56, 58, 59, 79},
                                           Range(89, 92),
                                           {102}});
  // The initializer order is id, icon, name, fields, exportSwitches, numberedFields. Templates 1
  // to 6 have literal names and 7 to 9 take theirs from string resources. Only 8 and 9 have both
  // switches false.
  return {
      {1, 173, "Note", WithCommonFields({}), true, true},
      {2, 25, "Login", WithCommonFields({9, 10, 11, 12}), true, true},
      {3, 165, "Credit Card", WithCommonFields(Range(67, 78)), true, true},
      {4, 80, "Bank Account", WithCommonFields(Range(80, 88)), true, true},
      {5, 174, "Contact", WithCommonFields(contact), true, true},
      {6, 176, "E-mail Account", WithCommonFields(Concat({{9, 10, 11, 21}, Range(94, 97)})), true, true},
      {7, 187, LoadString(237), WithCommonFields({98, 99, 100}), true, true},
      {8, 149, LoadString(247), WithCommonFields(Concat({{11, 37}, Range(103, 109)})), false, false},
      {9, 119, LoadString(248), WithCommonFields({9, 10, 11, 110}), false, false},
  };
}

}  // namespace keyward::schema
