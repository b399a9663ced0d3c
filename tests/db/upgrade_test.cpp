// The upgrade chain on databases left by earlier versions of the product.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "core/crypto/encryption.h"
#include "core/db/params.h"
#include "core/db/upgrade.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/old_database.h"

using keyward::CEncryption;
using keyward::DataKeyEncryption;

namespace {

using keyward::db::Database;
using keyward::db::Query;

const std::string kKey = "old user key";

// Every row of a query, as text lines.
std::vector<std::string> Rows(const std::string& path, const std::string& sql) {
  Database db(path);
  std::vector<std::string> rows;
  for (Query q = db.ExecQuery(sql); !q.Eof(); q.NextRow()) {
    std::string row;
    for (int i = 0; i < q.ColumnCount(); ++i) row += (i ? "|" : "") + q.GetString(i, "NULL");
    rows.push_back(row);
  }
  return rows;
}

std::map<std::string, std::string> SchemaTexts(const std::string& path) {
  std::map<std::string, std::string> texts;
  for (const auto& row : Rows(path,
                              "SELECT type || ' ' || name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                              "AND name <> 'sqlite_sequence'")) {
    texts[row.substr(0, row.find('|'))] = row.substr(row.find('|') + 1);
  }
  return texts;
}

std::string Version(const std::string& path) { return keyward::GetDBParamString("dbversion", path, kKey); }

class Upgrade : public testing::Test {
 protected:
  kwtest::TempDir dir;
  kwtest::MessageBoxRecorder boxes;
  std::string path = dir.File("old.zorvik");
  const CEncryption data = DataKeyEncryption();
};

TEST_F(Upgrade, FromVersionOneEndsAsANewDatabase) {
  kwtest::MakeOldDatabase(path, 1);
  keyward::UpdateDatabase(path, kKey);
  EXPECT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
  EXPECT_EQ(Version(path), "17");
  EXPECT_EQ(keyward::GetDBParamString("autversion", path, kKey), "1");
  EXPECT_EQ(kwtest::QueryText(path, "PRAGMA integrity_check"), "ok");

  kwtest::TempDir other;
  const std::string fresh = kwtest::CopyOfImage(other);
  EXPECT_EQ(SchemaTexts(path), SchemaTexts(fresh));

  // Built-in rows agree with a new file, but for the one place where the
  // version 2 step and the new file's field table differ (fields 21, 22).
  const std::string fields =
      "SELECT field_id, name, type, is_encrypted, is_popupmenu, is_list, listorder, icon FROM field "
      "WHERE field_id <= 150 AND field_id NOT IN (21, 22) ORDER BY field_id";
  EXPECT_EQ(Rows(path, fields), Rows(fresh, fields));
  EXPECT_EQ(Rows(path, "SELECT field_id, is_popupmenu FROM field WHERE field_id IN (21, 22, 23)"),
            (std::vector<std::string>{"21|0", "22|0", "23|0"}));
  const std::string templates = "SELECT * FROM template ORDER BY template_id";
  EXPECT_EQ(Rows(path, templates), Rows(fresh, templates));
  const std::string templateFields = "SELECT * FROM template_fields ORDER BY template_id, field_id";
  EXPECT_EQ(Rows(path, templateFields), Rows(fresh, templateFields));

  // Every user active with the default rights; every object white with a
  // super-paste row; every user has the default action on every web form.
  for (const auto& row : Rows(path, "SELECT custom_1, custom_2 FROM user")) {
    EXPECT_EQ(row.substr(0, 2), "0|");
    EXPECT_EQ(data.Decrypt(row.substr(2)), "1/1/1/1/0/1/0/0/0/0/0");
  }
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object WHERE color <> 16777215 OR custom_1 <> '0'"),
            0);
  EXPECT_EQ(kwtest::QueryInt(path,
                             "SELECT count(*) FROM object WHERE object_id NOT IN "
                             "(SELECT object_id FROM object_data WHERE field_id = 101)"),
            0);
  // Web forms appear from version 2, so a version 1 file has none.
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM webform_param"), 0);
  // Template markers are data-key text now, so SQL can find objects by template.
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object_data WHERE field_id = 2 AND value = ?",
                             {data.EncryptInt(2)}),
            2);
}

TEST_F(Upgrade, WebFormsOfEveryUserGetTheDefaultAction) {
  kwtest::MakeOldDatabase(path, 2, {.users = 4, .webForms = 3});
  keyward::UpdateDatabase(path, kKey);
  ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
  EXPECT_EQ(
      Rows(path, "SELECT count(*), min(action), max(action), count(DISTINCT user_id) FROM webform_param"),
      (std::vector<std::string>{"12|3|3|4"}));
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object_data WHERE field_id = 2 AND value = ?",
                             {data.EncryptInt(7)}),
            3);
}

TEST_F(Upgrade, FromVersionFourteenRunsTheLastThreeStepsOnly) {
  kwtest::MakeOldDatabase(path, 14);
  // Marks that an earlier step would overwrite if it ran again.
  Database(path).Execute("UPDATE user SET custom_2 = ? WHERE user_id = 2",
                         {data.Encrypt("0/0/0/0/0/0/0/0/0/0/0")});
  Database(path).Execute("UPDATE object SET color = 255 WHERE object_id = 1");
  Database(path).Execute("INSERT INTO template_fields (template_id, field_id) VALUES (2, 98)");
  keyward::UpdateDatabase(path, kKey);
  ASSERT_TRUE(boxes.shown.empty()) << boxes.shown[0].text;
  EXPECT_EQ(Version(path), "17");
  EXPECT_EQ(data.Decrypt(kwtest::QueryText(path, "SELECT custom_2 FROM user WHERE user_id = 2")),
            "0/0/0/0/0/0/0/0/0/0/0");
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT color FROM object WHERE object_id = 1"), 255);
  // Template 2's fields 1..8, 9..12, 98, 101 numbered 1, 2, 3... by field id.
  EXPECT_EQ(
      Rows(path,
           "SELECT field_id || '=' || exphtmlsorte || exptxtsorte || expxmlsorte FROM template_fields "
           "WHERE template_id = 2 ORDER BY field_id"),
      (std::vector<std::string>{"1=111", "2=222", "3=333", "4=444", "5=555", "6=666", "7=777", "8=888",
                                "9=999", "10=101010", "11=111111", "12=121212", "98=131313", "101=141414"}));
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM template WHERE template_id IN (8, 9)"), 2);
}

