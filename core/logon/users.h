#pragma once
// Users of a database, as the host program sets them up: new users and
// password changes. Throw db::DbException or UserError.
#include <stdexcept>
#include <string>
#include <vector>

#include "core/db/sqlite_fwd.h"

namespace keyward {

struct UserError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A user the log-on dialog lists.
struct LogOnUser {
  int userId;
  std::string name;  // decrypted
  int icon;
};

namespace db {
// The users who may log on, in the table's order: the active ones from
// schema version 5 on (earlier versions have no switch: every user).
std::vector<LogOnUser> ListLogOnUsers(Database& db, int dbVersion);
}  // namespace db

// The users who may log on to a file; empty (reported) when it cannot be read.
std::vector<LogOnUser> LogOnUsersOfFile(const std::string& dbPath);

// The authentication version of a database ("autversion"; missing is 1).
int ReadAuthVersion(db::Database& db);

// True when the user key confirms against some user's check string.
bool SomeUserHasKey(db::Database& db, const std::string& userKey);

// Adds an active user with the default rights. Version 1: the password is
// the user key. Version 2: the user gets a key pair; the private half is
// kept under the password and the database key (the logged-on user key) is
// wrapped for them. Version 3: the database key (the logged-on user key) is
// wrapped under the Argon2id key of the password. Returns the new user id.
int AddUser(db::Database& db, const std::string& name, const std::string& password,
            const std::string& databaseKey);

// Confirms the current password and sets a new one, in one transaction.
// Version 2 re-encrypts only this user's private key; version 3 re-wraps
// only this user's copy of the database key. Version 1 changes the
// user key itself: every value stored under it is re-encrypted, and every
// user who logs on with it gets the new password too; refused when users
// log on with different keys, since values under another key cannot be
// told apart and would be lost.
void ChangePassword(db::Database& db, int userId, const std::string& currentPassword,
                    const std::string& newPassword);

}  // namespace keyward
