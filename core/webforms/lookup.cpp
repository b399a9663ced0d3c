#include "core/webforms/lookup.h"

#include <unordered_map>
#include <utility>

#include "core/db/keys.h"
#include "core/db/report.h"
#include "core/frame/session.h"
#include "core/webforms/url_parts.h"

namespace keyward {
namespace db {
namespace {

// Every web form object's id and stored address.
const char kWebFormAddresses[] =
    "SELECT object_data.object_id, object_data.value FROM object_data WHERE object_data.object_id IN (SELECT "
    "object_data.object_id FROM object_data WHERE object_data.value=? And object_data.field_id=2) And "
    "object_data.field_id=100 ORDER BY object_data.field_id;";

// Every web form object's name (field 1) with the flag that picks its key,
// read in one go rather than one query per object.
const char kWebFormNames[] =
    "SELECT object_data.object_id, object_data.value, field.is_encrypted FROM object_data, field WHERE "
    "object_data.field_id = field.field_id AND object_data.field_id = 1 AND object_data.object_id IN (SELECT "
    "object_data.object_id FROM object_data WHERE object_data.value=? And object_data.field_id=2);";

}  // namespace

std::string WebFormMarker() { return DataKeyEncryption().Encrypt("7"); }

bool IsWebFormObject(Database& db, int objectId) {
  return db.ScalarInt("SELECT count(*) FROM object_data WHERE object_id = ? AND field_id = 2 AND value = ?;",
                      {objectId, WebFormMarker()}) > 0;
}

std::vector<WebFormEntry> FindWebForms(Database& db, const std::string& pageAddress, const std::string& userKey) {
  const std::string marker = WebFormMarker();
  const webforms::WebFormMatcher matcher(pageAddress);
  const ValueKeys keys(userKey);
  std::vector<WebFormEntry> found;
  {
    Query q = db.ExecQuery(kWebFormAddresses, {marker});
    for (; !q.Eof(); q.NextRow()) {
      if (matcher.TakesAll() || matcher.Matches(keys.data().Decrypt(q.GetString(1)))) {
        found.push_back({q.GetInt(0), {}});
      }
    }
  }
  if (found.empty()) return found;
  // Read as GetObjectFieldValue reads it: a missing row gives "".
  std::unordered_map<int, std::pair<std::string, int>> names;
  {
    Query q = db.ExecQuery(kWebFormNames, {marker});
    for (; !q.Eof(); q.NextRow()) names.try_emplace(q.GetInt(0), q.GetString(1), q.GetInt(2));
  }
  for (auto& entry : found) {
    const auto it = names.find(entry.objectId);
    if (it != names.end()) entry.name = keys.For(it->second.second).Decrypt(it->second.first);
  }
  return found;
}

std::string ReadWebFormURL(Database& db, int objectId) {
  Query q = db.ExecQuery("SELECT value FROM object_data WHERE field_id = 100 AND object_id = ?", {objectId});
  return q.Eof() ? std::string() : DataKeyEncryption().Decrypt(q.GetString(0));
}

int ReadWebFormAction(Database& db, int objectId, int userId) {
  Query q = db.ExecQuery("SELECT action FROM webform_param  WHERE  user_id = ? and object_id =?", {userId, objectId});
  return q.Eof() ? kDefaultWebFormAction : q.GetInt(0);
}

void WriteWebFormAction(Database& db, int action, int objectId, int userId) {
  db.Execute("UPDATE webform_param SET action = ?  WHERE  user_id = ? and object_id =?", {action, userId, objectId});
}

}  // namespace db

void GetCurrentWebForms(std::string& names, std::string& ids, const std::string& pageAddress,
                        const std::string& dbPath) {
  try {
    db::Database db(PathOrCurrent(dbPath));
    for (const auto& entry : db::FindWebForms(db, pageAddress, CurrentSession().userKey)) {
      names += "\t\n\r" + entry.name;
      ids += "," + std::to_string(entry.objectId);
    }
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in proc. GetCurrentWebForms");
  }
}

void GetWebFormURL(int objectId, std::string& address, const std::string& dbPath) {
  try {
    db::Database db(PathOrCurrent(dbPath));
    address = db::ReadWebFormURL(db, objectId);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in proc. GetObjectURL");
  }
}

void GetWebFormAction(int& action, int objectId, int userId, const std::string& dbPath) {
  try {
    db::Database db(PathOrCurrent(dbPath));
    action = db::ReadWebFormAction(db, objectId, userId);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function GetWebFormAction");
  }
}

void SetWebFormAction(int action, int objectId, int userId, const std::string& dbPath) {
  try {
    db::Database db(PathOrCurrent(dbPath));
    db::WriteWebFormAction(db, action, objectId, userId);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function SetWebFormAction");
  }
}

}  // namespace keyward
