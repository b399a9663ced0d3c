#pragma once
// Moving a database to authentication version 3: a new random database
// key, every value sealed under it, and a wrap of it for each user who may
// log on, under the Argon2id key of that user's password.
#include <functional>
#include <map>
#include <string>

#include "core/db/sqlite_fwd.h"

namespace keyward {

// The password of each user who may log on, by user id.
using UserPasswords = std::map<int, std::string>;

// Re-encrypts every value of a version 1 or 2 database in one transaction:
// a failure (or a kill) at any point leaves the file wholly as it was. Each
// user who may log on must be given with the password they log on with,
// and all of them must open the same values (one key); users who may not
// log on get no wrap. Throws UserError (a wrong or missing password, a file
// already at version 3) or db::DbException; nothing is changed then.
// Returns the new key text, for the caller's session.
std::string UpgradeEncryption(db::Database& db, const UserPasswords& passwords);

// The same on a file by path, reporting failures in the library's form;
// returns 1 when the file was moved, 0 otherwise.
int UpgradeEncryptionOfFile(const std::string& dbPath, const UserPasswords& passwords);

// Called after each row the upgrade writes, so that a test can end the
// process part way.
void SetEncryptionUpgradeStepHookForTesting(std::function<void()> hook);

}  // namespace keyward
