#pragma once
// The event log (table logfile) and its switches.
#include <string>

#include "core/frame/session.h"

namespace keyward {

enum LogEvent {
  kLogLogon = 1,
  kLogOpenObject = 2,
  kLogDeleteObject = 3,
  kLogEditObject = 4,
  kLogError = 5,
  kLogNewObject = 6,
  kLogDataChanged = 7,
};

// The switches from the database's log parameters (missing ones read -1,
// which counts as on).
LogSettingsRecord LoadLogSettings(const std::string& dbPath, const std::string& userKey);

// Records an event when the current log settings ask for it. userId -1 means
// the current user.
void WriteLogFileEvent(const std::string& dbPath, int eventCode, int userId, const std::string& information,
                       int objectId, const std::string& oldValue, const std::string& newValue, int fieldId);

namespace db {
class Database;
// The throwing form on an open connection, for records written inside a
// transaction with the change they describe.
void WriteLogEvent(Database& db, int eventCode, int userId, const std::string& information, int objectId,
                   const std::string& oldValue, const std::string& newValue, int fieldId);
// An event of our own under its own name, recorded when the switch of the
// given system event is on (and the log is).
void WriteNamedLogEvent(Database& db, int switchingEvent, const std::string& eventName, int userId,
                        const std::string& information, int objectId, const std::string& oldValue,
                        const std::string& newValue, int fieldId);
}  // namespace db

// The connection of an operation that records events: the session becomes
// what the caller was handed (database, key, user and, when given, rights),
// with the database's own event log switches.
db::Database OpenRecording(const std::string& dbPath, const std::string& userKey, int userId,
                           const int* rights);

// The computer name written into the log (at most 15 characters).
std::string ComputerName();

}  // namespace keyward
