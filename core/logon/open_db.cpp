#include "core/logon/open_db.h"

#include <algorithm>

#include "core/crypto/encryption.h"
#include "core/crypto/open_key_encryption.h"
#include "core/db/event_log.h"
#include "core/db/params.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/db/upgrade.h"
#include "core/logon/rights.h"

namespace keyward {
namespace {

struct UserRow {
  bool found = false;
  std::string checkString, privateKey, wrappedKey;
};

UserRow ReadUserRow(db::Database& db, int userId) {
  UserRow row;
  db::Query q = db.ExecQuery("SELECT check_string,custom_4, custom_5 FROM user WHERE user_id=?;", {userId});
  if (!q.Eof()) row = {true, q.GetString(0), q.GetString(1), q.GetString(2)};
  return row;
}

int CountLogOnUsers(db::Database& db, int dbVersion) {
  return dbVersion >= 5 ? db.ScalarInt("SELECT Count(user_id) FROM user WHERE custom_1 = 0;")
                        : db.ScalarInt("SELECT Count(user_id) FROM user;");
}

}  // namespace

std::string UserKeyFromPassword(int authVersion, const std::string& password, const std::string& privateKey,
                                const std::string& wrappedKey) {
  if (authVersion != 2) return password;
  CEncryption byPassword;
  byPassword.SetKey(password);
  return COpenKeyEncryption().UnwrapKey(byPassword.Decrypt(privateKey), wrappedKey);
}

void RecordLogOn(const std::string& dbPath, int userId, const std::string& information) {
  WriteLogFileEvent(dbPath, kLogLogon, userId, information, -1, "", "", -1);
}

void OpenDB(const std::string& dbPath, std::string& userKey, int& userId, int& result, int useGivenUser,
            int* rights, const LogOnPrompt& prompt) {
  result = 0;
  if (!SetDBParam("testwrite", "", dbPath, "")) return;
  CurrentSession().logSettings = LoadLogSettings(dbPath, "");
  int authVersion = GetDBParamInt("autversion", dbPath, userKey);
  if (authVersion == -1) authVersion = 1;

  std::string key = userKey;
  int id = userId;
  bool upgraded = false;
  try {
    auto finish = [&] {
      if (!upgraded) UpdateDatabase(dbPath, key);
      userKey = key;
      userId = id;
      result = 1;
      if (rights != nullptr) {
        const RightsRecord record = LoadUserParam(id, dbPath);
        std::copy(record.begin(), record.end(), rights);
      }
      RecordLogOn(dbPath, id, "OK");
    };
    auto runDialog = [&](bool keepUserId) {
      const LogOnAnswer answer = prompt ? prompt(dbPath) : LogOnAnswer{};
      if (!answer.ok) {
        RecordLogOn(dbPath, answer.selectedUserId, "Cancel");
        return;
      }
      key = answer.userKey;
      if (!keepUserId) id = answer.selectedUserId;
      finish();
    };

    // Which way the log-on goes once the database is closed again.
    enum class Next { SingleUserConfirmed, AskForSingleUser, AskForAnyUser } next = Next::AskForAnyUser;
    {
      db::Database db(dbPath);
      if (useGivenUser) {
        const UserRow row = ReadUserRow(db, id);
        if (row.found) {
          if (key == "NULL") key.clear();
          if (CheckStringMatches(key, row.checkString)) {
            finish();
            return;
          }
        }
      }
      if (CountLogOnUsers(db, GetDBParamInt("dbversion", dbPath, key)) == 1) {
        id = 1;
        const UserRow row = ReadUserRow(db, 1);
        if (!row.found) {
          RecordLogOn(dbPath, id, "Cancel");
          return;
        }
        key = authVersion == 2 ? UserKeyFromPassword(2, key, row.privateKey, row.wrappedKey) : std::string();
        // This path hands back user 1 and the key tried even when the log-on
        // is then cancelled.
        userId = id;
        userKey = key;
        next = CheckStringMatches(key, row.checkString) ? Next::SingleUserConfirmed : Next::AskForSingleUser;
      }
    }
    if (next == Next::SingleUserConfirmed) {
      UpdateDatabase(dbPath, "");
      upgraded = true;
      finish();
    } else {
      runDialog(next == Next::AskForSingleUser);
    }
  } catch (const db::DbException& e) {
    ShowMessage(std::string(e.what()) + "in proc. OpenDB");
    RecordLogOn(dbPath, userId, "Cancel");
    result = 0;
  }
}

void GetUserInfo(const std::string& dbPath, std::string& userKey, int& userId, int& result,
                 const LogOnPrompt& prompt) {
  result = 0;
  CurrentSession().logSettings = LoadLogSettings(dbPath, "");
  const LogOnAnswer answer = prompt ? prompt(dbPath) : LogOnAnswer{};
  if (!answer.ok) {
    RecordLogOn(dbPath, answer.selectedUserId, "Cancel");
    return;
  }
  userKey = answer.userKey;
  userId = answer.selectedUserId;
  result = 1;
  RecordLogOn(dbPath, userId, "OK");
}

}  // namespace keyward
