/*
 * Writes rows of the logfile table and holds the switches that decide which events get written.
 * OpenRecording stores the caller's session and loads the database's log parameters into it.
 * WriteLogFileEvent and db::WriteLogEvent read those settings from CurrentSession.
 * db::WriteNamedLogEvent checks the master switch at index 0 and then the event's own switch
 * before it inserts one encrypted row.
 */
#include "core/db/event_log.h"

#include <unistd.h>

#include "core/db/dates.h"
#include "core/db/keys.h"
#include "core/db/params.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"

namespace keyward {
namespace {

// The record index that switches each event code 1..7.
constexpr int kSwitchOfEvent[] = {0, 5, 2, 3, 4, 6, 7, 8};

}  // namespace

LogSettingsRecord LoadLogSettings(const std::string& dbPath, const std::string& userKey) {
  LogSettingsRecord record{};
  const struct {
    const char* param;
    int index;
  } order[] = {{"logday", 1},  {"log", 0},     {"logpar1", 2}, {"logpar2", 3}, {"logpar3", 4},
               {"logpar4", 7}, {"logpar5", 5}, {"logpar6", 6}, {"logpar7", 8}};
  // Each parameter costs its own GetDBParamInt read; the index column, not the order of the array,
  // decides where a value lands.
  for (const auto& entry : order) record[entry.index] = GetDBParamInt(entry.param, dbPath, userKey);
  return record;
}

db::Database OpenRecording(const std::string& dbPath, const std::string& userKey, int userId,
                           const int* rights) {
  const std::string path = PathOrCurrent(dbPath);
  // The connection is opened before StoreCallSession, so if the open throws, the session is left
  // as it was.
  db::Database db(path);
  StoreCallSession(path, userKey, userId, rights);
  CurrentSession().logSettings = LoadLogSettings(path, "");
  return db;
}

std::string ComputerName() {
  char name[256] = {};
  // The buffer is zeroed and one byte is held back, so the name stays terminated even when it
  // fills the buffer.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  std::string text(name);
  if (text.size() > 15) text.resize(15);
  return text;
}

namespace db {

void WriteLogEvent(Database& db, int eventCode, int userId, const std::string& information, int objectId,
                   const std::string& oldValue, const std::string& newValue, int fieldId) {
  const std::string eventName =
      eventCode >= 1 && eventCode <= 7 ? LoadString(kStrFirstLogEventName + eventCode) : "Unknown";
  WriteNamedLogEvent(db, eventCode, eventName, userId, information, objectId, oldValue, newValue, fieldId);
}

void WriteNamedLogEvent(Database& db, int switchingEvent, const std::string& eventName, int userId,
                        const std::string& information, int objectId, const std::string& oldValue,
                        const std::string& newValue, int fieldId) {
  const Session& session = CurrentSession();
  if (session.logSettings[0] == 0) return;
  if (switchingEvent >= 1 && switchingEvent <= 7 && session.logSettings[kSwitchOfEvent[switchingEvent]] == 0)
    return;
  // Under a database key the texts are sealed too; a record of a log-on
  // attempt, written before any key is known, stays under the data key.
  const ValueKeys keys(session.userKey);
  const CEncryption& data = keys.Text();
  // The old and new values always go under the user key, while the other texts follow Text(); a
  // userId of -1 is replaced by the session's user.
  db.Execute(
      "INSERT INTO logfile (Date, Event, Object, Information, User, Computer, IPAddress, custom_1, "
      "custom_2, custom_3, custom_4, custom_5) VALUES (?, ?, ?,? ,? ,? ,? ,? ,? ,? , '','' )",
      {data.Encrypt(FormatStoredDate()), data.Encrypt(eventName), objectId, data.Encrypt(information),
       userId == -1 ? session.userId : userId, data.Encrypt(ComputerName()), data.Encrypt("100.100.100.100"),
       keys.user().Encrypt(oldValue), keys.user().Encrypt(newValue), fieldId});
}

}  // namespace db

void WriteLogFileEvent(const std::string& dbPath, int eventCode, int userId, const std::string& information,
                       int objectId, const std::string& oldValue, const std::string& newValue, int fieldId) {
  // Checking the master switch here saves opening a connection when logging is off.
  if (CurrentSession().logSettings[0] == 0) return;
  try {
    db::Database db(PathOrCurrent(dbPath));
    db::WriteLogEvent(db, eventCode, userId, information, objectId, oldValue, newValue, fieldId);
  } catch (const db::DbException& e) {
    // The work the record belongs to is done: a lost record is a warning.
    ShowWarning(FormatDbReport(ReportForm::ErrorNumero, e.what(), " in function WriteLogFileEvent"));
  }
}

}  // namespace keyward
