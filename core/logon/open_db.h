#pragma once
// Logging a user on to a database: the write test, the silent paths (a key
// the caller holds, a single user whose key needs no password) and the
// log-on dialog otherwise; then the upgrade, the rights and the log record.
#include <functional>
#include <string>

#include "core/frame/session.h"

namespace keyward {

// What the log-on dialog answered. On Cancel only selectedUserId counts.
struct LogOnAnswer {
  bool ok = false;
  std::string userKey;
  int selectedUserId = 0;
};

// Runs the log-on dialog on a database.
using LogOnPrompt = std::function<LogOnAnswer(const std::string& dbPath)>;

// userKey and userId are in/out; they keep their values on failure, but for
// a database with one user who may log on, where they are already that
// user and the key tried. Refused without a change to the file: a schema
// newer than this program's; refused after the write test: a folder the
// user cannot write, no user who may log on, an upgrade step that fails.
void OpenDB(const std::string& dbPath, std::string& userKey, int& userId, int& result, int useGivenUser,
            int* rights, const LogOnPrompt& prompt);

// Shows the dialog always, for re-authentication; no upgrade, no rights.
void GetUserInfo(const std::string& dbPath, std::string& userKey, int& userId, int& result,
                 const LogOnPrompt& prompt);

// The user key of a log-on: the typed password for authentication version
// 1; for version 2 the database key unwrapped with the user's private key,
// which the password decrypts; for version 3 the database key's text
// unwrapped with the Argon2id key of the password (privateKey: the hash's
// parameters, wrappedKey: the wrap), or "" for a wrong password.
std::string UserKeyFromPassword(int authVersion, const std::string& password, const std::string& privateKey,
                                const std::string& wrappedKey);

// The messages of the log-ons OpenDB refuses.
std::string NewerSchemaMessage(int fileVersion);
std::string UnwritableFolderMessage(const std::string& dbPath);
std::string NoActiveUserMessage();

// Writes a "Logon" event with the given information ("OK", "Cancel", ...).
void RecordLogOn(const std::string& dbPath, int userId, const std::string& information);

}  // namespace keyward
