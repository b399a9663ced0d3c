// Authentication version 3: a random database key, sealed values and
// Argon2id wraps, as a copy of the file and an attacker see them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "core/browse/folder_tree.h"
#include "core/crypto/encryption.h"
#include "core/crypto/sealing.h"
#include "core/db/event_log.h"
#include "core/db/objects.h"
#include "core/db/params.h"
#include "core/editor/files_data.h"
#include "core/frame/constants.h"
#include "core/frame/settings.h"
#include "core/logon/encryption_upgrade.h"
#include "core/logon/logon_check.h"
#include "core/logon/open_db.h"
#include "core/logon/users.h"
#include "core/webforms/lookup.h"
#include "core/webforms/save_webform.h"
#include "keyward/builtin_keys.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/objects.h"

using keyward::CEncryption;
using keyward::db::Database;

namespace {

// Object type and folder ids for the object helpers, then field ids; field 100 is read below as
// the web form's address.
constexpr int kLogin = 2, kFolder = 1;
constexpr int kSubject = 1, kUserName = 6, kPassword = 7;

// An old-style cipher keyed by the given text, used for the new database key and for the old keys
// the copy test tries.
CEncryption Keyed(const std::string& key) {
  CEncryption enc;
  enc.SetKey(key);
  return enc;
}

// A version 1 file with objects, a web form, a file and log records, its
// administrator's password "admin pw"; Argon2id made cheap for the tests
// through the settings every new wrap reads.
class SealedDatabase : public testing::Test {
 protected:
  SealedDatabase() {
    // The settings file is chosen before the two Argon2id values are written, so they land where
    // each new wrap reads them.
    keyward::SetSettingsFile(keyward::GetIniFilePath());
    keyward::WriteSettingInt("Encryption", "argon2ops", 1);
    keyward::WriteSettingInt("Encryption", "argon2memkib", 8);
    {
      Database db(path);
      // Gives user 1 the password "admin pw", which at version 1 is also the key every value below
      // is encrypted with.
      keyward::ChangePassword(db, 1, "", kOldKey);
    }
    // Holds the session on this file and key until the constructor returns.
    kwtest::SessionScope session(path, kOldKey);
    // Both objects store the same password "pin1", so the copy test can check that equal values
    // are sealed differently.
    first = kwtest::AddObject(
        path, kOldKey, 1, {kLogin, kFolder, {{kSubject, "Bank"}, {kUserName, "ann"}, {kPassword, "pin1"}}});
    second = kwtest::AddObject(
        path, kOldKey, 1, {kLogin, kFolder, {{kSubject, "Mail"}, {kUserName, "ann"}, {kPassword, "pin1"}}});
    Database db(path);
    webForm = keyward::db::InsertWebFormObject(db, "Shop", "https://shop.example/login", kFolder, 1, kOldKey,
                                               {{"user", "text", "ann"}, {"pass", "password", "web secret"}});
    std::ofstream(dir.File("note.txt")) << "attached secret";
    keyward::db::PutFile(db, first, dir.File("note.txt"), kOldKey, {});
    // A log record carrying "old pin" and "pin1", so the log table also holds values the upgrade
    // must seal.
    keyward::WriteLogFileEvent(path, 4, 1, "edited", first, "old pin", "pin1", kPassword);
    const int rights[keyward::kRightsCount] = {1, 1, 1, 1};
    folder = keyward::db::AddFolder(db, 1, kOldKey, rights, kFolder, "Private matters");
  }

  // passwords maps user ids to their current passwords; the result is the new database key text
  // UpgradeEncryption creates.
  std::string Upgrade(const keyward::UserPasswords& passwords) {
    Database db(path);
    return keyward::UpgradeEncryption(db, passwords);
  }

  // Reads one field under the given key; a key that cannot open the value makes this throw
  // DbException, which later tests rely on.
  std::string Value(const std::string& key, int objectId, int fieldId) {
    Database db(path);
    return keyward::db::ReadFieldValue(db, objectId, fieldId, key);
  }

