#pragma once
// What the database properties dialog reads and writes: facts about the
// file, the seven document properties, the event log switches and the event
// log itself; compacting the file and clearing the log. Each reporting
// function opens the database once, reports a database error in the
// dialog's own form and returns its failure value.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/logon/encryption_upgrade.h"

#include "core/db/sqlite_fwd.h"

namespace keyward {

// The document properties in the order of the General tab.
inline constexpr int kDocumentPropertyCount = 7;
inline constexpr const char* kDocumentPropertyIds[kDocumentPropertyCount] = {
    "title", "subject", "autor", "company", "manager", "category", "comments"};
using DocumentProperties = std::array<std::string, kDocumentPropertyCount>;

// The event log settings: whether it is written, the days after which
// events may be overwritten, then one switch per event type ("logpar1" to
// "logpar7"). A missing parameter reads -1.
inline constexpr int kLogSwitchCount = 9;
inline constexpr const char* kLogSwitchIds[kLogSwitchCount] = {
    "log", "logday", "logpar1", "logpar2", "logpar3", "logpar4", "logpar5", "logpar6", "logpar7"};
using LogSwitches = std::array<int, kLogSwitchCount>;
inline constexpr int kLogEnabledSwitch = 0;
inline constexpr int kLogDaysSwitch = 1;
inline constexpr int kFirstEventSwitch = 2;

// The Summary tab.
struct DatabaseSummary {
  std::string title;
  std::string dbVersion;
  std::string cipherName;
  std::string created;  // local date and time; "" when not stored
  std::string size;     // "%d byte (%.1f Kb)"
  int folders = 0;      // visible folders
  int objects = 0;
  int authVersion = 1;  // "autversion"; 3: sealed values
};

// One event of the log, as the log page lists it.
struct EventLogEntry {
  int eventId = 0;
  std::string time;  // local date and time
  std::string user;  // the user's name; "" for a user that is gone
  std::string event;
  int objectId = -1;
  std::string information;
};

// The file's size; -1 when it cannot be read.
int64_t DatabaseFileSize(const std::string& dbPath);
// The size as the Summary tab shows it: bytes, then kilobytes with one decimal.
std::string FormatDatabaseSize(int64_t bytes);

// Everything the dialog shows.
struct DatabaseProperties {
  DatabaseSummary summary;
  DocumentProperties document;
  LogSwitches switches{-1, -1, -1, -1, -1, -1, -1, -1, -1};
  std::vector<EventLogEntry> events;  // newest first
};

// Reporting wrappers: false (or -1) after a reported database error.
// Reads it all on one connection; after an error, properties keeps what was
// read before it.
bool LoadDatabaseProperties(const std::string& dbPath, const std::string& userKey,
                            DatabaseProperties& properties);
// Newest first.
bool LoadEventLog(const std::string& dbPath, std::vector<EventLogEntry>& entries);

// Writes each property and switch that differs from the one loaded, all in
// one transaction. The number of parameters written, or -1 after a reported
// error (the database message alone; "File read-only." for a read-only
// file), with nothing written.
int SaveDatabaseProperties(const std::string& dbPath, const std::string& userKey,
                           const DocumentProperties& loadedProperties, const DocumentProperties& properties,
                           const LogSwitches& loadedSwitches, const LogSwitches& switches);

// Compacts the file (VACUUM). False after a reported error.
bool CompactDatabase(const std::string& dbPath);

// Makes a backup copy (also when backups are off), then moves the file to
// sealed values; false (reported) when either fails, the file unchanged.
bool UpgradeEncryptionAfterCopy(const std::string& dbPath, const UserPasswords& passwords);

// Deletes every event of the log. False after a reported error, which is
// then recorded in the log as an Error event (when the log can be written).
bool ClearEventLog(const std::string& dbPath);

namespace db {

// The throwing forms, on an open connection.
void ReadDatabaseSummary(Database& db, const std::string& dbPath, DatabaseSummary& summary);
DocumentProperties ReadDocumentProperties(Database& db);
LogSwitches ReadLogSwitches(Database& db, const std::string& userKey);
std::vector<EventLogEntry> ReadEventLog(Database& db, const std::string& userKey);
// No transaction of its own. The number of parameters written.
int WriteDatabaseProperties(Database& db, const std::string& userKey,
                            const DocumentProperties& loadedProperties, const DocumentProperties& properties,
                            const LogSwitches& loadedSwitches, const LogSwitches& switches);
void ClearLog(Database& db);

}  // namespace db
}  // namespace keyward
