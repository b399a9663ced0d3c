#include "core/logon/open_db.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/crypto/encryption.h"
#include "core/crypto/open_key_encryption.h"
#include "core/crypto/sealing.h"
#include "core/db/event_log.h"
#include "core/db/params.h"
#include "core/db/report.h"
#include "core/db/schema.h"
#include "core/db/sqlite.h"
#include "core/db/upgrade.h"
#include "core/logon/password_wrap.h"
#include "core/logon/rights.h"
#include "core/logon/users.h"
#include "platform/secure_memory.h"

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

// The schema version of the file, read without reporting (the write test
// that follows reports a file it cannot open); -1 when it cannot be read.
int ReadSchemaVersionQuietly(const std::string& dbPath) {
  try {
    db::Database db(dbPath);
    const std::string text = db::ReadParam(db, "dbversion", "");
    return text.empty() ? -1 : ParseLeadingInt(text);
  } catch (const db::DbException&) {
    return -1;
  }
}

// SQLite writes its journal beside the file: a file in a folder the user
// cannot write takes no change at all, even when the file itself is
// writable and the one-row write test changes no page.
bool FolderOfFileIsWritable(const std::string& dbPath) {
  const std::filesystem::path folder = std::filesystem::path(dbPath).parent_path();
  return ::access(folder.empty() ? "." : folder.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::string NewerSchemaMessage(int fileVersion) {
  return "This database was written by a newer version of the program: its schema version is " +
         std::to_string(fileVersion) + ", and this program knows versions up to " +
         std::to_string(schema::kCurrentVersion) + ". Open it with the newer program; nothing was changed.";
}

std::string UnwritableFolderMessage(const std::string& dbPath) {
  const std::string folder = std::filesystem::path(dbPath).parent_path().string();
  return "The folder of the database cannot be written: " + (folder.empty() ? std::string(".") : folder) +
         "\nThe database cannot be changed there. Move it to a folder you can write, or ask for write "
         "access.";
}

std::string NoActiveUserMessage() {
  return "No user may log on to this database: every user is deactivated.";
}

std::string UserKeyFromPassword(int authVersion, const std::string& password, const std::string& privateKey,
                                const std::string& wrappedKey) {
  if (authVersion == 3) return DatabaseKeyFromPassword(password, privateKey, wrappedKey);
  if (authVersion != 2) return password;
  CEncryption byPassword;
  byPassword.SetKey(password);
  return COpenKeyEncryption().UnwrapKey(byPassword.Decrypt(privateKey), wrappedKey);
}

void RecordLogOn(const std::string& dbPath, int userId, const std::string& information) {
  // A database the destruction password wiped has nowhere to take a record,
  // and a failed record would tell an onlooker that the file is gone.
  std::error_code error;
  if (!std::filesystem::exists(PathOrCurrent(dbPath), error)) return;
  WriteLogFileEvent(dbPath, kLogLogon, userId, information, -1, "", "", -1);
}

void OpenDB(const std::string& dbPath, std::string& userKey, int& userId, int& result, int useGivenUser,
            int* rights, const LogOnPrompt& prompt) {
  result = 0;
  // A file of a newer schema is refused before anything is written to it.
  const int fileVersion = ReadSchemaVersionQuietly(dbPath);
  if (fileVersion > schema::kCurrentVersion) {
    ShowMessage(NewerSchemaMessage(fileVersion));
    return;
  }
  if (!FolderOfFileIsWritable(dbPath)) {
    ShowMessage(UnwritableFolderMessage(dbPath));
    return;
  }
  if (!SetDBParam("testwrite", "", dbPath, "")) return;
  CurrentSession().logSettings = LoadLogSettings(dbPath, "");
  int authVersion = GetDBParamInt("autversion", dbPath, userKey);
  if (authVersion == -1) authVersion = 1;

  std::string key = userKey;
  int id = userId;
  bool upgraded = false;
  try {
    auto finish = [&] {
      // A step that fails leaves the file at its last good version, which
      // the rest of the program cannot use: the log-on ends there.
      if (!upgraded && !UpdateDatabase(dbPath, key)) return;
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
    enum class Next {
      SingleUserConfirmed,
      AskForSingleUser,
      AskForAnyUser,
      NobodyMayLogOn
    } next = Next::AskForAnyUser;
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
          // Version 3: a caller holding a password rather than the
          // database key (the command line's --user) logs on with it.
          if (authVersion == 3 && !IsDatabaseKeyText(key)) {
            std::string unwrapped = UserKeyFromPassword(3, key, row.privateKey, row.wrappedKey);
            if (CheckStringMatches(unwrapped, row.checkString)) {
              platform::WipeString(key);
              key = std::move(unwrapped);
              finish();
              return;
            }
          }
        }
      }
      const int dbVersion = GetDBParamInt("dbversion", dbPath, key);
      const int count = CountLogOnUsers(db, dbVersion);
      if (count == 0) {
        next = Next::NobodyMayLogOn;
      } else if (count == 1) {
        // The one user who may log on, whichever id they have.
        id = db::ListLogOnUsers(db, dbVersion).front().userId;
        const UserRow row = ReadUserRow(db, id);
        // Version 3 tries the empty password: a single user without one
        // logs on without the dialog, as in version 1.
        key = authVersion == 2   ? UserKeyFromPassword(2, key, row.privateKey, row.wrappedKey)
              : authVersion == 3 ? UserKeyFromPassword(3, "", row.privateKey, row.wrappedKey)
                                 : std::string();
        // This path hands back the user and the key tried even when the
        // log-on is then cancelled.
        userId = id;
        userKey = key;
        next = CheckStringMatches(key, row.checkString) ? Next::SingleUserConfirmed : Next::AskForSingleUser;
      }
    }
    if (next == Next::NobodyMayLogOn) {
      ShowMessage(NoActiveUserMessage());
    } else if (next == Next::SingleUserConfirmed) {
      if (!UpdateDatabase(dbPath, "")) return;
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