  // At version 1 the administrator's password and the data key are the same text.
  static constexpr char kOldKey[] = "admin pw";
  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::MessageBoxRecorder boxes;
  int first = 0, second = 0, webForm = 0, folder = 0;
};

// Every text cell of the tables that hold the user's data, but for the
// name, template and address of objects, which the browser part lists
// before anyone logs on.
std::vector<std::string> StoredTexts(const std::string& path) {
  Database db(path);
  std::vector<std::string> texts;
  for (const char* sql :
       {"SELECT value FROM object_data WHERE field_id NOT IN (1, 2, 100)",
        "SELECT name, path, value, custom_1, custom_2 FROM files", "SELECT name, description FROM folder",
        "SELECT Date, Event, Information, Computer, IPAddress, custom_1, custom_2 FROM logfile"}) {
    // Every column of each row is collected as a string; callers skip empty cells and "\n", the
    // stored form of an empty value.
    for (auto q = db.ExecQuery(sql); !q.Eof(); q.NextRow()) {
      for (int i = 0; i < q.ColumnCount(); ++i) texts.push_back(q.GetString(i));
    }
  }
  return texts;
}

TEST_F(SealedDatabase, TheUpgradeKeepsEveryValueAndThePassword) {
  // After the upgrade the unchanged password "admin pw" confirms and yields exactly the returned
  // database key.
  const std::string key = Upgrade({{1, kOldKey}});
  EXPECT_TRUE(keyward::IsDatabaseKeyText(key));
  const auto check = keyward::CheckLogOnPassword(path, 1, kOldKey);
  ASSERT_EQ(check.status, keyward::PasswordCheck::Confirmed);
  EXPECT_EQ(check.userKey, key);
  EXPECT_EQ(keyward::CheckLogOnPassword(path, 1, "wrong").status, keyward::PasswordCheck::Wrong);
  EXPECT_EQ(Value(key, first, kSubject), "Bank");
  EXPECT_EQ(Value(key, first, kPassword), "pin1");
  EXPECT_EQ(Value(key, webForm, 100), "https://shop.example/login");
  Database db(path);
  const auto forms = keyward::db::FindWebForms(db, "https://shop.example/", key);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].name, "Shop");
  EXPECT_TRUE(keyward::db::IsWebFormObject(db, webForm));
  EXPECT_FALSE(keyward::db::IsWebFormObject(db, first));
  // The authentication version param now reads 3.
  EXPECT_EQ(keyward::db::ReadParam(db, "autversion", ""), "3");
  std::vector<std::string> folders;
  for (const auto& row : keyward::db::ReadFolderTree(db, 1, key).rows) folders.push_back(row.name);
  EXPECT_NE(std::find(folders.begin(), folders.end(), "Private matters"), folders.end());
  // "Internet" is a folder already in the image, so folder names from before the test also survive
  // the upgrade.
  EXPECT_NE(std::find(folders.begin(), folders.end(), "Internet"), folders.end());
  // The attached file comes back byte for byte.
  const auto files = keyward::db::ListFiles(db, first, key);
  ASSERT_EQ(files.size(), 1u);
  const std::string out = dir.File("out");
  std::filesystem::create_directory(out);
  // GetFile writes the file into the out folder under its stored name, note.txt.
  keyward::db::GetFile(db, files[0].fileId, out, key, {}, {});
  std::ifstream in(out + "/note.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "attached secret");
}

TEST_F(SealedDatabase, ACopyOfTheFileGivesNothingAwayWithTheBuiltInKeys) {
  Upgrade({{1, kOldKey}});
  const CEncryption data = keyward::DataKeyEncryption(), old = Keyed(kOldKey), empty = Keyed("");
  const std::vector<std::string> secrets = {"ann",     "pin1",   "web secret", "attached",
                                            "old pin", "edited", "Private",    "Internet"};
  for (const std::string& text : StoredTexts(path)) {
    if (text.empty() || text == "\n") continue;
    EXPECT_TRUE(keyward::IsSealedText(text)) << text;
    // The attacker reads the Base64 after the marker with every key of the
    // old kind the file and the library hold.
    for (const CEncryption* key : {&data, &old, &empty}) {
      const std::string plain = key->Decrypt(text.substr(3));
      for (const std::string& secret : secrets) EXPECT_EQ(plain.find(secret), std::string::npos) << secret;
    }
  }
  // The same password in two objects is stored twice differently.
  EXPECT_NE(kwtest::QueryText(path, "SELECT value FROM object_data WHERE object_id = ? AND field_id = ?",
                              {first, kPassword}),
            kwtest::QueryText(path, "SELECT value FROM object_data WHERE object_id = ? AND field_id = ?",
                              {second, kPassword}));
}

