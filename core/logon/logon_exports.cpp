// Exports of the log-on subsystem.
#include "core/browse/folder_tree.h"
#include "core/crypto/encryption.h"
#include "core/db/params.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/logon/encryption_upgrade.h"
#include "core/logon/logon_check.h"
#include "core/logon/logon_dlg.h"
#include "core/logon/open_db.h"
#include "core/logon/rights.h"
#include "core/logon/users.h"
#include "keyward/keyward.h"
#include "platform/secure_memory.h"

extern "C" {

KW_API void OpenDB(const char* database_path, KwString* user_key, int* user_id, int* result,
                   int use_given_user, int* rights) {
  // The key is copied into a local string for the call and wiped after the guard, whether the call
  // succeeded or threw.
  std::string key;
  keyward::GuardVoidExport(
      "OpenDB",
      [&] {
        key = keyward::Read(user_key);
        // A null user_id pointer starts from id 0; the outputs are written back only after the
        // call returns.
        int id = user_id ? *user_id : 0, outcome = 0;
        keyward::OpenDB(keyward::Arg(database_path), key, id, outcome, use_given_user, rights,
                        keyward::RunLogOnDialog);
        keyward::Assign(user_key, key);
        keyward::Assign(user_id, id);
        keyward::Assign(result, outcome);
      },
      [&] { keyward::Assign(result, 0); });
  platform::WipeString(key);
}

KW_API void GetUserInfo(const char* database_path, KwString* user_key, int* user_id, int* result) {
  // Same pattern as OpenDB: a local copy of the key, written back, then wiped.
  std::string key;
  keyward::GuardVoidExport(
      "GetUserInfo",
      [&] {
        key = keyward::Read(user_key);
        int id = user_id ? *user_id : 0, outcome = 0;
        keyward::GetUserInfo(keyward::Arg(database_path), key, id, outcome, keyward::RunLogOnDialog);
        keyward::Assign(user_key, key);
        keyward::Assign(user_id, id);
        keyward::Assign(result, outcome);
      },
      [&] { keyward::Assign(result, 0); });
  platform::WipeString(key);
}

KW_API void GetUserParamInfo(int user_id, const char* database_path, int* rights) {
  keyward::GuardVoidExport("GetUserParamInfo",
                           [&] { keyward::GetUserParamInfo(user_id, keyward::Arg(database_path), rights); });
}

KW_API int KwGetUserName(const char* database_path, int user_id, KwString* name) {
  return keyward::GuardExport("KwGetUserName", 0, [&] {
    // Searches only the users who may log on; it fills name and returns 1 for a match, and returns
    // 0 when the id is not among them.
    for (const keyward::LogOnUser& user : keyward::LogOnUsersOfFile(keyward::Arg(database_path))) {
      if (user.userId != user_id) continue;
      keyward::Assign(name, user.name);
      return 1;
    }
    return 0;
  });
}

KW_API int KwCheckPassword(const char* database_path, int user_id, const char* password, KwString* user_key) {
  // A null password is treated as empty.
  std::string typed = password == nullptr ? std::string() : std::string(password);
  const int result = keyward::GuardExport("KwCheckPassword", -1, [&] {
    const std::string path = keyward::Arg(database_path);
    // Only a user who may still log on: one deactivated since is refused.
    bool mayLogOn = false;
    // Scans every log-on user; the flag becomes true if any id matches.
    for (const keyward::LogOnUser& user : keyward::LogOnUsersOfFile(path)) mayLogOn |= user.userId == user_id;
    if (!mayLogOn) return -1;
    try {
      // This call may run the destruction routine, depending on the typed text.
      keyward::PasswordCheck check = keyward::CheckLogOnPassword(path, user_id, typed);
      if (check.status == keyward::PasswordCheck::NoSuchUser) return -1;
      if (check.status == keyward::PasswordCheck::Wrong) return 0;
      // Returns 1 when confirmed, 0 when wrong, and -1 for an unknown or deactivated user or a
      // database error; the local key copy is wiped once it is assigned.
      keyward::Assign(user_key, check.userKey);
      platform::WipeString(check.userKey);
      return 1;
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwCheckPassword.");
    }
    return -1;
  });
  platform::WipeString(typed);
  return result;
}

KW_API int KwAddUser(const char* database_path, int logged_user_id, const char* logged_user_key,
                     const char* name, const char* password) {
  return keyward::GuardExport("KwAddUser", -1, [&] {
    try {
      keyward::db::Database db(keyward::Arg(database_path));
      // Only a logged-on user adds users: the key must confirm as theirs.
      keyward::db::Query q =
          db.ExecQuery("SELECT check_string FROM user WHERE user_id = ?", {logged_user_id});
      // A missing user row and a key that does not match the check string are refused alike.
      if (q.Eof() || !keyward::CheckStringMatches(keyward::Arg(logged_user_key), q.GetString(0))) {
        throw keyward::UserError("Log on before adding users.");
      }
      // The check query is finalised before the transaction begins, so none of its statements stay
      // open during the writes.
      q.Finalize();
      keyward::db::Transaction transaction(db);
      const int id =
          keyward::AddUser(db, keyward::Arg(name), keyward::Arg(password), keyward::Arg(logged_user_key));
      keyward::db::CopyFolderViews(db, logged_user_id, id);
      // Adding the user and copying the logged-on user's folder views commit together; a throw
      // between them skips Commit.
      transaction.Commit();
      return id;
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwAddUser.");
    } catch (const keyward::UserError& e) {
      keyward::ShowMessage(e.what());
    }
    // Returns -1 for every failure, otherwise the new user's id.
    return -1;
  });
}

KW_API int KwChangePassword(const char* database_path, int user_id, const char* current_password,
                            const char* new_password) {
  return keyward::GuardExport("KwChangePassword", 0, [&] {
    try {
      keyward::db::Database db(keyward::Arg(database_path));
      keyward::ChangePassword(db, user_id, keyward::Arg(current_password), keyward::Arg(new_password));
      // Returns 1 on success, and 0 after a reported database or user error.
      return 1;
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwChangePassword.");
    } catch (const keyward::UserError& e) {
      keyward::ShowMessage(e.what());
    }
    return 0;
  });
}

KW_API int KwUpgradeEncryption(const char* database_path, int count, const int* user_ids,
                               const char* const* passwords) {
  keyward::UserPasswords given;
  const int result = keyward::GuardExport("KwUpgradeEncryption", 0, [&] {
    // Pairs user_ids[i] with passwords[i]; a repeated id keeps the last password given for it.
    for (int i = 0; i < count; ++i) given[user_ids[i]] = keyward::Arg(passwords[i]);
    return keyward::UpgradeEncryptionOfFile(keyward::Arg(database_path), given);
  });
  // Every password copy is wiped after the guard, including when the upgrade failed.
  for (auto& [id, password] : given) platform::WipeString(password);
  return result;
}

KW_API int KwUserHasPassword(const char* database_path, int user_id) {
  return keyward::GuardExport("KwUserHasPassword", -1, [&] {
    try {
      std::string checkString, params, wrapped;
      int authVersion = 1;
      {
        keyward::db::Database db(keyward::Arg(database_path));
        keyward::db::Query q =
            db.ExecQuery("SELECT check_string, custom_4, custom_5 FROM user WHERE user_id = ?", {user_id});
        if (q.Eof()) throw keyward::UserError("There is no user " + std::to_string(user_id) + ".");
        checkString = q.GetString(0);
        params = q.GetString(1);
        wrapped = q.GetString(2);
        q.Finalize();
        authVersion = keyward::ReadAuthVersion(db);
      }
      // Derives the key an empty password would give; if that key confirms against the check
      // string, the user has no password.
      std::string key = keyward::UserKeyFromPassword(authVersion, "", params, wrapped);
      const bool empty = keyward::CheckStringMatches(key, checkString);
      platform::WipeString(key);
      // Returns 0 for no password, 1 for a password, and -1 for a missing user or any error.
      return empty ? 0 : 1;
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwUserHasPassword.");
    } catch (const keyward::UserError& e) {
      keyward::ShowMessage(e.what());
    }
    return -1;
  });
}

KW_API int KwGetAuthVersion(const char* database_path, KwString* log_on_users) {
  return keyward::GuardExport("KwGetAuthVersion", 0, [&] {
    try {
      keyward::db::Database db(keyward::Arg(database_path));
      const int dbVersion = keyward::ParseLeadingInt(keyward::db::ReadParam(db, "dbversion", ""));
      std::string lines;
      // Each log-on user becomes one line: the id, a tab, the name, then a newline.
      for (const keyward::LogOnUser& user : keyward::db::ListLogOnUsers(db, dbVersion)) {
        lines += std::to_string(user.userId) + "\t" + user.name + "\n";
      }
      keyward::Assign(log_on_users, lines);
      // Returns the authentication version read from the database, or 0 after a reported error.
      return keyward::ReadAuthVersion(db);
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwGetAuthVersion.");
    }
    return 0;
  });
}

}  // extern "C"
