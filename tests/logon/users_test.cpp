// New users and password changes.
#include <gtest/gtest.h>

#include "core/crypto/encryption.h"
#include "core/db/objects.h"
#include "core/db/params.h"
#include "core/logon/open_db.h"
#include "core/logon/users.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"

using keyward::CEncryption;
using keyward::CheckStringMatches;
using keyward::DataKeyEncryption;
using keyward::MakeCheckString;

namespace {

using keyward::db::Database;

// Returns a CEncryption whose key has been set, ready to use; the test uses it both to write rows
// the way the old password's key would and to read every protected value back.
CEncryption Keyed(const std::string& key) {
  CEncryption enc;
  enc.SetKey(key);
  return enc;
}

// Every value the user key protects, decrypted under the given key.
std::vector<std::string> ProtectedValues(const std::string& path, const std::string& key) {
  const CEncryption enc = Keyed(key);
  Database db(path);
  std::vector<std::string> values;
  // The first three queries are ordered by their keys, so snapshots taken under the old and the
  // new password line up element by element; the files query reads five columns and leaves
  // object_id, custom_3 and custom_4 out.
  const char* queries[] = {
      "SELECT value FROM object_data JOIN field USING (field_id) WHERE field.is_encrypted = 1 ORDER BY "
      "object_id, "
      "field_id",
      "SELECT value FROM user_param WHERE is_encrypted = 1 ORDER BY user_id, param_id",
      "SELECT value FROM param WHERE is_encrypted = 1 ORDER BY param_id",
      "SELECT name, path, value, custom_1, custom_2 FROM files", "SELECT custom_1, custom_2 FROM logfile"};
  for (const char* sql : queries) {
    for (auto q = db.ExecQuery(sql); !q.Eof(); q.NextRow()) {
      // Every column of every row is decrypted and appended to one flat list, so a value still
      // under the old key decrypts to something else under the new one and breaks the equality the
      // test checks.
      for (int i = 0; i < q.ColumnCount(); ++i) values.push_back(enc.Decrypt(q.GetString(i)));
    }
  }
  return values;
}

class Users : public testing::Test {
 protected:
  kwtest::TempDir dir;
  // Members are initialized in declaration order, so dir exists before CopyOfImage copies the
  // image into it to give path.
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::MessageBoxRecorder boxes;
};

TEST_F(Users, VersionOnePasswordChangeReencryptsEverything) {
  {
    // The braces close this handle before the session below opens the same file.
    Database db(path);
    keyward::ChangePassword(db, 1, "", "old pw");  // from the new file's empty password
  }
  const CEncryption old = Keyed("old pw");
  {
    kwtest::SessionScope session(path, "old pw", 1);
    // Each of five passes adds an object with two field values and a custom field; with the param,
    // files and logfile rows added after, the snapshot must hold more than 40 values, as checked
    // below.
    for (int i = 0; i < 5; ++i) {
      const int object = keyward::CreateNewObject(2, 1);
      keyward::SetObjectFieldValue("secret " + std::to_string(i), object, 10);
      keyward::SetObjectFieldValue("https://x" + std::to_string(i), object, 11);
      keyward::InsertCustomField(object, "custom " + std::to_string(i), "pin", "text", 1, 0);
    }
    keyward::SetUserParam("wbfscol1w", "321", 1, path);
    Database db(path);
    // These rows are written directly, encrypted with the old key, so the param, files and logfile
    // tables also hold values the change must rewrite; custom_3 and custom_4 of files are left
    // plain.
    db.Execute("INSERT INTO param (param_id, value, is_encrypted) VALUES ('mine', ?, 1)", {old.Encrypt("p")});
    db.Execute(
        "INSERT INTO files (object_id, name, path, value, custom_1, custom_2, custom_3, custom_4) "
        "VALUES (1, ?, ?, ?, ?, ?, 0, '')",
        {old.Encrypt("a.txt"), old.Encrypt("/tmp/a.txt"), old.Encrypt("Ym9keQ==\n"), old.Encrypt("4 B"),
         old.Encrypt("01/02/2025 10:00:00")});
    db.Execute("INSERT INTO logfile (custom_1, custom_2) VALUES (?, ?)",
               {old.Encrypt("before"), old.Encrypt("after")});
  }
  const auto before = ProtectedValues(path, "old pw");
  ASSERT_GT(before.size(), 40u);
  // The stored text is read without decrypting, so the later comparison shows the password change
  // left this row byte for byte.
  const std::string subject =
      kwtest::QueryText(path, "SELECT value FROM object_data WHERE field_id = 1 LIMIT 1");

  Database db(path);
  // A wrong old password must throw; the successful change then runs on the same handle, and the
  // snapshot read under the new password must equal the one read under the old.
  EXPECT_THROW(keyward::ChangePassword(db, 1, "not it", "new pw"), keyward::UserError);
  keyward::ChangePassword(db, 1, "old pw", "new pw");
  EXPECT_EQ(ProtectedValues(path, "new pw"), before);
  EXPECT_TRUE(CheckStringMatches("new pw",
                                 kwtest::QueryText(path, "SELECT check_string FROM user WHERE user_id = 1")));
  // Values under the data key stay as they were.
  EXPECT_EQ(kwtest::QueryText(path, "SELECT value FROM object_data WHERE field_id = 1 LIMIT 1"), subject);
  // And a log-on with the new password reads them.
  kwtest::SessionScope session(path, "", 0);
  std::string key = "new pw";
  int id = 1, result = 0;
  // key, id and result are passed as variables, and result must come back as 1 for a log-on with
  // the new password.
  keyward::OpenDB(path, key, id, result, 1, nullptr, nullptr);
  EXPECT_EQ(result, 1);
  // Object 2 is expected to hold the value from the loop's second pass (i = 1), read under the new
  // key.
  EXPECT_EQ(keyward::GetObjectFieldValue(2, 10, path, key), "secret 1");
}

TEST_F(Users, VersionOneRefusesWhenUsersHaveDifferentKeys) {
  Database db(path);
  // The second user gets a password other than user 1's empty one, and that difference is what
  // makes the version-one change refuse.
  keyward::AddUser(db, "Other", "other pw", "");
  const std::string bytes = kwtest::ReadFileBytes(path);
  try {
    // FAIL() is reached only if no UserError is thrown.
    keyward::ChangePassword(db, 1, "", "new");
    FAIL();
  } catch (const keyward::UserError& e) {
    EXPECT_NE(std::string(e.what()).find("different passwords"), std::string::npos);
  }
  // User 1's check string still matches the empty password, so the refused change left that row as
  // it was.
  EXPECT_TRUE(
      CheckStringMatches("", kwtest::QueryText(path, "SELECT check_string FROM user WHERE user_id = 1")));
}

TEST_F(Users, NamesAreUniqueAndRequired) {
  Database db(path);
  // Ids follow on from the image's existing user, so the first added user gets 2; custom_2 is
  // stored under the data key and custom_1 as plain text.
  const int id = keyward::AddUser(db, "Zoe", "z", "");
  EXPECT_EQ(id, 2);
  EXPECT_EQ(
      DataKeyEncryption().Decrypt(kwtest::QueryText(path, "SELECT custom_2 FROM user WHERE user_id = 2")),
      "1/1/1/1/0/1/0/0/0/0/0");
  EXPECT_EQ(kwtest::QueryText(path, "SELECT custom_1 FROM user WHERE user_id = 2"), "0");
  // A repeated name, the name Administrator, an empty name and an unknown user id each throw
  // UserError.
  EXPECT_THROW(keyward::AddUser(db, "Zoe", "other", ""), keyward::UserError);
  EXPECT_THROW(keyward::AddUser(db, "Administrator", "x", ""), keyward::UserError);
  EXPECT_THROW(keyward::AddUser(db, "", "x", ""), keyward::UserError);
  EXPECT_THROW(keyward::ChangePassword(db, 42, "", "x"), keyward::UserError);
}

TEST_F(Users, VersionTwoChangesOnlyTheUsersPrivateKey) {
  const std::string databaseKey = "database key";
  Database db(path);
  // Switches the file to version two by setting autversion to "2" under the data key, and makes
  // every user's check string match the shared database key.
  db.Execute("UPDATE param SET value = ? WHERE param_id = 'autversion'", {DataKeyEncryption().Encrypt("2")});
  db.Execute("UPDATE user SET check_string = ?", {MakeCheckString(databaseKey)});
  const int ann = keyward::AddUser(db, "Ann", "ann1", databaseKey);
  const int bob = keyward::AddUser(db, "Bob", "bob1", databaseKey);
  // Both columns are concatenated so one comparison shows Bob's row untouched by Ann's change.
  const std::string bobRow =
      kwtest::QueryText(path, "SELECT custom_4 || custom_5 FROM user WHERE user_id = ?", {bob});
  const std::string annWrapped =
      kwtest::QueryText(path, "SELECT custom_5 FROM user WHERE user_id = ?", {ann});

  EXPECT_THROW(keyward::ChangePassword(db, ann, "wrong", "ann2"), keyward::UserError);
  keyward::ChangePassword(db, ann, "ann1", "ann2");
  auto q = db.ExecQuery("SELECT custom_4, custom_5 FROM user WHERE user_id = ?", {ann});
  // UserKeyFromPassword(2, password, custom_4, custom_5) recovers the database key only with Ann's
  // current password.
  EXPECT_EQ(keyward::UserKeyFromPassword(2, "ann2", q.GetString(0), q.GetString(1)), databaseKey);
  EXPECT_NE(keyward::UserKeyFromPassword(2, "ann1", q.GetString(0), q.GetString(1)), databaseKey);
  // custom_5 is unchanged, so the new password's result comes from a rewritten custom_4.
  EXPECT_EQ(q.GetString(1), annWrapped);
  EXPECT_EQ(kwtest::QueryText(path, "SELECT custom_4 || custom_5 FROM user WHERE user_id = ?", {bob}),
            bobRow);
}

}  // namespace
