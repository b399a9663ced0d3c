// Parameters, field values, objects, custom fields, names and the event log,
// on copies of the database image.
#include <gtest/gtest.h>

#include <climits>
#include <map>

#include "core/crypto/encryption.h"
#include "core/db/dates.h"
#include "core/db/event_log.h"
#include "core/db/field_names.h"
#include "core/db/names.h"
#include "core/db/objects.h"
#include "core/db/params.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"

using keyward::CEncryption;
using keyward::DataKeyEncryption;

namespace {

using keyward::db::Database;
using keyward::db::Query;

CEncryption Keyed(const std::string& key) {
  CEncryption enc;
  enc.SetKey(key);
  return enc;
}

// Members initialize in declaration order, and that order is needed: the copied image path needs
// the directory, and the session needs the path. The session uses "user key", the same key as the
// user member, and the tests treat user id 1 as the session's user.
class DataFunctions : public testing::Test {
 protected:
  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{path, "user key", 1};
  // Every test that expects no error dialog checks that the shown list of this recorder is empty.
  kwtest::MessageBoxRecorder boxes;
  // Values flagged is_encrypted 0 are still not plain text: the tests expect them stored as the
  // data key's ciphertext, so this member computes those expected column texts.
  const CEncryption data = DataKeyEncryption();
  // Ciphertext of user-encrypted fields and parameters is compared against this member, keyed like
  // the session.
  const CEncryption user = Keyed("user key");
};

// GetDBParamInt returns -1 both when the row is absent and when it holds an empty value, so -1
// cannot tell these apart.
TEST_F(DataFunctions, DatabaseParameters) {
  EXPECT_EQ(keyward::GetDBParamInt("no such parameter", path, ""), -1);
  EXPECT_EQ(keyward::GetDBParamInt("ddp", path, ""), -1);  // present but empty
  EXPECT_EQ(keyward::GetDBParamInt("logday", path, ""), 7);

  // With the row's flag at 0, the key argument plays no part and the text goes under the data key.
  // SetDBParam reports success as 1.
  EXPECT_EQ(keyward::SetDBParam("newkey", "42 days", path, "ignored for flag 0"), 1);
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT is_encrypted FROM param WHERE param_id = 'newkey'"), 0);
  EXPECT_EQ(kwtest::QueryText(path, "SELECT value FROM param WHERE param_id = 'newkey'"),
            data.Encrypt("42 days"));
  // The stored text "42 days" reads back as 42, so only its leading digits count.
  EXPECT_EQ(keyward::GetDBParamInt("newkey", path, ""), 42);

  EXPECT_EQ(keyward::SetDBParam("newkey", "", path, ""), 1);
  // An empty value is not encrypted: the column holds a single newline.
  EXPECT_EQ(kwtest::QueryText(path, "SELECT value FROM param WHERE param_id = 'newkey'"), "\n");

  // A parameter flagged 1 is read and written under the given user key.
  Database(path).Execute("UPDATE param SET is_encrypted = 1 WHERE param_id = 'newkey'");
  // Once the flag is 1, the key passed in is used both to write and to read, so k2 must be given
  // again on the read.
  EXPECT_EQ(keyward::SetDBParam("newkey", "secret", path, "k2"), 1);
  EXPECT_EQ(kwtest::QueryText(path, "SELECT value FROM param WHERE param_id = 'newkey'"),
            Keyed("k2").Encrypt("secret"));
  EXPECT_EQ(keyward::GetDBParamString("newkey", path, "k2"), "secret");
  // None of the calls above, including the ones on missing or empty rows, raised a message box.
  EXPECT_TRUE(boxes.shown.empty());
}

// User parameters are keyed by user id and parameter id. They are always written with is_encrypted
// 1 under the session's key, which no argument supplies.
TEST_F(DataFunctions, UserParametersUseTheCurrentUserKey) {
  // A row that is absent yields the default passed as the third argument.
  EXPECT_EQ(keyward::GetUserParamInt("wbfscol1w", 7, 123, path), 123);
  EXPECT_EQ(keyward::SetUserParam("wbfscol1w", "250", 7, path), 1);
  EXPECT_EQ(kwtest::QueryInt(
                path, "SELECT is_encrypted FROM user_param WHERE user_id = 7 AND param_id = 'wbfscol1w'"),
            1);
  EXPECT_EQ(
      kwtest::QueryText(path, "SELECT value FROM user_param WHERE user_id = 7 AND param_id = 'wbfscol1w'"),
      user.Encrypt("250"));
  EXPECT_EQ(keyward::GetUserParamInt("wbfscol1w", 7, 0, path), 250);
  Database db(path);
  // The overload that takes an open Database puts the default last. For user 8, who has no row, it
  // returns that default, -5.
  EXPECT_EQ(keyward::GetUserParamInt("wbfscol1w", 7, db, 0), 250);
  EXPECT_EQ(keyward::GetUserParamInt("wbfscol1w", 8, db, -5), -5);
  // An empty path means the current database.
  EXPECT_EQ(keyward::GetUserParamInt("wbfscol1w", 7, 0, ""), 250);
}

// Each text serves as parameter id, parameter value and custom field name, type and value. It must
// come back byte for byte, and none of it may act as SQL.
TEST_F(DataFunctions, QuotesAndSqlInTextsAreStoredAsTheyAre) {
  const std::string hostile[] = {"it's", "\"; DROP TABLE param; --", "a' OR '1'='1", "%s %d \\ ?",
                                 "SELECT * FROM user"};
  for (const auto& text : hostile) {
    EXPECT_EQ(keyward::SetDBParam(text, text, path, ""), 1);
    EXPECT_EQ(keyward::GetDBParamString(text, path, ""), text);
    EXPECT_EQ(keyward::SetUserParam(text, "5", 1, path), 1);
    EXPECT_EQ(keyward::GetUserParamInt(text, 1, 0, path), 5);
  }
  // A template 2 object in folder 1, which already has field 9 in its rows.
  const int object = keyward::CreateNewObject(2, 1);
  for (const auto& text : hostile) {
    const int field = keyward::InsertCustomField(object, text, text, text, 1, 0);
    // The 150 built-in fields fill ids 1 to 150, so each new custom field must be numbered above
    // them.
    ASSERT_GT(field, 150);
    EXPECT_EQ(keyward::GetObjectFieldValue(object, field, path, "user key"), text);
    // The value comes first here, then the object, then the field id.
    keyward::SetObjectFieldValue(text, object, 9);
    EXPECT_EQ(keyward::GetObjectFieldValue(object, 9, path, "user key"), text);
  }
  // The param table still exists after the DROP TABLE text was stored.
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM sqlite_master WHERE name = 'param'"), 1);
  EXPECT_TRUE(boxes.shown.empty());
}

// The icon 25 and the 13 data rows follow from template 2 in the built-in rows. The template's
// four own fields (9 to 12) plus the nine common ones (1 to 8 and 101) give 4 + 9 = 13 rows.
TEST_F(DataFunctions, NewObjectsGetTheirTemplatesFields) {
  const int object = keyward::CreateNewObject(2, 3);
  ASSERT_GT(object, 0);
  Database db(path);
  EXPECT_EQ(db.ScalarInt("SELECT folder_id FROM object WHERE object_id = ?", {object}), 3);
  EXPECT_EQ(db.ScalarInt("SELECT icon FROM object WHERE object_id = ?", {object}), 25);
  // The same number is the declared default of object.color.
  EXPECT_EQ(db.ScalarInt("SELECT color FROM object WHERE object_id = ?", {object}), 16777215);
  EXPECT_EQ(kwtest::QueryText(path, "SELECT custom_1 FROM object WHERE object_id = ?", {object}), "0");
  EXPECT_EQ(db.ScalarInt("SELECT count(*) FROM object_data WHERE object_id = ?", {object}), 13);
  // Field 2 is an int field with is_encrypted 0, so its "2" is stored under the data key.
  EXPECT_EQ(
      kwtest::QueryText(path, "SELECT value FROM object_data WHERE object_id = ? AND field_id = 2", {object}),
      data.Encrypt("2"));
  EXPECT_EQ(keyward::GetObjectFieldValue(object, 4, path, "user key"), "1");
  std::time_t created = 0;
  // Field 3 holds the creation time as a stored date, which must parse and lie within a minute of
  // now.
  EXPECT_TRUE(keyward::ParseStoredDate(keyward::GetObjectFieldValue(object, 3, path, "user key"), created));
  EXPECT_LE(std::abs(std::time(nullptr) - created), 60);
  // Fields that creation does not fill get a row whose value is NULL, not an empty string.
  EXPECT_EQ(kwtest::QueryText(
                path, "SELECT ifnull(value, 'NULL') FROM object_data WHERE object_id = ? AND field_id = 9",
                {object}),
            "NULL");

  // A template without fields: the object row alone.
  const int bare = keyward::CreateNewObject(77, 1);
  // Template 77 has no template_fields rows, yet the object still gets icon 25.
  EXPECT_EQ(db.ScalarInt("SELECT icon FROM object WHERE object_id = ?", {bare}), 25);
  EXPECT_EQ(db.ScalarInt("SELECT count(*) FROM object_data WHERE object_id = ?", {bare}), 0);

  // DeleteObject returns 1, and the delete_object trigger removes the object's data rows with it.
  EXPECT_EQ(keyward::DeleteObject(object), 1);
  EXPECT_EQ(db.ScalarInt("SELECT count(*) FROM object_data WHERE object_id = ?", {object}), 0);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DataFunctions, FieldValues) {
  const int a = keyward::CreateNewObject(2, 1), b = keyward::CreateNewObject(2, 1);
  keyward::SetObjectFieldValue("Same subject", a, 1);
  keyward::SetObjectFieldValue("Same subject", b, 1);
  // Under the data key, equal plain text gives equal stored text, whatever the object.
  EXPECT_EQ(
      kwtest::QueryText(path, "SELECT value FROM object_data WHERE object_id = ? AND field_id = 1", {a}),
      kwtest::QueryText(path, "SELECT value FROM object_data WHERE object_id = ? AND field_id = 1", {b}));
  EXPECT_EQ(
      kwtest::QueryText(path, "SELECT value FROM object_data WHERE object_id = ? AND field_id = 1", {a}),
      data.Encrypt("Same subject"));  // field 1 is under the data key
  // Field 10 is a password field with is_encrypted 1, so it goes under the session's user key.
  keyward::SetObjectFieldValue("pw", a, 10);
  EXPECT_EQ(
      kwtest::QueryText(path, "SELECT value FROM object_data WHERE object_id = ? AND field_id = 10", {a}),
      user.Encrypt("pw"));
  // An empty value is stored as an empty string rather than as ciphertext, and reads back empty.
  keyward::SetObjectFieldValue("", a, 10);
  EXPECT_EQ(
      kwtest::QueryText(path, "SELECT value FROM object_data WHERE object_id = ? AND field_id = 10", {a}),
      "");
  EXPECT_EQ(keyward::GetObjectFieldValue(a, 10, path, "user key"), "");
  // No row: nothing written, nothing read.
  keyward::SetObjectFieldValue("x", a, 50);
  EXPECT_EQ(
      kwtest::QueryInt(path, "SELECT count(*) FROM object_data WHERE object_id = ? AND field_id = 50", {a}),
      0);
  EXPECT_EQ(keyward::GetObjectFieldValue(a, 50, path, "user key"), "");

  // IsFieldEncrypted returns 0 for a field id that does not exist, the same as for an unencrypted
  // field.
  EXPECT_EQ(keyward::IsFieldEncrypted(1), 0);
  EXPECT_EQ(keyward::IsFieldEncrypted(10), 1);
  EXPECT_EQ(keyward::IsFieldEncrypted(9999), 0);
  Database db(path);
  EXPECT_EQ(keyward::GetObjectParamInt(a, "color", db), 16777215);
  EXPECT_EQ(keyward::GetObjectParamInt(a, "folder_id", db), 1);
  // An object that does not exist gives -1 without a dialog, unlike the unknown column below.
  EXPECT_EQ(keyward::GetObjectParamInt(-1, "color", db), -1);
  EXPECT_TRUE(boxes.shown.empty());
  // An unknown column also returns -1, but shows one box. Its text contains the wrapper's code
  // 1000 error followed by the function's name.
  EXPECT_EQ(keyward::GetObjectParamInt(a, "no_such_column", db), -1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "ERROR \xB9 CPPSQLITE_ERROR[1000]: Invalid field name requested in function GetObjectParamInt");
}

TEST_F(DataFunctions, ObjectMinusOneReadsNothing) {
  // With object -1 the call returns "" and shows no box, even though the path names no file.
  EXPECT_EQ(keyward::GetObjectFieldValue(-1, 1, dir.File("missing.zorvik"), ""), "");
  EXPECT_TRUE(boxes.shown.empty());
}

// InsertCustomField returns the field id. It reuses a field with the same name, type and web flag
// (fourth and fifth arguments).
TEST_F(DataFunctions, CustomFieldsAreReusedAndUpdated) {
  const int a = keyward::CreateNewObject(7, 1), b = keyward::CreateNewObject(7, 1);
  const int f1 = keyward::InsertCustomField(a, "alice", "login", "text", 1, 0);
  const int f2 = keyward::InsertCustomField(a, "bob", "login", "text", 1, 0);
  // On the same object the second call overwrites the value, so only one object_data row exists.
  EXPECT_EQ(f1, f2);
  EXPECT_EQ(keyward::GetObjectFieldValue(a, f1, path, "user key"), "bob");
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object_data WHERE field_id = ?", {f1}), 1);
  const int f3 = keyward::InsertCustomField(b, "carol", "login", "text", 1, 0);
  // A second object reuses the same field id and gets its own row, which makes two rows.
  EXPECT_EQ(f3, f1);
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object_data WHERE field_id = ?", {f1}), 2);
  // Another type or web kind is another field.
  const int c = keyward::CreateNewObject(7, 1);
  // Changing the type or the web flag creates a separate field.
  EXPECT_NE(keyward::InsertCustomField(c, "x", "login", "password", 1, 0), f1);
  EXPECT_NE(keyward::InsertCustomField(c, "x", "login", "text", 0, 0), f1);
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT is_custom FROM field WHERE field_id = ?", {f1}), 1);
  // The custom field's name is stored under the data key.
  EXPECT_EQ(kwtest::QueryText(path, "SELECT name FROM field WHERE field_id = ?", {f1}),
            data.Encrypt("login"));
}

TEST_F(DataFunctions, NamesCountsAndBookmarks) {
  EXPECT_EQ(keyward::GetFieldName(100, path), "WebForm URL");
  // An empty path here means the current session database.
  EXPECT_EQ(keyward::GetFieldName(100, ""), "WebForm URL");
  EXPECT_EQ(keyward::GetTemplateName(8, path), "Cell Phone");
  EXPECT_EQ(keyward::GetTemplateName(999, path), "");
  Database db(path);
  EXPECT_EQ(keyward::GetFieldName(1, db), "Subject");
  EXPECT_EQ(keyward::GetUserNameByID("1", db), "Administrator");
  EXPECT_EQ(keyward::GetUserNameByID("", db), "");
  // The id is taken as a string. A text that is not a plain id matches no user, so nothing leaks
  // from other rows.
  EXPECT_EQ(keyward::GetUserNameByID("1 OR 1=1", db), "");
  // WhatFolders counts folders that are visible: 7 in the image, then 6 once folder 7 is hidden.
  // WhatObjects is 0 because the image has no objects.
  EXPECT_EQ(keyward::WhatFolders(path), 7);
  EXPECT_EQ(keyward::WhatObjects(path), 0);
  db.Execute("UPDATE folder SET visible = 0 WHERE folder_id = 7");
  EXPECT_EQ(keyward::WhatFolders(path), 6);

  const int object = keyward::CreateNewObject(1, 1);
  // IsBookmark gives -1 when the session user has no row for the object. Otherwise it gives that
  // row's action, here 3.
  EXPECT_EQ(keyward::IsBookmark(object, db), -1);
  db.Execute("INSERT INTO bookmarks (user_id, object_id, action) VALUES (2, ?, 4)", {object});
  EXPECT_EQ(keyward::IsBookmark(object, db), -1);  // another user's
  db.Execute("INSERT INTO bookmarks (user_id, object_id, action) VALUES (1, ?, 3)", {object});
  EXPECT_EQ(keyward::IsBookmark(object, db), 3);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DataFunctions, FolderLevelEndsOnEveryChain) {
  Database db(path);
  // Folders 20 and 21 form a chain under folder 2. Folders 30 and 31 point at each other, 32
  // points at itself, and 40's parent does not exist.
  db.Execute("INSERT INTO folder (folder_id, name, parent_id, no_move, sorte) VALUES (20, 'a', 2, 0, 0)");
  db.Execute("INSERT INTO folder (folder_id, name, parent_id, no_move, sorte) VALUES (21, 'b', 20, 0, 0)");
  db.Execute("INSERT INTO folder (folder_id, name, parent_id, no_move, sorte) VALUES (30, 'loop', 31, 0, 0)");
  db.Execute("INSERT INTO folder (folder_id, name, parent_id, no_move, sorte) VALUES (31, 'loop', 30, 0, 0)");
  db.Execute("INSERT INTO folder (folder_id, name, parent_id, no_move, sorte) VALUES (32, 'self', 32, 0, 0)");
  db.Execute(
      "INSERT INTO folder (folder_id, name, parent_id, no_move, sorte) VALUES (40, 'orphan', 99, 0, 0)");
  // Each step down adds one level: 2 is level 2, 20 is level 3 and 21 is level 4. Loops,
  // self-parents, missing parents, unknown ids and folder 1 all give -1. That -1 also shows the
  // walk ends on a cycle.
  const std::map<int, int> levels = {{2, 2},   {20, 3},  {21, 4},  {1, -1},
                                     {30, -1}, {32, -1}, {40, -1}, {999, -1}};
  for (const auto& [folder, level] : levels)
    EXPECT_EQ(keyward::GetFolderLevel(folder, path), level) << folder;
  // Unlike GetFieldName, an empty path here yields -1 for a folder that exists.
  EXPECT_EQ(keyward::GetFolderLevel(2, ""), -1);
}

TEST_F(DataFunctions, EventLogFollowsItsSwitches) {
  // WriteLogFileEvent reads its switches from the session's logSettings, which the test can edit
  // directly.
  auto& settings = keyward::CurrentSession().logSettings;
  settings = keyward::LoadLogSettings(path, "");
  // log=1, logday=7, logpar1..4 = 0, logpar5..7 = 1 in their record places.
  EXPECT_EQ((std::vector<int>(settings.begin(), settings.begin() + 9)),
            (std::vector<int>{1, 7, 0, 0, 0, 1, 1, 0, 1}));

  keyward::WriteLogFileEvent(path, keyward::kLogOpenObject, -1, "skipped", 5, "", "", -1);  // logpar1 = 0
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM logfile"), 0);

  // A user of -1 is logged as the session user, 1. Date, event name, information, computer and the
  // address column go under the data key. The old and new values go under the user key. The last
  // argument lands as plain text in custom_3.
  keyward::WriteLogFileEvent(path, keyward::kLogDataChanged, -1, "Subject", 5, "old", "new", 1);
  Database db(path);
  {
    Query q = db.ExecQuery(
        "SELECT Date, Event, Object, Information, User, Computer, IPAddress, custom_1, custom_2, "
        "custom_3, custom_4, custom_5 FROM logfile");
    ASSERT_FALSE(q.Eof());
    std::time_t when = 0;
    EXPECT_TRUE(keyward::ParseStoredDate(data.Decrypt(q.GetString(0)), when));
    EXPECT_EQ(data.Decrypt(q.GetString(1)), "Data changed");
    EXPECT_EQ(q.GetInt(2), 5);
    EXPECT_EQ(data.Decrypt(q.GetString(3)), "Subject");
    EXPECT_EQ(q.GetInt(4), 1);
    EXPECT_EQ(data.Decrypt(q.GetString(5)), keyward::ComputerName());
    EXPECT_EQ(data.Decrypt(q.GetString(6)), "100.100.100.100");
    EXPECT_EQ(user.Decrypt(q.GetString(7)), "old");
    EXPECT_EQ(user.Decrypt(q.GetString(8)), "new");
    EXPECT_EQ(q.GetString(9), "1");
    EXPECT_EQ(q.GetString(10), "");
  }
  // Event number 9 has no name and is logged as "Unknown". Passing user 4 is stored as given.
  keyward::WriteLogFileEvent(path, 9, 4, "odd", -1, "", "", -1);
  EXPECT_EQ(data.Decrypt(kwtest::QueryText(path, "SELECT Event FROM logfile WHERE User = 4")), "Unknown");

  // Entry 0 is the master switch. With it off, nothing is written, so the count stays at the two
  // rows above.
  settings[0] = 0;
  keyward::WriteLogFileEvent(path, 9, 4, "off", -1, "", "", -1);
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM logfile"), 2);
}

TEST_F(DataFunctions, FieldNamesFromALanguageFile) {
  // Code 1033 maps to no file. UpdateFieldsName with it leaves every field name as it was.
  EXPECT_EQ(keyward::FieldNamesFileName(1033), "");
  EXPECT_EQ(keyward::FieldNamesFileName(1049), "fiellds_name_rus.txt");
  EXPECT_EQ(keyward::FieldNamesFileName(1036), "fiellds_name_fr.txt");
  const std::string before = kwtest::QueryText(path, "SELECT group_concat(name) FROM field");
  keyward::UpdateFieldsName(1033, path);
  EXPECT_EQ(kwtest::QueryText(path, "SELECT group_concat(name) FROM field"), before);

  // The file has a [fields] section with "id = name" lines, and the name is raw UTF-8 bytes.
  kwtest::WriteFileBytes(dir.File("names.txt"),
                         "[fields]\n7 = \xD0\x9A\xD0\xBE\xD0\xBC\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\n");
  keyward::UpdateFieldsNameFromFile(dir.File("names.txt"), path);
  EXPECT_EQ(keyward::GetFieldName(7, path), "\xD0\x9A\xD0\xBE\xD0\xBC\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82");
  // Field 8 is not in the file and keeps its built-in name.
  EXPECT_EQ(keyward::GetFieldName(8, path), "Expires");
}

TEST(StoredDates, ParseAndFormat) {
  // Time 0 formats as the epoch's own midnight, so formatting uses UTC. The order is month, day,
  // year, then time.
  EXPECT_EQ(keyward::FormatStoredDate(0), "01/01/1970 00:00:00");
  EXPECT_EQ(keyward::FormatStoredDate(1735689599), "12/31/2024 23:59:59");
  const struct {
    const char* text;
    bool valid;
    std::time_t when;
  } cases[] = {
      {"12/31/2024 23:59:59", true, 1735689599},
      {"1/2/2024", true, 1704153600},
      {"02/29/2024 10:00:00", true, 1709200800},
      {"02/30/2024 10:00:00", false, 0},
      {"13/01/2024 00:00:00", false, 0},
      {"12/31/2024 24:00:00", false, 0},
      {"", false, 0},
      {"garbage", false, 0},
      {"2024-12-31 10:00:00", false, 0},
  };
  for (const auto& c : cases) {
    std::time_t when = 0;
    EXPECT_EQ(keyward::ParseStoredDate(c.text, when), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(when, c.when) << c.text;
    }
    // StoredDateToLocalText returns an empty string exactly when the text does not parse.
    EXPECT_EQ(keyward::StoredDateToLocalText(c.text, 1).empty(), !c.valid) << c.text;
  }
  // The second argument changes the produced text for the same date.
  EXPECT_NE(keyward::StoredDateToLocalText("12/31/2024 23:59:59", 1),
            keyward::StoredDateToLocalText("12/31/2024 23:59:59", 0));
}

}  // namespace
