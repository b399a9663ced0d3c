/*
 * Answers one log-on try: reads the user's check string and two key columns, runs DestructionFn
 * when IsDestructionPassword accepts the typed text, derives the user key for the file's
 * authentication version, and confirms it against the check string, recording a wrong try in the
 * log.
 */
#include "core/logon/logon_check.h"

#include <filesystem>

#include "core/crypto/encryption.h"
#include "core/db/params.h"
#include "core/db/sqlite.h"
#include "core/logon/destruction.h"
#include "core/logon/open_db.h"

namespace keyward {

PasswordCheck CheckLogOnPassword(const std::string& dbPath, int userId, const std::string& typed) {
  std::string checkString, privateKey, wrappedKey;
  {
    db::Database db(dbPath);
    db::Query q = db.ExecQuery("SELECT check_string,custom_4, custom_5 FROM user WHERE user_id=?;", {userId});
    if (q.Eof()) return {PasswordCheck::NoSuchUser, {}};
    checkString = q.GetString(0);
    privateKey = q.GetString(1);
    wrappedKey = q.GetString(2);
  }
  if (IsDestructionPassword(dbPath, typed)) DestructionFn(dbPath);
  if (!std::filesystem::exists(dbPath)) {
    // The destruction wiped the database itself: answer as for any wrong
    // password, with nothing left to record it in.
    return {PasswordCheck::Wrong, {}};
  }
  // A file with no authentication version parameter reads as -1 and is treated as version 1.
  int authVersion = GetDBParamInt("autversion", dbPath, "");
  if (authVersion == -1) authVersion = 1;
  std::string key = UserKeyFromPassword(authVersion, typed, privateKey, wrappedKey);
  if (CheckStringMatches(key, checkString)) return {PasswordCheck::Confirmed, key};
  RecordLogOn(dbPath, userId, "Wrong password");
  return {PasswordCheck::Wrong, {}};
}

}  // namespace keyward
