// The file format of a new database, checked against the declared columns,
// triggers and built-in rows rather than against the code that writes them.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "core/crypto/encryption.h"
#include "core/db/schema.h"
#include "core/db/sqlite.h"
#include "tests/support/database.h"

using keyward::CEncryption;
using keyward::CheckStringMatches;
using keyward::DataKeyEncryption;

namespace {

using keyward::db::Database;
using keyward::db::Query;

// Columns as "name type notnull default pk", one per entry; "c5 TYPE" stands
// for custom_1 .. custom_5 of that type. "-" is no default.
const std::map<std::string, std::vector<std::string>> kDeclaredColumns = {
    {"param", {"param_id CHAR 1 - 1", "value CHAR 0 - 0", "is_encrypted INTEGER 1 '0' 0"}},
    {"user_param",
     {"user_id INTEGER 1 - 1", "param_id CHAR 1 - 2", "value CHAR 0 - 0", "is_encrypted INTEGER 1 '1' 0"}},
    {"user",
     {"user_id INTEGER 1 - 1", "name VARCHAR 1 'Administrator' 0", "check_string VARCHAR 1 - 0",
      "computer VARCHAR 0 - 0", "is_registered INTEGER 0 - 0", "c5 VARCHAR", "icon INTEGER 1 '0' 0",
      "description VARCHAR 0 - 0"}},
    {"folder",
     {"folder_id INTEGER 1 - 1", "name CHAR 1 'New Folder' 0", "parent_id INTEGER 0 - 0",
      "type INTEGER 0 - 0", "no_move INTEGER 1 - 0", "c5 VARCHAR", "sorte INTEGER 1 - 0",
      "description CHAR 0 - 0", "visible INTEGER 1 '1' 0"}},
    {"folder_param",
     {"folder_id INTEGER 1 - 1", "user_id INTEGER 1 - 2", "icon_open INTEGER 1 '0' 0",
      "icon_close INTEGER 1 '0' 0", "expand INTEGER 1 '1' 0", "sort_column INTEGER 1 '1' 0",
      "sort_asc INTEGER 1 '1' 0", "font_name VARCHAR 1 'Arial' 0", "font_size INTEGER 1 '8' 0",
      "font_color NUMERIC 1 '0' 0", "font_bold INTEGER 1 '0' 0", "c5 VARCHAR", "is_selected INTEGER 1 '0' 0",
      "show_number FLOAT 0 '0' 0"}},
    {"list_field",
     {"folder_id INTEGER 1 - 1", "user_id INTEGER 1 - 2", "field_id INTEGER 1 - 3", "forder INTEGER 0 - 0",
      "sorte INTEGER 1 '0' 0", "asc INTEGER 1 '1' 0", "c5 CHAR", "width INTEGER 1 '100' 0",
      "visible INTEGER 1 '1' 0", "align INTEGER 1 '0' 0", "disablesizing INTEGER 1 '0' 0",
      "is_bitmap INTEGER 1 '1' 0"}},
    {"template",
     {"template_id INTEGER 1 - 1", "name CHAR 1 - 0", "icon INTEGER 1 '0' 0", "is_enable INTEGER 1 '0' 0",
      "c5 CHAR"}},
    {"field",
     {"field_id INTEGER 1 - 1", "name CHAR 1 - 0", "type CHAR 1 'string' 0", "format CHAR 0 - 0",
      "is_custom INTEGER 0 '0' 0", "is_web INTEGER 0 '0' 0", "c5 CHAR", "icon INTEGER 0 - 0",
      "is_list INTEGER 1 '0' 0", "listorder INTEGER 0 - 0", "is_encrypted INTEGER 1 '1' 0",
      "is_popupmenu INTEGER 0 '1' 0"}},
    {"object",
     {"object_id INTEGER 1 - 1", "folder_id INTEGER 1 - 0", "icon INTEGER 1 '0' 0",
      "color NUMERIC 1 '16777215' 0", "is_default INTEGER 1 '0' 0", "favourite INTEGER 1 '0' 0", "c5 CHAR",
      "is_visible FLOAT 1 '1' 0", "is_expdmsg INTEGER 0 '0' 0"}},
    {"object_data",
     {"field_id INTEGER 1 - 1", "object_id INTEGER 1 - 2", "value CHAR 0 - 0", "web_id CHAR 0 - 0",
      "web_type CHAR 0 - 0", "is_ignore INTEGER 1 '0' 0", "c5 CHAR", "is_history INTEGER 1 '1' 0",
      "showpassword INTEGER 1 '0' 0"}},
    {"object_data_history",
     {"object_id INTEGER 1 - 0", "field_id INTEGER 1 - 0", "history_id INTEGER 1 - 1", "data CHAR 0 - 0",
      "value CHAR 0 - 0"}},
    {"bookmarks", {"user_id INTEGER 1 - 0", "object_id INTEGER 1 - 0", "action INTEGER 0 '1' 0", "c5 CHAR"}},
    {"search_history", {"user_id INTEGER 1 - 0", "history_id INTEGER 1 - 1", "value CHAR 0 - 0"}},
    {"webform_param",
     {"user_id INTEGER 1 '1' 1", "object_id INTEGER 1 - 2", "action INTEGER 1 '3' 0", "c5 VARCHAR"}},
    {"files",
     {"file_id INTEGER 1 - 1", "object_id INTEGER 0 - 0", "name CHAR 0 - 0", "path CHAR 0 - 0",
      "value BLOB 0 - 0", "c5 CHAR"}},
    {"logfile",
     {"event_id INTEGER 1 - 1", "Date CHAR 0 - 0", "Event CHAR 0 - 0", "Object INTEGER 0 - 0",
      "Information CHAR 0 - 0", "User INTEGER 0 - 0", "Computer CHAR 0 - 0", "IPAddress CHAR 0 - 0",
      "c5 CHAR"}},
    {"template_fields",
     {"template_id INTEGER 1 - 1", "field_id INTEGER 1 - 2", "exphtmlvisible INTEGER 0 '1' 0",
      "exptxtvisible INTEGER 0 '1' 0", "expxmlvisible INTEGER 0 '1' 0", "exphtmlsorte INTEGER 0 - 0",
      "exptxtsorte INTEGER 0 - 0", "expxmlsorte INTEGER 0 - 0", "c5 VARCHAR"}},
};

// Expands each "c5 TYPE" entry into five entries, custom_1 to custom_5, with notnull 0, no default
// and pk 0. The other entries keep their place. For example, "c5 CHAR" becomes "custom_1 CHAR 0 -
// 0" up to "custom_5 CHAR 0 - 0". Order matters because table_info lists columns in declaration
// order.
std::vector<std::string> Expand(const std::vector<std::string>& columns) {
  std::vector<std::string> out;
  for (const auto& c : columns) {
    // A prefix test: rfind from position 0 can only match at the start.
    if (c.rfind("c5 ", 0) == 0) {
      for (int i = 1; i <= 5; ++i)
        out.push_back("custom_" + std::to_string(i) + " " + c.substr(3) + " 0 - 0");
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Each test gets its own copy of the image, with no session opened.
class NewDatabase : public testing::Test {
 protected:
  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
};

TEST_F(NewDatabase, ColumnsAreDeclaredAsTheFormatSays) {
  Database db(path);
  std::set<std::string> tables;
  // The image must hold exactly the declared tables, no more and no fewer.
  for (Query q = db.ExecQuery("SELECT name FROM sqlite_master WHERE type = 'table'"); !q.Eof(); q.NextRow()) {
    tables.insert(q.GetString(0));
  }
  // SQLite creates sqlite_sequence itself for AUTOINCREMENT tables, so it is not part of the
  // declared format.
  tables.erase("sqlite_sequence");
  std::set<std::string> expectedTables;
  for (const auto& [table, columns] : kDeclaredColumns) expectedTables.insert(table);
  EXPECT_EQ(tables, expectedTables);

  for (const auto& [table, columns] : kDeclaredColumns) {
    std::vector<std::string> actual;
    // table_info reports each column's declared type, notnull flag, default as SQL text (hence '0'
    // with quotes) and pk position. The pk position is 1-based inside the key, so a 2 marks the
    // second key column. A NULL default becomes "-" through GetString's fallback.
    for (Query q = db.ExecQuery("PRAGMA table_info(\"" + table + "\")"); !q.Eof(); q.NextRow()) {
      actual.push_back(q.GetString("name") + " " + q.GetString("type") + " " + q.GetString("notnull") + " " +
                       q.GetString("dflt_value", "-") + " " + q.GetString("pk"));
    }
    // A vector comparison, so order, count and every attribute must all match.
    EXPECT_EQ(actual, Expand(columns)) << table;
  }
}

TEST_F(NewDatabase, TriggersAreStoredWordForWord) {
  // sqlite_master keeps the CREATE text as written, so the tabs and spacing here must match
  // character for character.
  const char* deleteObject =
      "CREATE TRIGGER delete_object BEFORE DELETE ON object BEGIN DELETE FROM object_data WHERE object_id = "
      "old.object_id; DELETE FROM object_data_history WHERE object_id = old.object_id; DELETE FROM "
      "bookmarks\tWHERE object_id = old.object_id; DELETE\tFROM webform_param WHERE object_id = "
      "old.object_id; DELETE\tFROM files WHERE object_id = old.object_id; END";
  EXPECT_EQ(kwtest::QueryText(path, "SELECT sql FROM sqlite_master WHERE name = 'delete_object'"),
            deleteObject);
  // Only a fragment of delete_user is checked: clearing search_history followed by webform_param.
  EXPECT_NE(kwtest::QueryText(path, "SELECT sql FROM sqlite_master WHERE name = 'delete_user'")
                .find("search_history WHERE user_id = old.user_id; DELETE FROM webform_param"),
            std::string::npos);
  // QueryText returns the count as text, so exactly three triggers exist.
  EXPECT_EQ(kwtest::QueryText(path, "SELECT count(*) FROM sqlite_master WHERE type = 'trigger'"), "3");
}

TEST_F(NewDatabase, IsAtTheCurrentVersionAndIntact) {
  EXPECT_EQ(kwtest::QueryText(path, "PRAGMA integrity_check"), "ok");
  const CEncryption data = DataKeyEncryption();
  // The format version and the other version parameter are stored under the data key.
  EXPECT_EQ(data.Decrypt(kwtest::QueryText(path, "SELECT value FROM param WHERE param_id = 'dbversion'")),
            "17");
  EXPECT_EQ(data.Decrypt(kwtest::QueryText(path, "SELECT value FROM param WHERE param_id = 'autversion'")),
            "1");
  // A new image has no parameter flagged for the user key.
  EXPECT_EQ(kwtest::QueryText(path, "SELECT count(*) FROM param WHERE is_encrypted <> 0"), "0");
}

TEST_F(NewDatabase, AdministratorLogsOnWithTheEmptyPassword) {
  const CEncryption data = DataKeyEncryption();
  Database db(path);
  Query q = db.ExecQuery("SELECT user_id, name, check_string, custom_1, custom_2 FROM user");
  ASSERT_FALSE(q.Eof());
  EXPECT_EQ(q.GetInt(0), 1);
  EXPECT_EQ(data.Decrypt(q.GetString(1)), "Administrator");
  // The check string must accept the empty password.
  EXPECT_TRUE(CheckStringMatches("", q.GetString(2)));
  // custom_1 is plain "0", while custom_2 holds a slash-separated list under the data key.
  EXPECT_EQ(q.GetString(3), "0");
  EXPECT_EQ(data.Decrypt(q.GetString(4)), "1/1/1/1/0/1/0/0/0/0/0");
  // Stepping past the first row must reach Eof, so the image holds one user only.
  q.NextRow();
  EXPECT_TRUE(q.Eof());
}

// An inclusive range of built-in field ids that share one type and one pair of flags.
struct FieldRange {
  int first, last;
  const char* type;
  int isEncrypted, isPopupMenu;
};

TEST_F(NewDatabase, BuiltinFieldsCarryTheirTypesAndFlags) {
  // The ranges run without gaps from 1 to 150. Together with the count of 150 below, this means
  // there are no extra or missing built-in fields.
  const FieldRange ranges[] = {
      {1, 1, "string", 0, 1},     {2, 2, "int", 0, 0},        {3, 3, "date", 1, 0},
      {4, 4, "int", 1, 0},        {5, 5, "date", 1, 0},       {6, 6, "int", 1, 0},
      {7, 7, "string", 1, 1},     {8, 8, "date", 1, 1},       {9, 9, "string", 1, 1},
      {10, 10, "password", 1, 1}, {11, 12, "url", 1, 1},      {13, 22, "string", 1, 1},
      {23, 23, "string", 1, 0},   {24, 32, "string", 1, 1},   {33, 33, "data", 1, 1},
      {34, 34, "date", 1, 1},     {35, 55, "string", 1, 1},   {56, 56, "url", 1, 1},
      {57, 59, "string", 1, 1},   {60, 60, "url", 1, 1},      {61, 65, "string", 1, 1},
      {66, 66, "int", 1, 1},      {67, 97, "string", 1, 1},   {98, 99, "int", 1, 0},
      {100, 100, "url", 0, 1},    {101, 110, "string", 1, 0}, {111, 150, "string", 1, 1},
  };
  Database db(path);
  for (const auto& r : ranges) {
    for (int id = r.first; id <= r.last; ++id) {
      Query q = db.ExecQuery(
          "SELECT type, is_encrypted, is_popupmenu, is_custom, is_web, is_list FROM field WHERE field_id = ?",
          {id});
      ASSERT_FALSE(q.Eof()) << id;
      EXPECT_EQ(q.GetString(0), r.type) << id;
      EXPECT_EQ(q.GetInt(1), r.isEncrypted) << id;
      EXPECT_EQ(q.GetInt(2), r.isPopupMenu) << id;
      EXPECT_EQ(q.GetInt(3), 0) << id;
      EXPECT_EQ(q.GetInt(4), 0) << id;
      // Only fields 1 to 8 are list fields.
      EXPECT_EQ(q.GetInt(5), id <= 8 ? 1 : 0) << id;
    }
  }
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM field"), 150);
  const CEncryption data = DataKeyEncryption();
  const std::map<int, std::string> named = {{1, "Subject"},    {7, "Comments"},      {98, "Show on Toolbar"},
                                            {99, "Autologin"}, {100, "WebForm URL"}, {101, "SuperPaste"},
                                            {102, "City"},     {109, "IMEI"},        {110, "Remote Dir"}};
  // Built-in names are stored under the data key, like custom ones.
  for (const auto& [id, name] : named) {
    EXPECT_EQ(data.Decrypt(kwtest::QueryText(path, "SELECT name FROM field WHERE field_id = ?", {id})), name);
  }
}

// Each built-in template holds its own fields plus the nine common ones (1 to 8 and 101). Template
// 1 has only the nine.
TEST_F(NewDatabase, BuiltinTemplatesHaveTheirFieldsAndIcons) {
  const struct {
    int id, icon;
    std::vector<int> ownFields;
  } templates[] = {
      {1, 173, {}},
      {2, 25, {9, 10, 11, 12}},
      {3, 165, {67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78}},
      {4, 80, {80, 81, 82, 83, 84, 85, 86, 87, 88}},
      {5, 174, {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 28, 30, 31, 33, 34, 35, 36,
                37, 39, 41, 43, 44, 45, 46, 47, 50, 51, 52, 53, 56, 58, 59, 79, 89, 90, 91, 92, 102}},
      {6, 176, {9, 10, 11, 21, 94, 95, 96, 97}},
      {7, 187, {98, 99, 100}},
      {8, 149, {11, 37, 103, 104, 105, 106, 107, 108, 109}},
      {9, 119, {9, 10, 11, 110}},
  };
  Database db(path);
  for (const auto& t : templates) {
    std::set<int> expected(t.ownFields.begin(), t.ownFields.end());
    // The common fields are added to every expected set.
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 101}) expected.insert(id);
    std::set<int> actual;
    for (Query q = db.ExecQuery("SELECT field_id FROM template_fields WHERE template_id = ?", {t.id});
         !q.Eof(); q.NextRow()) {
      actual.insert(q.GetInt(0));
    }
    EXPECT_EQ(actual, expected) << "template " << t.id;
    EXPECT_EQ(db.ScalarInt("SELECT icon FROM template WHERE template_id = ?", {t.id}), t.icon) << t.id;
    EXPECT_EQ(db.ScalarInt("SELECT is_enable FROM template WHERE template_id = ?", {t.id}), 1) << t.id;
  }
  // Positions are numbered per template by field id, as the version 15
  // upgrade numbers them; templates added after it have none.
  EXPECT_EQ(kwtest::QueryText(path,
                              "SELECT group_concat(exphtmlsorte || '/' || field_id) FROM (SELECT * FROM "
                              "template_fields WHERE template_id = 7 ORDER BY field_id)"),
            "1/1,2/2,3/3,4/4,5/5,6/6,7/7,8/8,9/98,10/99,11/100,12/101");
  // Templates 8 and 9 carry NULL positions.
  EXPECT_EQ(kwtest::QueryInt(path,
                             "SELECT count(*) FROM template_fields WHERE template_id >= 8 AND "
                             "exphtmlsorte IS NOT NULL"),
            0);
  const CEncryption data = DataKeyEncryption();
  EXPECT_EQ(data.Decrypt(kwtest::QueryText(path, "SELECT name FROM template WHERE template_id = 7")),
            "WebForm");
  EXPECT_EQ(data.Decrypt(kwtest::QueryText(path, "SELECT name FROM template WHERE template_id = 8")),
            "Cell Phone");
  EXPECT_EQ(data.Decrypt(kwtest::QueryText(path, "SELECT name FROM template WHERE template_id = 9")),
            "FTP Server");
}

TEST_F(NewDatabase, DeletingAUserRemovesOnlyTheirRows) {
  Database db(path);
  db.Execute("INSERT INTO user (user_id, name, check_string) VALUES (2, 'u2', 'c')");
  for (int user : {1, 2}) {
    // For folder_param and list_field, the first pass writes user id 99 rather than 1.
    db.Execute("INSERT INTO folder_param (folder_id, user_id) VALUES (2, ?)", {user == 1 ? 99 : 2});
    db.Execute("INSERT INTO list_field (folder_id, user_id, field_id) VALUES (2, ?, 1)",
               {user == 1 ? 99 : 2});
    db.Execute("INSERT INTO user_param (user_id, param_id, value) VALUES (?, 'p2', 'v')", {user});
    db.Execute("INSERT INTO bookmarks (user_id, object_id) VALUES (?, 5)", {user});
    db.Execute("INSERT INTO search_history (user_id, value) VALUES (?, 'x')", {user});
    db.Execute("INSERT INTO webform_param (user_id, object_id) VALUES (?, 5)", {user});
  }
  // folder_param therefore holds only the image's own rows for user 1. Added to user_param's rows
  // for user 1, this gives a total that deleting user 2 must leave unchanged.
  const int before = db.ScalarInt("SELECT count(*) FROM folder_param WHERE user_id = 1") +
                     db.ScalarInt("SELECT count(*) FROM user_param WHERE user_id = 1");
  db.Execute("DELETE FROM user WHERE user_id = 2");
  for (const char* table :
       {"folder_param", "list_field", "user_param", "bookmarks", "search_history", "webform_param"}) {
    // The delete_user trigger must clear user 2 from all six tables.
    EXPECT_EQ(db.ScalarInt(std::string("SELECT count(*) FROM ") + table + " WHERE user_id = 2"), 0) << table;
  }
  EXPECT_EQ(db.ScalarInt("SELECT count(*) FROM folder_param WHERE user_id = 1") +
                db.ScalarInt("SELECT count(*) FROM user_param WHERE user_id = 1"),
            before);
  // The one bookmark inserted for user 1 survives, so the image had none for that user.
  EXPECT_EQ(db.ScalarInt("SELECT count(*) FROM bookmarks WHERE user_id = 1"), 1);
}

// Folder 51 sits inside folder 50, and each folder holds one object with data, a file and a web
// form row.
TEST_F(NewDatabase, DeletingObjectsAndFoldersCascadesAsDeclared) {
  Database db(path);
  db.Execute("INSERT INTO folder (folder_id, name, parent_id, no_move, sorte) VALUES (50, 'a', 1, 0, 0)");
  db.Execute("INSERT INTO folder (folder_id, name, parent_id, no_move, sorte) VALUES (51, 'b', 50, 0, 0)");
  db.Execute("INSERT INTO object (object_id, folder_id) VALUES (10, 50)");
  db.Execute("INSERT INTO object (object_id, folder_id) VALUES (11, 51)");
  for (int object : {10, 11}) {
    db.Execute("INSERT INTO object_data (field_id, object_id, value) VALUES (1, ?, 'v')", {object});
    db.Execute("INSERT INTO files (object_id, name) VALUES (?, 'f')", {object});
    db.Execute("INSERT INTO webform_param (user_id, object_id) VALUES (1, ?)", {object});
  }
  // Deleting folder 50 removes the dependent rows of its object 10. The subfolder, its object 11
  // and 11's rows all stay.
  db.Execute("DELETE FROM folder WHERE folder_id = 50");
  EXPECT_EQ(db.ScalarInt("SELECT count(*) FROM folder WHERE folder_id = 51"), 1);  // subfolder stays
  EXPECT_EQ(db.ScalarInt("SELECT count(*) FROM object WHERE object_id = 11"), 1);
  for (const char* table : {"object_data", "files", "webform_param"}) {
    EXPECT_EQ(db.ScalarInt(std::string("SELECT count(*) FROM ") + table + " WHERE object_id = 10"), 0)
        << table;
    EXPECT_EQ(db.ScalarInt(std::string("SELECT count(*) FROM ") + table + " WHERE object_id = 11"), 1)
        << table;
  }
}

}  // namespace