TEST_F(SealedDatabase, AChangedByteIsReportedAsDamageNotShown) {
  const std::string key = Upgrade({{1, kOldKey}});
  std::string stored = kwtest::QueryText(
      path, "SELECT value FROM object_data WHERE object_id = ? AND field_id = ?", {first, kPassword});
  // Character 10 is switched between 'A' and 'B', so it changes whatever it was, and the damaged
  // row is written back.
  stored[10] = stored[10] == 'A' ? 'B' : 'A';
  Database(path).Execute("UPDATE object_data SET value = ? WHERE object_id = ? AND field_id = ?",
                         {stored, first, kPassword});
  try {
    Value(key, first, kPassword);
    FAIL() << "a damaged value was read";
  } catch (const keyward::db::DbException& e) {
    // Damage surfaces as SQLITE_CORRUPT with "damaged" in the text, never as a wrong plaintext.
    EXPECT_EQ(e.code(), SQLITE_CORRUPT);
    EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos);
  }
  // The reporting form of the data functions says so too, and shows nothing.
  EXPECT_EQ(keyward::GetObjectFieldValue(first, kPassword, path, key), "");
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_NE(boxes.shown.back().text.find("damaged"), std::string::npos);
}

// A program that held the old key while the file moved neither reads
// garbage nor writes values the new key cannot open.
TEST_F(SealedDatabase, TheOldKeyNeitherReadsNorWritesAfterTheUpgrade) {
  const std::string key = Upgrade({{1, kOldKey}});
  // Reads, writes, inserts, renames and folder reads under the old key all throw, so nothing under
  // it reaches the file.
  EXPECT_THROW(Value(kOldKey, first, kPassword), keyward::db::DbException);
  Database db(path);
  EXPECT_THROW(keyward::db::WriteFieldValue(db, "new pin", first, kPassword, kOldKey),
               keyward::db::DbException);
  EXPECT_THROW(keyward::db::InsertObject(db, kLogin, kFolder, 1, kOldKey), keyward::db::DbException);
  const int rights[keyward::kRightsCount] = {1, 1, 1, 1};
  EXPECT_THROW(keyward::db::RenameFolder(db, kOldKey, rights, folder, "Renamed"), keyward::db::DbException);
  EXPECT_THROW(keyward::db::ReadFolderTree(db, 1, kOldKey), keyward::db::DbException);
  keyward::db::WriteFieldValue(db, "new pin", first, kPassword, key);
  // The new key writes both a value and an empty value, and the written value reads back.
  keyward::db::WriteFieldValue(db, "", first, kUserName, key);
  EXPECT_EQ(Value(key, first, kPassword), "new pin");
}

TEST_F(SealedDatabase, UsersHaveWrapsOfTheirOwnAndPasswordChangesTouchNoValue) {
  const std::string key = Upgrade({{1, kOldKey}});
  int bob = 0;
  {
    Database db(path);
    // Bob's wrap is made from his password with the database key, which AddUser must be given.
    bob = keyward::AddUser(db, "Bob", "bob pw", key);
  }
  EXPECT_EQ(keyward::CheckLogOnPassword(path, bob, "bob pw").userKey, key);
  // All values joined into one text, to show the password changes below rewrite none of them.
  const std::string valuesBefore =
      kwtest::QueryText(path, "SELECT group_concat(value, '|') FROM object_data");
  {
    Database db(path);
    keyward::ChangePassword(db, 1, kOldKey, "new admin pw");
    // A wrong old password is refused with UserError.
    EXPECT_THROW(keyward::ChangePassword(db, bob, "not bob", "x"), keyward::UserError);
  }
  EXPECT_EQ(kwtest::QueryText(path, "SELECT group_concat(value, '|') FROM object_data"), valuesBefore);
  EXPECT_EQ(keyward::CheckLogOnPassword(path, 1, kOldKey).status, keyward::PasswordCheck::Wrong);
  EXPECT_EQ(keyward::CheckLogOnPassword(path, 1, "new admin pw").userKey, key);
  EXPECT_EQ(keyward::CheckLogOnPassword(path, bob, "bob pw").userKey, key);
  // Without a key that confirms, nobody adds users.
  Database db(path);
  // A fresh key from NewDatabaseKeyText does not confirm against this file, and Bob's password is
  // not the key, so both calls throw.
  EXPECT_THROW(keyward::AddUser(db, "Eve", "x", keyward::NewDatabaseKeyText()), keyward::UserError);
  EXPECT_THROW(keyward::AddUser(db, "Eve", "x", "bob pw"), keyward::UserError);
}

