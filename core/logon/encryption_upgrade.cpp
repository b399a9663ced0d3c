#include "core/logon/encryption_upgrade.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/crypto/file_text.h"
#include "core/crypto/sealing.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/params.h"
#include "core/db/report.h"
#include "core/db/schema.h"
#include "core/db/sqlite.h"
#include "core/logon/open_db.h"
#include "core/logon/password_wrap.h"
#include "core/logon/users.h"
#include "platform/secure_memory.h"

namespace keyward {
namespace {

struct UserRow {
  int userId;
  std::string checkString, privateKey, wrappedKey;
};

std::vector<UserRow> ReadUsers(db::Database& db) {
  std::vector<UserRow> users;
  db::Query q = db.ExecQuery("SELECT user_id, check_string, custom_4, custom_5 FROM user ORDER BY user_id");
  for (; !q.Eof(); q.NextRow())
    users.push_back({q.GetInt(0), q.GetString(1), q.GetString(2), q.GetString(3)});
  return users;
}

// The key every value is under today: the one key that the password of
// each user who may log on confirms.
std::string ConfirmOldKey(db::Database& db, int authVersion, const UserPasswords& passwords,
                          std::vector<int>& confirmed) {
  const int dbVersion = ParseLeadingInt(db::ReadParam(db, "dbversion", ""));
  std::string oldKey;
  bool first = true;
  for (const LogOnUser& user : db::ListLogOnUsers(db, dbVersion)) {
    const auto password = passwords.find(user.userId);
    if (password == passwords.end()) {
      throw UserError("The password of " + user.name + " (user " + std::to_string(user.userId) +
                      ") is needed: every user who may log on gets the new key under their own password.");
    }
    db::Query q =
        db.ExecQuery("SELECT check_string, custom_4, custom_5 FROM user WHERE user_id = ?", {user.userId});
    std::string key = UserKeyFromPassword(authVersion, password->second, q.GetString(1), q.GetString(2));
    if (!CheckStringMatches(key, q.GetString(0))) {
      platform::WipeString(key);
      throw UserError("The password of " + user.name + " is not right; nothing was changed.");
    }
    confirmed.push_back(user.userId);
    if (first) {
      oldKey = std::move(key);
      first = false;
    } else if (key != oldKey) {
      platform::WipeString(key);
      throw UserError(
          "Users of this database log on with different keys, so its values cannot all be read; nothing "
          "was changed.");
    }
  }
  if (first) throw UserError("No user may log on to this database: every user is deactivated.");
  return oldKey;
}

// The trigger names are ours; a stored value is empty, one line feed, or
// sealed (but for the values read before log-on, ValueKeys::Value).
#define KW_UNSEALED(column)                                                                             \
  "NEW." column " IS NOT NULL AND NEW." column " NOT IN ('', char(10)) AND substr(NEW." column          \
  ", 1, 3) <> '$3$' BEGIN SELECT RAISE(ABORT, 'this database seals its values under a key of its own: " \
  "log on to it again'); END"
const char* const kRefuseUnsealedWrites[] = {
    "CREATE TRIGGER kw_sealed_value_insert BEFORE INSERT ON object_data "
    "WHEN NEW.field_id NOT IN (1, 2, 100) AND " KW_UNSEALED("value"),
    "CREATE TRIGGER kw_sealed_value_update BEFORE UPDATE OF value ON object_data "
    "WHEN NEW.field_id NOT IN (1, 2, 100) AND " KW_UNSEALED("value"),
    "CREATE TRIGGER kw_sealed_file_insert BEFORE INSERT ON files WHEN " KW_UNSEALED("value"),
    "CREATE TRIGGER kw_sealed_file_update BEFORE UPDATE OF value ON files WHEN " KW_UNSEALED("value"),
    "CREATE TRIGGER kw_sealed_folder_insert BEFORE INSERT ON folder WHEN " KW_UNSEALED("name"),
    "CREATE TRIGGER kw_sealed_folder_update BEFORE UPDATE OF name ON folder WHEN " KW_UNSEALED("name"),
};
#undef KW_UNSEALED

std::function<void()>& StepHook() {
  static std::function<void()> hook;
  return hook;
}

void Step() {
  if (StepHook()) StepHook()();
}

// Re-encrypts one text column of every row the selection finds (rowid,
// value) from one key to another.
void Reseal(db::Database& db, const std::string& select, const std::string& update, const CEncryption& source,
            const CEncryption& target, bool stable = false) {
  std::vector<std::pair<int64_t, std::string>> rows;
  for (db::Query q = db.ExecQuery(select); !q.Eof(); q.NextRow()) {
    if (!q.IsNull(1) && !q.GetString(1).empty()) rows.emplace_back(q.GetInt64(0), q.GetString(1));
  }
  for (auto& [rowid, value] : rows) {
    std::string plain = source.Decrypt(value);
    db.Execute(update, {stable ? target.EncryptStable(plain) : target.Encrypt(plain), rowid});
    platform::WipeString(plain);
    Step();
  }
}

// Every value of an object, from and to the key of its field.
void ResealObjectValues(db::Database& db, const ValueKeys& from, const ValueKeys& to) {
  struct Row {
    int64_t rowid;
    std::string value;
    int fieldId, flag;
  };
  std::vector<Row> rows;
  for (db::Query q = db.ExecQuery(
           "SELECT object_data.rowid, value, object_data.field_id, field.is_encrypted FROM object_data JOIN "
           "field ON field.field_id = object_data.field_id");
       !q.Eof(); q.NextRow()) {
    if (!q.IsNull(1) && !q.GetString(1).empty())
      rows.push_back({q.GetInt64(0), q.GetString(1), q.GetInt(2), q.GetInt(3)});
  }
  for (Row& row : rows) {
    std::string plain = from.Value(row.fieldId, row.flag).Decrypt(row.value);
    db.Execute("UPDATE object_data SET value = ? WHERE rowid = ?",
               {to.Value(row.fieldId, row.flag).Encrypt(plain), row.rowid});
    platform::WipeString(plain);
    Step();
  }
}

// Attached files: the stored text of the file's bytes under the new key.
void ResealFiles(db::Database& db, const std::string& oldKey, const std::string& newKey) {
  std::vector<int64_t> rowids;
  for (db::Query q = db.ExecQuery("SELECT rowid FROM files WHERE value IS NOT NULL AND value <> ''");
       !q.Eof(); q.NextRow()) {
    rowids.push_back(q.GetInt64(0));
  }
  for (const int64_t rowid : rowids) {
    std::string text;
    {
      db::Query q = db.ExecQuery("SELECT value FROM files WHERE rowid = ?", {rowid});
      text = q.GetString(0);
    }
    std::string resealed;
    {
      FileTextEncoder encoder(newKey, [&](const uint8_t* piece, size_t size) {
        resealed.append(reinterpret_cast<const char*>(piece), size);
      });
      FileTextDecoder decoder(oldKey, [&](const uint8_t* bytes, size_t size) { encoder.Put(bytes, size); });
      decoder.Put(reinterpret_cast<const uint8_t*>(text.data()), text.size());
      decoder.Finish();
      encoder.Finish();
    }
    db.Execute("UPDATE files SET value = ? WHERE rowid = ?", {resealed, rowid});
    Step();
  }
}

}  // namespace

void SetEncryptionUpgradeStepHookForTesting(std::function<void()> hook) { StepHook() = std::move(hook); }

std::string UpgradeEncryption(db::Database& db, const UserPasswords& passwords) {
  db::Transaction transaction(db);
  const int authVersion = ReadAuthVersion(db);
  if (authVersion == 3) throw UserError("This database already uses the newest encryption.");
  if (ParseLeadingInt(db::ReadParam(db, "dbversion", "")) != schema::kCurrentVersion) {
    throw UserError("Log on to this database once first: it is brought to the current version then.");
  }
  std::vector<int> confirmed;
  std::string oldKey = ConfirmOldKey(db, authVersion, passwords, confirmed);
  std::string newKey = NewDatabaseKeyText();
  const ValueKeys from(oldKey), to(newKey);

  // Every value of an object, whatever its field's flag, but for those read
  // before log-on (ValueKeys::Value).
  ResealObjectValues(db, from, to);
  // Parameters under the user key stay under it; those under the data key
  // are read before log-on and stay there.
  const CEncryption& sealed = to.user();
  Reseal(db, "SELECT rowid, value FROM param WHERE is_encrypted = 1",
         "UPDATE param SET value = ? WHERE rowid = ?", from.user(), sealed);
  Reseal(db, "SELECT rowid, value FROM user_param WHERE is_encrypted = 1",
         "UPDATE user_param SET value = ? WHERE rowid = ?", from.user(), sealed);
  for (const char* column : {"name", "path", "custom_1", "custom_2"}) {
    Reseal(db, std::string("SELECT rowid, ") + column + " FROM files",
           std::string("UPDATE files SET ") + column + " = ? WHERE rowid = ?", from.user(), sealed);
  }
  ResealFiles(db, oldKey, newKey);
  // Folder names were under the data key in every older version.
  for (const char* column : {"name", "description"}) {
    Reseal(db, std::string("SELECT rowid, ") + column + " FROM folder",
           std::string("UPDATE folder SET ") + column + " = ? WHERE rowid = ?", from.data(), sealed);
  }
  Reseal(db, "SELECT rowid, value FROM search_history", "UPDATE search_history SET value = ? WHERE rowid = ?",
         from.user(), sealed, true);
  // The event log: old and new values were under the user key, the other
  // texts under the data key.
  for (const char* column : {"custom_1", "custom_2"}) {
    Reseal(db, std::string("SELECT rowid, ") + column + " FROM logfile",
           std::string("UPDATE logfile SET ") + column + " = ? WHERE rowid = ?", from.user(), sealed);
  }
  for (const char* column : {"Date", "Event", "Information", "Computer", "IPAddress"}) {
    Reseal(db, std::string("SELECT rowid, ") + column + " FROM logfile",
           std::string("UPDATE logfile SET ") + column + " = ? WHERE rowid = ?", from.data(), sealed);
  }

  // A wrap for each user who may log on; the others keep no key.
  const std::string check = MakeCheckString(newKey);
  for (const UserRow& user : ReadUsers(db)) {
    const bool mayLogOn = std::find(confirmed.begin(), confirmed.end(), user.userId) != confirmed.end();
    PasswordWrap wrap;
    if (mayLogOn) wrap = WrapDatabaseKeyForPassword(newKey, passwords.at(user.userId));
    db.Execute("UPDATE user SET check_string = ?, custom_4 = ?, custom_5 = ? WHERE user_id = ?",
               {mayLogOn ? check : std::string(), wrap.params, wrap.wrapped, user.userId});
    Step();
  }
  db::WriteParam(db, "autversion", "3", newKey);
  // A program still holding the old key cannot write a value the new key
  // would not open: SQLite refuses it.
  for (const char* sql : kRefuseUnsealedWrites) db.Execute(sql);
  transaction.Commit();
  platform::WipeString(oldKey);
  return newKey;
}

int UpgradeEncryptionOfFile(const std::string& dbPath, const UserPasswords& passwords) {
  try {
    db::Database db(dbPath);
    std::string key = UpgradeEncryption(db, passwords);
    platform::WipeString(key);
    return 1;
  } catch (const UserError& e) {
    ShowMessage(e.what());
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::MessageOnly, e, "");
  }
  return 0;
}

}  // namespace keyward
