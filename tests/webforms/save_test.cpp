// Saving a page as a new web form object and over an existing one.
#include <gtest/gtest.h>

#include "core/db/dates.h"
#include "core/db/objects.h"
#include "core/frame/session.h"
#include "core/webforms/lookup.h"
#include "tests/webforms/webforms_support.h"

using keyward::CEncryption;
using keyward::DataKeyEncryption;

namespace {

using kwtest::Fixture;
using kwtest::Page;

class SaveWebForm : public kwtest::WebFormsTest {
 protected:
  // Returns the raw stored text of one field as it sits in object_data. SQL NULL is turned into
  // the text NULL, so a row without a value can be compared as a string.
  std::string Stored(int object, int field) {
    return kwtest::QueryText(
        path, "SELECT ifnull(value, 'NULL') FROM object_data WHERE object_id = ? AND field_id = ?",
        {object, field});
  }
  // Returns the decrypted value through GetObjectFieldValue with kKey. It is used where the plain
  // text is known but its encryption is not, as with dates.
  std::string Value(int object, int field) { return keyward::GetObjectFieldValue(object, field, path, kKey); }

  // Row counts of every table a save writes to.
  std::vector<int> Rows() {
    std::vector<int> rows;
    // If this vector is equal before and after a failing call, nothing was added to or left behind
    // in any of the four tables.
    for (const char* table : {"object", "object_data", "field", "webform_param"}) {
      rows.push_back(Count(std::string("SELECT count(*) FROM ") + table));
    }
    return rows;
  }