TEST_F(SealedDatabase, TheUpgradeNeedsEveryLogOnUsersRightPasswordAndChangesNothingWithout) {
  {
    Database db(path);
    // At version 1 Bob's password is the shared key itself, so both arguments are "admin pw".
    keyward::AddUser(db, "Bob", kOldKey, kOldKey);  // version 1: Bob shares the key
  }
  const std::string before = kwtest::Dump(path);
  // Leaving Bob out or giving him a wrong password throws, and the dump shows neither attempt
  // changed the file.
  EXPECT_THROW(Upgrade({{1, kOldKey}}), keyward::UserError);
  EXPECT_THROW(Upgrade({{1, kOldKey}, {2, "wrong"}}), keyward::UserError);
  EXPECT_EQ(kwtest::Dump(path), before);
  const std::string key = Upgrade({{1, kOldKey}, {2, kOldKey}});
  EXPECT_EQ(keyward::CheckLogOnPassword(path, 2, kOldKey).userKey, key);
  // A second upgrade is refused because the file is already at version 3.
  EXPECT_THROW(Upgrade({{1, kOldKey}, {2, kOldKey}}), keyward::UserError);  // already version 3
}

// The upgrade is ended by SIGKILL after its n-th row; the file is then
// wholly old or wholly new, and every value reads with the same password.
TEST_F(SealedDatabase, AKillAtAnyPointLeavesTheFileWhollyOldOrWhollyNew) {
  const std::string original = dir.File("original.zorvik");
  std::filesystem::copy_file(path, original);
  int sawOld = 0, sawNew = 0;
  // Kill points spread over the rows; 1000000 is past any row count here, so that child finishes
  // the upgrade.
  for (const int killAt : {1, 2, 5, 9, 14, 20, 30, 45, 1000000}) {
    std::filesystem::copy_file(original, path, std::filesystem::copy_options::overwrite_existing);
    // A killed child can leave a rollback journal, which SQLite would apply to the fresh copy on
    // its next open.
    std::filesystem::remove(path + "-journal");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int rows = 0;
      // The hook runs once per upgraded row in the child only; SIGKILL ends the process at once,
      // with no cleanup or commit.
      keyward::SetEncryptionUpgradeStepHookForTesting([&] {
        if (++rows == killAt) raise(SIGKILL);
      });
      try {
        Database db(path);
        keyward::UpgradeEncryption(db, {{1, kOldKey}});
      } catch (...) {
        // Exit 2 on an exception, so a throw is told apart from a kill and a success.
        _exit(2);
      }
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The old password confirms whether or not the upgrade committed; the key it returns shows
    // which state the file is in.
    const auto check = keyward::CheckLogOnPassword(path, 1, kOldKey);
    ASSERT_EQ(check.status, keyward::PasswordCheck::Confirmed) << "killed at " << killAt;
    const bool upgraded = keyward::IsDatabaseKeyText(check.userKey);
    (upgraded ? sawNew : sawOld)++;
    // A child that exited normally must have upgraded, and a killed one must have left the old
    // file.
    EXPECT_EQ(upgraded, WIFEXITED(status)) << "killed at " << killAt;
    EXPECT_EQ(Value(check.userKey, first, kPassword), "pin1");
    EXPECT_EQ(Value(check.userKey, webForm, kSubject), "Shop");
    for (const std::string& text : StoredTexts(path)) {
      if (text.empty() || text == "\n") continue;
      EXPECT_EQ(keyward::IsSealedText(text), upgraded) << "a mix after a kill at " << killAt;
    }
  }
  EXPECT_GT(sawOld, 0);
  // Only the uninterrupted run produces a new file, so every kill point above lands before the
  // commit.
  EXPECT_EQ(sawNew, 1);
}

