/*
 * Reads and writes the param and user_param tables, encrypting or decrypting each value under the
 * key that its row's is_encrypted flag selects through ValueKeys. The db:: functions work on a
 * connection the caller has already opened and let DbException propagate, so a caller can run them
 * inside its own transaction. The outer functions open a connection on the given path, or on the
 * current session's database when the path is empty, and call the matching db:: function. They
 * turn an exception into a reported message and a failure value. The user-parameter wrappers take
 * the key from the current session, not from an argument.
 */
#include "core/db/params.h"

#include "core/crypto/encryption.h"
#include "core/db/keys.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/session.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"

namespace keyward {
namespace db {

// Rows flagged 1 are skipped because they need a user key; this reads only what the data key alone
// can open.
std::vector<std::pair<std::string, std::string>> ReadDataKeyParams(Database& db) {
  // The key object is made once before the loop and reused for every row.
  const CEncryption data = DataKeyEncryption();
  std::vector<std::pair<std::string, std::string>> params;
  Query q = db.ExecQuery("SELECT param_id, value FROM param WHERE is_encrypted = 0 ORDER BY param_id");
  for (; !q.Eof(); q.NextRow()) params.emplace_back(q.GetString(0), data.Decrypt(q.GetString(1)));
  return params;
}

std::string ReadParam(Database& db, const std::string& paramId, const std::string& userKey) {
  Query q = db.ExecQuery("SELECT value, is_encrypted FROM param WHERE param_id = ?;", {paramId});
  // A missing row and a value that decrypts to "" give the same result, so a caller cannot tell
  // them apart.
  if (q.Eof()) return {};
  return ValueKeys(userKey).For(q.GetInt("is_encrypted")).Decrypt(q.GetString("value"));
}

void WriteParam(Database& db, const std::string& paramId, const std::string& value,
                const std::string& userKey) {
  // A missing parameter first gets a placeholder row flagged 0. The UPDATE below then overwrites
  // its empty value, so a new parameter ends up under the data key.
  if (db.ScalarInt("SELECT Count(*) FROM param WHERE param_id = ?;", {paramId}) == 0) {
    db.Execute("INSERT INTO param (param_id,value,is_encrypted) VALUES ( ?,'',0);", {paramId});
  }
  // The flag is read back rather than assumed to be 0, so an existing row keeps its own flag and
  // the key it was written under.
  const int flag = db.ScalarInt("SELECT is_encrypted FROM param WHERE param_id = ?;", {paramId});
  db.Execute("UPDATE param   SET value =?  WHERE    param_id =?;",
             {ValueKeys(userKey).For(flag).Encrypt(value), paramId});
}

int ReadUserParamInt(Database& db, const std::string& paramId, int userId, int defaultValue,
                     const std::string& userKey) {
  Query q = db.ExecQuery("SELECT value, is_encrypted FROM user_param WHERE user_id=? AND param_id = ?;",
                         {userId, paramId});
  // The default is returned only when the row is missing; a row with an empty value still goes to
  // DecryptInt.
  if (q.Eof()) return defaultValue;
  return ValueKeys(userKey).For(q.GetInt("is_encrypted")).DecryptInt(q.GetString("value"));
}

void WriteUserParam(Database& db, const std::string& paramId, const std::string& value, int userId,
                    const std::string& userKey) {
  if (db.ScalarInt("SELECT Count(*) FROM user_param WHERE param_id = ? AND user_id = ?;",
                   {paramId, userId}) == 0) {
    // New user parameters are flagged 1, so they are written under the user key, unlike database
    // parameters, which start at 0.
    db.Execute("INSERT INTO user_param (user_id, param_id,value,is_encrypted) VALUES (?, ?,'',1);",
               {userId, paramId});
  }
  const int flag = db.ScalarInt("SELECT is_encrypted FROM user_param WHERE param_id = ?AND user_id = ?;",
                                {paramId, userId});
  db.Execute("UPDATE user_param   SET value =?  WHERE    param_id =? AND user_id = ?;",
             {ValueKeys(userKey).For(flag).Encrypt(value), paramId, userId});
}

}  // namespace db

// Each call opens its own connection. A reported error returns "", the same as a missing row.
std::string GetDBParamString(const std::string& paramId, const std::string& dbPath,
                             const std::string& userKey) {
  try {
    db::Database db(PathOrCurrent(dbPath));
    return db::ReadParam(db, paramId, userKey);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in proc. GetDBParamString.");
    return {};
  }
}

int GetDBParamInt(const std::string& paramId, const std::string& dbPath, const std::string& userKey) {
  const std::string value = GetDBParamString(paramId, dbPath, userKey);
  // Both a missing row and an error give "" and so -1. Otherwise the text's leading number is
  // used: "42" gives 42.
  return value.empty() ? -1 : ParseLeadingInt(value);
}

int SetDBParam(const std::string& paramId, const std::string& value, const std::string& dbPath,
               const std::string& userKey) {
  try {
    db::Database db(PathOrCurrent(dbPath));
    db::WriteParam(db, paramId, value, userKey);
    return 1;
  } catch (const db::DbException& e) {
    // A read-only file gets the plain file-read-only message instead of the database-error form.
    // Both go through ShowMessage, so both count as reported errors.
    if (e.code() == SQLITE_READONLY) {
      ShowMessage(LoadString(kStrFileReadOnly));
    } else {
      ReportDbError(ReportForm::DatabaseError, e, " in function SetDBParam.");
    }
    return 0;
  }
}

// This overload reuses the caller's open connection. On error it returns 0, not the default, so a
// caller whose default is also 0 cannot tell the two apart.
int GetUserParamInt(const std::string& paramId, int userId, db::Database& db, int defaultValue) {
  try {
    return db::ReadUserParamInt(db, paramId, userId, defaultValue, CurrentSession().userKey);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in proc. GetUserParamInt.");
    return 0;
  }
}

int GetUserParamInt(const std::string& paramId, int userId, int defaultValue, const std::string& dbPath) {
  try {
    db::Database db(PathOrCurrent(dbPath));
    return db::ReadUserParamInt(db, paramId, userId, defaultValue, CurrentSession().userKey);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in proc. GetUserParamInt.");
    return 0;
  }
}

int SetUserParam(const std::string& paramId, const std::string& value, int userId,
                 const std::string& dbPath) {
  try {
    db::Database db(PathOrCurrent(dbPath));
    db::WriteUserParam(db, paramId, value, userId, CurrentSession().userKey);
    return 1;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in function SetUserParam.");
    return 0;
  }
}

}  // namespace keyward
