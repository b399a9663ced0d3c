/*
 * Reads and writes the properties of a password database: a summary, the document properties, the
 * log switches and the event log. The functions in db work on an open Database, and the outer
 * functions each open the file at dbPath, call them, and turn a DbException into a report or
 * message with a false or -1 result. Saving compares the edited values with those loaded and
 * writes only the ones that differ, inside one transaction. The file can also be compacted, its
 * event log cleared, and a backup copy made before its encryption changes.
 */
#include "core/options/db_properties.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/crypto/encryption.h"
#include "core/crypto/sealing.h"
#include "core/db/dates.h"
#include "core/db/event_log.h"
#include "core/db/keys.h"
#include "core/db/names.h"
#include "core/db/params.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/session.h"
#include "core/logon/users.h"
#include "core/options/backup_copy.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"

namespace keyward {
namespace {

constexpr char kCompactSuffix[] = " in proc. CDBPropertiesDlg::OnBnClickedCompactCmd.";
constexpr char kClearLogSuffix[] = " in function CDBPropertiesPageLogDlg::OnBnClickedViewlogBtn1";

// Parameters stored under the built-in data key need no user key.
constexpr char kNoUserKey[] = "";

// For example, -1 gives "-1"; 16 characters hold any int.
std::string FormatCount(int count) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", count);
  return text;
}

}  // namespace

// Returns -1 when the size cannot be read, such as for a missing file, so callers can tell it from
// an empty file of size 0.
int64_t DatabaseFileSize(const std::string& dbPath) {
  std::error_code error;
  const auto size = std::filesystem::file_size(dbPath, error);
  return error ? -1 : static_cast<int64_t>(size);
}

// The resource string receives the size twice: as bytes (an int) and as kilobytes (a double). For
// example, 20480 gives 20480 and 20.0.
std::string FormatDatabaseSize(int64_t bytes) {
  char text[64];
  std::snprintf(text, sizeof text, LoadString(kStrDatabaseSize).c_str(), static_cast<int>(bytes),
                static_cast<double>(bytes) / 1024.0);
  return text;
}

