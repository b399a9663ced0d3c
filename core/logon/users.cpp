/*
 * Manages a database's users under the three authentication versions: listing who may log on,
 * adding users and changing passwords. AddUser and ChangePassword read the version from the
 * "autversion" param and keep per-user key material in custom_4 and custom_5. The check string
 * holds MakeCheckString of the user key. Under version 1 the stored values are tied to the
 * password itself, so a change there goes through ChangeUserKey, which rewrites every encrypted
 * column under the new key.
 */
#include "core/logon/users.h"

#include <utility>
#include <vector>

#include "core/crypto/encryption.h"
#include "core/crypto/open_key_encryption.h"
#include "core/crypto/sealing.h"
#include "core/db/params.h"
#include "core/db/report.h"
#include "core/db/schema.h"
#include "core/db/sqlite.h"
#include "core/logon/open_db.h"
#include "core/logon/password_wrap.h"
#include "platform/secure_memory.h"

namespace keyward {

namespace db {

std::vector<LogOnUser> ListLogOnUsers(Database& db, int dbVersion) {
  // Schema versions above 4 have the custom_1 switch, and only rows with 0 there are listed.
  Query q = db.ExecQuery(dbVersion > 4 ? "SELECT user_id,name,icon FROM user WHERE custom_1 = 0;"
                                       : "SELECT user_id,name,icon FROM user;");
  const CEncryption data = DataKeyEncryption();
  std::vector<LogOnUser> users;
  // Names are kept under the data key and are decrypted row by row.
  for (; !q.Eof(); q.NextRow()) users.push_back({q.GetInt(0), data.Decrypt(q.GetString(1)), q.GetInt(2)});
  return users;
}

}  // namespace db

namespace {

CEncryption Keyed(const std::string& key) {
  CEncryption enc;
  enc.SetKey(key);
  return enc;
}

struct UserKeys {
  std::string checkString, privateKey, wrappedKey;
};

UserKeys ReadUserKeys(db::Database& db, int userId) {
  db::Query q = db.ExecQuery("SELECT check_string, custom_4, custom_5 FROM user WHERE user_id = ?", {userId});
  // An unknown id stops the operation with a UserError.
  if (q.Eof()) throw UserError("There is no user " + std::to_string(userId) + ".");
  return {q.GetString(0), q.GetString(1), q.GetString(2)};
}

// Re-encrypts one text column of every row the selection finds.
void Reencrypt(db::Database& db, const std::string& select, const std::string& update,
               const CEncryption& from, const CEncryption& to) {
  // All matching rows are read first and the select's query ends before the first update runs.
  // Null and empty values are left as they are.
  std::vector<std::pair<int64_t, std::string>> rows;
  for (db::Query q = db.ExecQuery(select); !q.Eof(); q.NextRow()) {
    if (!q.IsNull(1) && !q.GetString(1).empty()) rows.emplace_back(q.GetInt64(0), q.GetString(1));
  }
  for (auto& [rowid, value] : rows) {
    std::string plain = from.Decrypt(value);
    db.Execute(update, {to.Encrypt(plain), rowid});
    platform::WipeString(plain);
  }
}

void ChangeUserKey(db::Database& db, const std::string& oldKey, const std::string& newKey) {
  // Every user must share the old key. One row with another check string stops the change before
  // anything is rewritten.
  const std::string oldCheck = MakeCheckString(oldKey);
  for (db::Query q = db.ExecQuery("SELECT check_string FROM user"); !q.Eof(); q.NextRow()) {
    if (q.GetString(0) != oldCheck) {
      throw UserError(
          "Users of this database log on with different passwords, so its values cannot all be "
          "re-encrypted; the password was not changed.");
    }
  }
  const CEncryption from = Keyed(oldKey), to = Keyed(newKey);
  Reencrypt(
      db,
      "SELECT object_data.rowid, value FROM object_data JOIN field ON field.field_id = object_data.field_id "
      "WHERE field.is_encrypted = 1",
      "UPDATE object_data SET value = ? WHERE rowid = ?", from, to);
  Reencrypt(db, "SELECT rowid, value FROM user_param WHERE is_encrypted = 1",
            "UPDATE user_param SET value = ? WHERE rowid = ?", from, to);
  Reencrypt(db, "SELECT rowid, value FROM param WHERE is_encrypted = 1",
            "UPDATE param SET value = ? WHERE rowid = ?", from, to);
  // Each encrypted column of files and logfile gets its own pass.
  for (const char* column : {"name", "path", "value", "custom_1", "custom_2"}) {
    Reencrypt(db, std::string("SELECT rowid, ") + column + " FROM files",
              std::string("UPDATE files SET ") + column + " = ? WHERE rowid = ?", from, to);
  }
  for (const char* column : {"custom_1", "custom_2"}) {
    Reencrypt(db, std::string("SELECT rowid, ") + column + " FROM logfile",
              std::string("UPDATE logfile SET ") + column + " = ? WHERE rowid = ?", from, to);
  }
  // Every user gets the new check string; the loop above has already found that all of them held
  // the old key.
  db.Execute("UPDATE user SET check_string = ?", {MakeCheckString(newKey)});
}

}  // namespace

std::vector<LogOnUser> LogOnUsersOfFile(const std::string& dbPath) {
  try {
    db::Database db(dbPath);
    return db::ListLogOnUsers(db, ParseLeadingInt(db::ReadParam(db, "dbversion", "")));
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in proc. LogOnUsersOfFile.");
  }
  // Reached only after a database error has been reported.
  return {};
}

int ReadAuthVersion(db::Database& db) {
  const int version = ParseLeadingInt(db::ReadParam(db, "autversion", ""));
  // Any other value is treated as version 1, including a missing or unparsable one.
  return version == 2 || version == 3 ? version : 1;
}

bool SomeUserHasKey(db::Database& db, const std::string& userKey) {
  for (db::Query q = db.ExecQuery("SELECT check_string FROM user"); !q.Eof(); q.NextRow()) {
    if (CheckStringMatches(userKey, q.GetString(0))) return true;
  }
  return false;
}

int AddUser(db::Database& db, const std::string& name, const std::string& password,
            const std::string& databaseKey) {
  if (name.empty()) throw UserError("A user needs a name.");
  const CEncryption data = DataKeyEncryption();
  // The duplicate check compares names in encrypted form, as the column stores them.
  if (db.ScalarInt("SELECT count(*) FROM user WHERE name = ?", {data.Encrypt(name)}) != 0) {
    throw UserError("There is already a user named " + name + ".");
  }
  // Under version 1 the check string stays that of the password and both key columns stay empty.
  // Versions 2 and 3 replace them below.
  std::string checkString = MakeCheckString(password), privateKey, wrappedKey;
  const int authVersion = ReadAuthVersion(db);
  if (authVersion == 3) {
    // The caller's key must be database key text, and some existing user must confirm against it.
    if (!IsDatabaseKeyText(databaseKey) || !SomeUserHasKey(db, databaseKey)) {
      throw UserError("Log on first: new users get the key of the database.");
    }
    PasswordWrap wrap = WrapDatabaseKeyForPassword(databaseKey, password);
    privateKey = std::move(wrap.params);
    wrappedKey = std::move(wrap.wrapped);
    checkString = MakeCheckString(databaseKey);
  } else if (authVersion == 2) {
    // Version 2 only checks that some user already has the check string of the given key.
    if (db.ScalarInt("SELECT count(*) FROM user WHERE check_string = ?", {MakeCheckString(databaseKey)}) ==
        0) {
      throw UserError("Log on first: new users get the key of the database.");
    }
    UserKeyPair pair = GenerateUserKeyPair();
    privateKey = Keyed(password).Encrypt(pair.privateKeyHex);
    wrappedKey = WrapKey(pair.publicKeyHex, databaseKey);
    checkString = MakeCheckString(databaseKey);
    // The hex private key is wiped once it is encrypted under the password.
    platform::WipeString(pair.privateKeyHex);
  }
  // The new row gets custom_1 set to 0, so ListLogOnUsers lists it. It also gets the default
  // rights under the data key in custom_2.
  db.Execute(
      "INSERT INTO user (name, check_string, computer, is_registered, custom_1, custom_2, custom_3, "
      "custom_4, "
      "custom_5, icon) VALUES (?, ?, '', 0, 0, ?, '', ?, ?, 0)",
      {data.Encrypt(name), checkString, data.Encrypt(schema::kDefaultRights), privateKey, wrappedKey});
  return static_cast<int>(db.LastRowId());
}

void ChangePassword(db::Database& db, int userId, const std::string& currentPassword,
                    const std::string& newPassword) {
  // Commit comes last, so a throw from any step below skips it.
  db::Transaction transaction(db);
  const UserKeys keys = ReadUserKeys(db, userId);
  const int authVersion = ReadAuthVersion(db);
  // The current password is checked the way a log-on derives its key: the result must confirm
  // against the row's check string.
  std::string userKey = UserKeyFromPassword(authVersion, currentPassword, keys.privateKey, keys.wrappedKey);
  if (!CheckStringMatches(userKey, keys.checkString)) throw UserError("The current password is not right.");
  if (authVersion == 3) {
    // Only this user's wrap changes: the database key stays, and so does
    // every value under it.
    const PasswordWrap wrap = WrapDatabaseKeyForPassword(userKey, newPassword);
    db.Execute("UPDATE user SET custom_4 = ?, custom_5 = ? WHERE user_id = ?",
               {wrap.params, wrap.wrapped, userId});
  } else if (authVersion == 2) {
    // Version 2 changes only how the private key is encrypted. The wrap in custom_5 and the check
    // string stay as they are.
    std::string privateKeyHex = Keyed(currentPassword).Decrypt(keys.privateKey);
    db.Execute("UPDATE user SET custom_4 = ? WHERE user_id = ?",
               {Keyed(newPassword).Encrypt(privateKeyHex), userId});
    platform::WipeString(privateKeyHex);
  } else {
    // Under version 1 the user key is the password, so every value under it is re-encrypted and
    // every user's check string changes.
    ChangeUserKey(db, userKey, newPassword);
  }
  platform::WipeString(userKey);
  transaction.Commit();
}

}  // namespace keyward
