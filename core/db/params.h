#pragma once
// Database parameters (table param) and user parameters (user_param).
// Paths may be empty: the current session's database is used then.
#include <string>
#include <utility>
#include <vector>

#include "core/db/sqlite_fwd.h"

namespace keyward {

// Decrypted value; "" for a missing row or on error (reported).
std::string GetDBParamString(const std::string& paramId, const std::string& dbPath,
                             const std::string& userKey);
// The value's leading number; -1 when empty or missing.
int GetDBParamInt(const std::string& paramId, const std::string& dbPath, const std::string& userKey);
// 1, or 0 on error ("File read-only." for a read-only file).
int SetDBParam(const std::string& paramId, const std::string& value, const std::string& dbPath,
               const std::string& userKey);

// The value (under the current user key when flagged 1); the default when
// missing; 0 on error.
int GetUserParamInt(const std::string& paramId, int userId, int defaultValue, const std::string& dbPath);
int GetUserParamInt(const std::string& paramId, int userId, db::Database& db, int defaultValue);
// 1, or 0 on error.
int SetUserParam(const std::string& paramId, const std::string& value, int userId, const std::string& dbPath);

namespace db {

// Every parameter flagged 0 (data key), decrypted, in name order.
std::vector<std::pair<std::string, std::string>> ReadDataKeyParams(Database& db);

// The throwing forms, on an open connection (for work inside a transaction).
std::string ReadParam(Database& db, const std::string& paramId, const std::string& userKey);
void WriteParam(Database& db, const std::string& paramId, const std::string& value,
                const std::string& userKey);
int ReadUserParamInt(Database& db, const std::string& paramId, int userId, int defaultValue,
                     const std::string& userKey);
void WriteUserParam(Database& db, const std::string& paramId, const std::string& value, int userId,
                    const std::string& userKey);

}  // namespace db
}  // namespace keyward