namespace db {

// Every parameter here is read under the built-in data key. An auth version of 3 replaces the
// stored cipher name. Only visible folders are counted, but every object is.
void ReadDatabaseSummary(Database& db, const std::string& dbPath, DatabaseSummary& summary) {
  summary.title = ReadParam(db, "title", kNoUserKey);
  summary.dbVersion = ReadParam(db, "dbversion", kNoUserKey);
  summary.cipherName = ReadParam(db, "ciphername", kNoUserKey);
  summary.authVersion = ReadAuthVersion(db);
  if (summary.authVersion == 3) summary.cipherName = "XChaCha20-Poly1305, keys by Argon2id (version 3)";
  summary.created = StoredDateToLocalText(ReadParam(db, "created", kNoUserKey), 1);
  summary.size = FormatDatabaseSize(DatabaseFileSize(dbPath));
  summary.folders = db.ScalarInt("SELECT count(*) FROM folder WHERE visible = 1");
  summary.objects = db.ScalarInt("SELECT count(*) FROM object");
}

DocumentProperties ReadDocumentProperties(Database& db) {
  DocumentProperties properties;
  for (int i = 0; i < kDocumentPropertyCount; ++i) {
    properties[i] = ReadParam(db, kDocumentPropertyIds[i], kNoUserKey);
  }
  return properties;
}

// A switch whose value is missing or empty reads as -1, and any other value reads as its leading
// number. The switches are read under userKey.
LogSwitches ReadLogSwitches(Database& db, const std::string& userKey) {
  LogSwitches switches;
  for (int i = 0; i < kLogSwitchCount; ++i) {
    const std::string value = ReadParam(db, kLogSwitchIds[i], userKey);
    switches[i] = value.empty() ? -1 : ParseLeadingInt(value);
  }
  return switches;
}

std::vector<EventLogEntry> ReadEventLog(Database& db, const std::string& userKey) {
  // Records written by a logged-on user of a sealed database are sealed;
  // those of log-on attempts are under the data key. Without the key a
  // sealed text shows empty.
  const ValueKeys keys(userKey);
  const CEncryption& data = keys.data();
  // Sealed texts need a user key that seals, and without one they show as "". Every other text is
  // decrypted with the data key.
  const auto decrypt = [&](const std::string& stored) {
    if (!IsSealedText(stored)) return data.Decrypt(stored);
    return keys.user().Seals() ? keys.user().Decrypt(stored) : std::string();
  };
  std::vector<EventLogEntry> entries;
  // Sorted by event_id descending, so the newest records come first.
  Query q = db.ExecQuery(
      "SELECT event_id, Date, Event, Object, Information, User FROM logfile ORDER BY event_id DESC");
  for (; !q.Eof(); q.NextRow()) {
    EventLogEntry entry;
    entry.eventId = q.GetInt(0);
    entry.time = StoredDateToLocalText(decrypt(q.GetString(1)), 1);
    entry.event = decrypt(q.GetString(2));
    entry.objectId = q.GetInt(3, -1);
    entry.information = decrypt(q.GetString(4));
    // The User column holds an id, which is turned into a name here.
    entry.user = GetUserNameByID(q.GetString(5), db);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// Returns how many values were written. A changed property counts the rows its UPDATE changed, so
// 0 when its row is missing, and each changed switch counts 1. For example, a new title with its
// row present plus one changed switch gives 2.
int WriteDatabaseProperties(Database& db, const std::string& userKey,
                            const DocumentProperties& loadedProperties, const DocumentProperties& properties,
                            const LogSwitches& loadedSwitches, const LogSwitches& switches) {
  // Document properties are encrypted under the data key, while the switches go through WriteParam
  // under userKey.
  const CEncryption data = DataKeyEncryption();
  int written = 0;
  for (int i = 0; i < kDocumentPropertyCount; ++i) {
    if (properties[i] == loadedProperties[i]) continue;
    // A property without its row is not written: the update changes nothing.
    written += db.Execute("UPDATE param   SET value =?  WHERE    param_id =?;",
                          {data.Encrypt(properties[i]), kDocumentPropertyIds[i]});
  }
  for (int i = 0; i < kLogSwitchCount; ++i) {
    if (switches[i] == loadedSwitches[i]) continue;
    WriteParam(db, kLogSwitchIds[i], FormatCount(switches[i]), userKey);
    ++written;
  }
  return written;
}

void ClearLog(Database& db) { db.Execute("DELETE FROM logfile"); }

}  // namespace db

// A DbException at any step reports the error and returns false, and properties may then be partly
// filled.
bool LoadDatabaseProperties(const std::string& dbPath, const std::string& userKey,
                            DatabaseProperties& properties) {
  try {
    db::Database db(dbPath);
    db::ReadDatabaseSummary(db, dbPath, properties.summary);
    properties.document = db::ReadDocumentProperties(db);
    properties.switches = db::ReadLogSwitches(db, userKey);
    properties.events = db::ReadEventLog(db, userKey);
    return true;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in proc. GetDBParamString.");
    return false;
  }
}

// The backup comes first: when it fails the message is shown and the file's encryption is never
// touched. Returns true only when UpgradeEncryptionOfFile returns 1.
bool UpgradeEncryptionAfterCopy(const std::string& dbPath, const UserPasswords& passwords) {
  try {
    BackUpBeforeChange(dbPath);
  } catch (const BackupError& e) {
    ShowMessage(std::string(e.what()) + "\nThe encryption was not changed.");
    return false;
  }
  return UpgradeEncryptionOfFile(dbPath, passwords) == 1;
}

bool LoadEventLog(const std::string& dbPath, std::vector<EventLogEntry>& entries) {
  try {
    db::Database db(dbPath);
    // The current session's user key lets this user's sealed records be read.
    entries = db::ReadEventLog(db, CurrentSession().userKey);
    return true;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in proc. LoadEventLog.");
    return false;
  }
}

int SaveDatabaseProperties(const std::string& dbPath, const std::string& userKey,
                           const DocumentProperties& loadedProperties, const DocumentProperties& properties,
                           const LogSwitches& loadedSwitches, const LogSwitches& switches) {
  // Returns 0 without opening the file when nothing was edited.
  if (properties == loadedProperties && switches == loadedSwitches) return 0;
  try {
    db::Database db(dbPath);
    // Every write shares one transaction, and Commit runs only after all of them succeeded.
    db::Transaction transaction(db);
    const int written =
        db::WriteDatabaseProperties(db, userKey, loadedProperties, properties, loadedSwitches, switches);
    transaction.Commit();
    return written;
  } catch (const db::DbException& e) {
    // A read-only file gets its own message, while any other database error gets the general
    // report. Both cases return -1.
    if (e.code() == SQLITE_READONLY) {
      ShowMessage(LoadString(kStrFileReadOnly));
    } else {
      ReportDbError(ReportForm::MessageOnly, e, "");
    }
    return -1;
  }
}

bool CompactDatabase(const std::string& dbPath) {
  try {
    db::Database db(dbPath);
    db.Vacuum();
    return true;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, kCompactSuffix);
    return false;
  }
}

// The report is built in the catch block but shown after the try, so the Database opened there has
// closed before WriteLogFileEvent opens the file again.
bool ClearEventLog(const std::string& dbPath) {
  std::string report;
  try {
    db::Database db(dbPath);
    db::ClearLog(db);
    return true;
  } catch (const db::DbException& e) {
    report = FormatDbReport(ReportForm::ErrorN, e.what(), kClearLogSuffix);
  }
  ShowMessage(report);
  // The failure goes into the log it could not clear, as user 1's error.
  WriteLogFileEvent(dbPath, kLogError, 1, report, -1, "", "", -1);
  return false;
}

}  // namespace keyward