TEST_F(Upgrade, CurrentMissingAndUnreadableVersionsAreLeftAlone) {
  const struct {
    const char* name;
    const char* stored;  // nullptr: no row
  } cases[] = {{"current", "17"}, {"newer", "18"}, {"missing", nullptr}, {"not a number", "x5"},
               {"empty", ""},     {"zero", "0"},   {"negative", "-3"}};
  for (const auto& c : cases) {
    kwtest::MakeOldDatabase(path, 1);
    Database db(path);
    if (c.stored) {
      db.Execute("UPDATE param SET value = ? WHERE param_id = 'dbversion'", {data.Encrypt(c.stored)});
    } else {
      db.Execute("DELETE FROM param WHERE param_id = 'dbversion'");
    }
    const auto before = SchemaTexts(path);
    keyward::UpdateDatabase(path, kKey);
    EXPECT_EQ(SchemaTexts(path), before) << c.name;
    EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM template WHERE template_id = 7"), 0) << c.name;
    std::filesystem::remove(path);
  }
  EXPECT_TRUE(boxes.shown.empty());

  // A new file passes through untouched, byte for byte.
  const std::string fresh = kwtest::CopyOfImage(dir, "fresh.zorvik");
  const std::string bytes = kwtest::ReadFileBytes(fresh);
  keyward::UpdateDatabase(fresh, "");
  EXPECT_EQ(kwtest::ReadFileBytes(fresh), bytes);
}

TEST_F(Upgrade, AFailingStepLeavesNothingOfItselfAndStopsTheChain) {
  // Version 10 with a search_history table already there: step 11 fails at
  // its first statement.
  kwtest::MakeOldDatabase(path, 10);
  Database(path).Execute("CREATE TABLE search_history (anything)");
  keyward::UpdateDatabase(path, kKey);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(
      boxes.shown[0].text,
      "Database error \xB9 SQLITE_ERROR[1]: table search_history already exists in proc. UpdateToVersion11.");
  EXPECT_EQ(Version(path), "10");
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM sqlite_master WHERE name = 'webform_param'"), 0);

  // Version 8 whose folder views refuse changes: step 9 fails after nothing
  // was written, and a step that fails midway keeps nothing either.
  boxes.shown.clear();
  kwtest::MakeOldDatabase(dir.File("v8.zorvik"), 8);
  Database v8(dir.File("v8.zorvik"));
  v8.Execute("CREATE TRIGGER frozen BEFORE UPDATE ON folder_param BEGIN SELECT RAISE(ABORT, 'frozen'); END");
  keyward::UpdateDatabase(dir.File("v8.zorvik"), kKey);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "Database error \xB9 SQLITE_CONSTRAINT[19]: frozen in proc. UpdateToVersion9.");
  EXPECT_EQ(Version(dir.File("v8.zorvik")), "8");
  EXPECT_EQ(v8.ScalarInt("SELECT count(*) FROM folder_param WHERE custom_1 = 1"), 0);

  boxes.shown.clear();
  kwtest::MakeOldDatabase(dir.File("v5.zorvik"), 5);
  Database v5(dir.File("v5.zorvik"));
  // Step 6 creates bookmarks and renames field 101 before it adds template
  // rows; a conflicting row makes its third statement fail.
  v5.Execute("INSERT INTO template_fields (template_id, field_id) VALUES (3, 101)");
  keyward::UpdateDatabase(dir.File("v5.zorvik"), kKey);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("in proc. UpdateToVersion6."), std::string::npos);
  EXPECT_EQ(Version(dir.File("v5.zorvik")), "5");
  EXPECT_EQ(v5.ScalarInt("SELECT count(*) FROM sqlite_master WHERE name = 'bookmarks'"), 0);
  EXPECT_EQ(
      data.Decrypt(kwtest::QueryText(dir.File("v5.zorvik"), "SELECT name FROM field WHERE field_id = 101")),
      "Reserved 101");
  // Removing the cause lets the next log-on finish the chain.
  v5.Execute("DELETE FROM template_fields WHERE template_id = 3 AND field_id = 101");
  keyward::UpdateDatabase(dir.File("v5.zorvik"), kKey);
  EXPECT_EQ(Version(dir.File("v5.zorvik")), "17");
}

TEST_F(Upgrade, StepSevenWithoutFolderViews) {
  kwtest::MakeOldDatabase(path, 6);
  Database db(path);
  db.Execute("DELETE FROM folder_param");
  const int before = db.ScalarInt("SELECT count(*) FROM list_field");
  EXPECT_EQ(keyward::UpdateToVersion7(path, kKey), 1);
  EXPECT_EQ(db.ScalarInt("SELECT count(*) FROM list_field"), before - 3);  // the (1, 5) rows of 3 users
  EXPECT_EQ(db.ScalarInt("SELECT count(*) FROM field WHERE field_id IN (5, 6, 7, 8) AND is_list = 1"), 4);
  EXPECT_EQ(Version(path), "7");
}

}  // namespace