  // There are two ciphers: data uses the data key, and user is keyed with kKey. The storage
  // convention decides which one encrypts each field.
  const CEncryption data = DataKeyEncryption();
  CEncryption user = [] {
    CEncryption e;
    e.SetKey(kKey);
    return e;
  }();
};

TEST_F(SaveWebForm, NewObjectFollowsTheStorageConvention) {
  keyward::db::Database(path).Execute("INSERT INTO user (name, check_string) VALUES ('second', 'x')");
  auto page = Page(Fixture("login_filled.html"), "https://www.bank.example/signin");
  // User 1 saves into folder 3, under a name with quotes, so the quoting of the name is exercised
  // as well.
  const int object = keyward::SaveNewWebForm(&page->browser(), "Bank 'A'", "https://www.bank.example/signin",
                                             3, path, kKey, 1);
  ASSERT_GT(object, 0);
  EXPECT_EQ(Count("SELECT count(*) FROM object WHERE object_id = ? AND folder_id = 3 AND icon = 187 AND "
                  "color = 16777215 AND custom_1 = '0'",
                  {object}),
            1);
  // The name, the template "7" and the URL in field 100 are stored under the data key. Fields 4
  // and 6 hold "1" under the user key.
  EXPECT_EQ(Stored(object, 1), data.Encrypt("Bank 'A'"));
  EXPECT_EQ(Stored(object, 2), data.Encrypt("7"));
  EXPECT_EQ(Stored(object, 4), user.Encrypt("1"));
  EXPECT_EQ(Stored(object, 6), user.Encrypt("1"));
  EXPECT_EQ(Stored(object, 100), data.Encrypt("https://www.bank.example/signin"));
  // Fields 3 and 5 hold dates under the user key. Parsing each one and finding it within 60
  // seconds of now shows that both were written at save time.
  for (int field : {3, 5}) {
    std::time_t when = 0;
    EXPECT_TRUE(keyward::ParseStoredDate(Value(object, field), when)) << field;
    EXPECT_LE(std::abs(std::time(nullptr) - when), 60);
  }
  // The template's other fields have a row without a value.
  for (int field : {7, 8, 98, 99, 101}) EXPECT_EQ(Stored(object, field), "NULL") << field;
  // Twelve rows means one for each template field: the five with values, the two dates and the
  // five empty ones above.
  EXPECT_EQ(
      Count("SELECT count(*) FROM object_data, template_fields WHERE object_id = ? AND template_id = 7 AND "
            "object_data.field_id = template_fields.field_id",
            {object}),
      12);
  // One action row for every user, with the default action.
  EXPECT_EQ(Count("SELECT count(*) FROM webform_param WHERE object_id = ? AND action = 3", {object}), 2);
  // The page was captured into it.
  EXPECT_EQ(Fields(object).at({"user", "text"}), "alice@example.com");
  // The form's six fields and the search box outside it.
  EXPECT_EQ(Fields(object).size(), 7u);
  // Fields keys a captured input by name and type. The search box outside the form is captured
  // along with the form's fields.
  EXPECT_EQ(Fields(object).at({"q", "search"}), "outside any form");
  // Saving also made this user and this database the current session.
  EXPECT_EQ(keyward::CurrentSession().userId, 1);
  EXPECT_EQ(keyward::CurrentSession().databasePath, path);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SaveWebForm, AnEmptyNameSavesNothing) {
  const auto before = Rows();
  auto page = Page(Fixture("login.html"));
  // An empty name is refused before any write, with -1 and one message.
  EXPECT_EQ(keyward::SaveNewWebForm(&page->browser(), "", "https://a.example/", 1, path, kKey, 1), -1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "The Subject field cannot be empty.");
  EXPECT_EQ(Rows(), before);
}

TEST_F(SaveWebForm, AFailureAnywhereLeavesNoHalfMadeObject) {
  // Refusals at three points: the object row, a captured field, the last
  // action row.
  const char* triggers[] = {
      "CREATE TRIGGER refuse BEFORE INSERT ON object BEGIN SELECT RAISE(ABORT, 'refused'); END;",
      "CREATE TRIGGER refuse BEFORE INSERT ON field WHEN NEW.type = 'password' BEGIN SELECT RAISE(ABORT, "
      "'refused'); END;",
      "CREATE TRIGGER refuse BEFORE INSERT ON webform_param WHEN NEW.user_id = 2 BEGIN SELECT RAISE(ABORT, "
      "'refused'); END;",
  };
  keyward::db::Database(path).Execute("INSERT INTO user (name, check_string) VALUES ('second', 'x')");
  // Each trigger refuses at a different point of the save, and the previous one is dropped first,
  // so only one is in force at a time. Because a second user exists, the third trigger fires on
  // the last action row, after the other rows have been written.
  for (const char* trigger : triggers) {
    keyward::db::Database(path).ExecuteScript(std::string("DROP TRIGGER IF EXISTS refuse;") + trigger);
    const auto before = Rows();
    boxes.shown.clear();
    auto page = Page(Fixture("login_filled.html"));
    EXPECT_EQ(keyward::SaveNewWebForm(&page->browser(), "Bank", "https://bank.example/", 1, path, kKey, 1),
              -1);
    ASSERT_EQ(boxes.shown.size(), 1u) << trigger;
    // Only the SQLite error is shown. Row counts equal to before show that the earlier writes of
    // the same save were undone.
    EXPECT_EQ(boxes.shown[0].text, "SQLITE_CONSTRAINT[19]: refused");
    EXPECT_EQ(Rows(), before) << trigger;
  }
}

TEST_F(SaveWebForm, OverwritingKeepsNameFolderCreationAndActions) {
  keyward::db::Database(path).Execute("INSERT INTO user (name, check_string) VALUES ('second', 'x')");
  auto other = Page(Fixture("two_forms.html"));
  const int object =
      keyward::SaveNewWebForm(&other->browser(), "Bank", "https://old.bank.example/", 4, path, kKey, 1);
  ASSERT_GT(object, 0);
  // Setting action 6 for user 1 and a fixed date in field 5 lets the test check that the overwrite
  // keeps the one and renews the other.
  keyward::SetWebFormAction(6, object, 1, path);
  keyward::db::Database(path).Execute("UPDATE object_data SET value = ? WHERE object_id = ? AND field_id = 5",
                                      {user.Encrypt("01/02/2003 04:05:06"), object});
  const std::string created = Stored(object, 3);

  auto page = Page(Fixture("login_filled.html"));
  ASSERT_TRUE(
      keyward::OverwriteWebForm(&page->browser(), object, "https://new.bank.example/", path, kKey, 2));
  // After the overwrite, the URL is replaced, field 6 takes the overwriting user's id 2, and the
  // date in field 5 is renewed. The name, the creation date in field 3, field 4, folder 4, user
  // 1's action 6 and the two action rows all stay.
  EXPECT_EQ(Value(object, 100), "https://new.bank.example/");
  EXPECT_EQ(Value(object, 6), "2");
  EXPECT_NE(Value(object, 5), "01/02/2003 04:05:06");
  EXPECT_EQ(Value(object, 1), "Bank");
  EXPECT_EQ(Stored(object, 3), created);
  EXPECT_EQ(Value(object, 4), "1");
  EXPECT_EQ(Count("SELECT folder_id FROM object WHERE object_id = ?", {object}), 4);
  EXPECT_EQ(Count("SELECT action FROM webform_param WHERE object_id = ? AND user_id = 1", {object}), 6);
  EXPECT_EQ(Count("SELECT count(*) FROM webform_param WHERE object_id = ?", {object}), 2);
  // Fields found again are updated; the ones the page no longer has stay.
  const auto fields = Fields(object);
  EXPECT_EQ(fields.at({"user", "text"}), "alice@example.com");
  EXPECT_EQ(fields.at({"q[1]", "text"}), "second");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SaveWebForm, OverwritingChangesNothingOnFailure) {
  const int object = NewWebForm("Bank", "https://old.bank.example/");
  // This is an object that is not a web form; object + 1000 is an id with no object at all.
  const int login = keyward::CreateNewObject(2, 1);
  const auto before = Rows();
  auto page = Page(Fixture("login_filled.html"));
  // Not a web form object (another template, or none at all).
  for (int id : {login, object + 1000}) {
    boxes.shown.clear();
    EXPECT_FALSE(keyward::OverwriteWebForm(&page->browser(), id, "https://x.example/", path, kKey, 1));
    ASSERT_EQ(boxes.shown.size(), 1u);
    // Both cases return false with the same message naming the id, and they write nothing.
    EXPECT_EQ(boxes.shown[0].text, "Object " + std::to_string(id) + " is not a web form.");
  }
  // A database error part way.
  keyward::db::Database(path).Execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON field WHEN NEW.type = 'password' BEGIN SELECT RAISE(ABORT, "
      "'refused'); END;");
  boxes.shown.clear();
  // A refusal while a password field is written makes the overwrite return false. The unchanged
  // row counts and the old URL show that the whole overwrite was undone.
  EXPECT_FALSE(keyward::OverwriteWebForm(&page->browser(), object, "https://x.example/", path, kKey, 1));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "SQLITE_CONSTRAINT[19]: refused");
  EXPECT_EQ(Rows(), before);
  EXPECT_EQ(Value(object, 100), "https://old.bank.example/");
}

}  // namespace