TEST(SealedValues, EqualTextsDifferUnlessStableAndTheEmptyValueStaysOneLineFeed) {
  // A key from NewDatabaseKeyText makes the cipher seal.
  const CEncryption key = Keyed(keyward::NewDatabaseKeyText());
  EXPECT_TRUE(key.Seals());
  // Encrypt gives different text for equal input and EncryptStable the same text, so stable values
  // can be compared; both decrypt.
  EXPECT_NE(key.Encrypt("same"), key.Encrypt("same"));
  EXPECT_EQ(key.EncryptStable("7"), key.EncryptStable("7"));
  EXPECT_NE(key.EncryptStable("7"), key.EncryptStable("8"));
  EXPECT_EQ(key.Decrypt(key.EncryptStable("7")), "7");
  // The empty value is stored as a single line feed both ways, not sealed.
  EXPECT_EQ(key.Encrypt(""), "\n");
  EXPECT_EQ(key.Decrypt("\n"), "");
  EXPECT_EQ(key.Decrypt(key.Encrypt(std::string(5000, 'x'))), std::string(5000, 'x'));
  // Another database key, or no sealed text at all, is damage.
  const CEncryption other = Keyed(keyward::NewDatabaseKeyText());
  // Text sealed under another database key, or old-style text from the data key, throws
  // DbException instead of giving a wrong plaintext.
  EXPECT_THROW(other.Decrypt(key.Encrypt("secret")), keyward::db::DbException);
  EXPECT_THROW(key.Decrypt(keyward::DataKeyEncryption().Encrypt("secret")), keyward::db::DbException);
  // The check string opens under its key only.
  const std::string keyText = keyward::NewDatabaseKeyText();
  const std::string check = keyward::MakeCheckString(keyText);
  // Two check strings for one key differ, yet each matches only its key; the empty key and the
  // built-in check key do not match.
  EXPECT_NE(check, keyward::MakeCheckString(keyText));
  EXPECT_TRUE(keyward::CheckStringMatches(keyText, check));
  EXPECT_FALSE(keyward::CheckStringMatches(keyward::NewDatabaseKeyText(), check));
  EXPECT_FALSE(keyward::CheckStringMatches("", check));
  EXPECT_FALSE(keyward::CheckStringMatches(keyward::builtin::kCheckKey, check));
}

TEST(SealedValues, PasswordHashDescriptionsAreReadBackOrRefused) {
  keyward::PasswordHashParams params = keyward::DefaultPasswordHashParams();
  // size_t{64} << 20 is 67108864 bytes, 64 MiB.
  EXPECT_GE(params.memLimitBytes, size_t{64} << 20);
  const std::string text = keyward::PasswordHashParamsText(params);
  const auto read = keyward::ParsePasswordHashParams(text);
  EXPECT_EQ(read.opsLimit, params.opsLimit);
  EXPECT_EQ(read.memLimitBytes, params.memLimitBytes);
  EXPECT_EQ(read.salt, params.salt);
  // Each call to DefaultPasswordHashParams draws a new salt.
  EXPECT_NE(keyward::DefaultPasswordHashParams().salt, params.salt);
  // Empty text, a missing salt, p=2, m=1, t=0, a non-numeric m and a name other than argon2id must
  // each throw std::invalid_argument.
  for (const char* bad :
       {"", "argon2id$m=65536$t=3$p=1$", "argon2id$m=65536$t=3$p=2$AAAAAAAAAAAAAAAAAAAAAA==",
        "argon2id$m=1$t=3$p=1$AAAAAAAAAAAAAAAAAAAAAA==", "argon2id$m=65536$t=0$p=1$AAAAAAAAAAAAAAAAAAAAAA==",
        "argon2id$m=x$t=3$p=1$AAAAAAAAAAAAAAAAAAAAAA==", "scrypt$m=65536$t=3$p=1$AAAAAAAAAAAAAAAAAAAAAA=="}) {
    EXPECT_THROW(keyward::ParsePasswordHashParams(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
