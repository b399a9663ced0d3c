#pragma once
// Databases for tests: copies of the database image, and a guard that puts
// the current session back after a test changed it.
#include <filesystem>
#include <string>
#include <vector>

#include "core/crypto/encryption.h"
#include "core/db/sqlite.h"
#include "core/frame/session.h"
#include "tests/support/temp_dir.h"

namespace kwtest {

// A copy of the database image at dir/name.
inline std::string CopyOfImage(const TempDir& dir, const std::string& name = "test.zorvik") {
  const std::string path = dir.File(name);
  std::filesystem::copy_file(KW_IMAGE_FILE, path, std::filesystem::copy_options::overwrite_existing);
  return path;
}

// Sets the current session for a test and restores it afterwards.
class SessionScope {
 public:
  SessionScope(const std::string& dbPath, const std::string& userKey = "", int userId = 1)
      : saved_(keyward::CurrentSession()) {
    auto& s = keyward::CurrentSession();
    s.databasePath = dbPath;
    s.userKey = userKey;
    s.userId = userId;
    s.logSettings.fill(1);
  }
  ~SessionScope() { keyward::CurrentSession() = saved_; }
  SessionScope(const SessionScope&) = delete;
  SessionScope& operator=(const SessionScope&) = delete;

 private:
  keyward::Session saved_;
};

// First column of the first row as text ("" without rows).
inline std::string QueryText(const std::string& path, const std::string& sql,
                             keyward::db::Values values = {}) {
  keyward::db::Database db(path);
  keyward::db::Query q = db.ExecQuery(sql, values);
  return q.Eof() ? std::string() : q.GetString(0, "<null>");
}

inline int QueryInt(const std::string& path, const std::string& sql, keyward::db::Values values = {}) {
  keyward::db::Database db(path);
  return db.ScalarInt(sql, values);
}

// Every row of every table, as text: what "the database as before" means.
inline std::string Dump(const std::string& path) {
  keyward::db::Database db(path);
  std::vector<std::string> tables;
  for (auto q = db.ExecQuery("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"); !q.Eof();
       q.NextRow()) {
    tables.push_back(q.GetString(0));
  }
  std::string dump;
  for (const auto& table : tables) {
    dump += "[" + table + "]\n";
    for (auto q = db.ExecQuery("SELECT * FROM \"" + table + "\" ORDER BY 1, 2"); !q.Eof(); q.NextRow()) {
      for (int i = 0; i < q.ColumnCount(); ++i) dump += q.GetString(i, "NULL") + "|";
      dump += "\n";
    }
  }
  return dump;
}

// The event log, oldest first, one line each: "event: information old ->
// new (field)", the values decrypted with the user key.
inline std::vector<std::string> LogEvents(const std::string& path, const std::string& userKey) {
  const keyward::CEncryption data = keyward::DataKeyEncryption();
  keyward::CEncryption user;
  user.SetKey(userKey);
  std::vector<std::string> events;
  keyward::db::Database db(path);
  for (auto q = db.ExecQuery(
           "SELECT Event, Information, custom_1, custom_2, custom_3 FROM logfile ORDER BY rowid");
       !q.Eof(); q.NextRow()) {
    events.push_back(data.Decrypt(q.GetString(0)) + ": " + data.Decrypt(q.GetString(1)) + " " +
                     user.Decrypt(q.GetString(2)) + " -> " + user.Decrypt(q.GetString(3)) + " (" +
                     q.GetString(4) + ")");
  }
  return events;
}

}  // namespace kwtest
