#include "core/webforms/lookup.h"

#include "core/db/keys.h"
#include "core/db/report.h"
#include "core/db/template_ids.h"
#include "core/frame/session.h"
#include "core/webforms/url_parts.h"

namespace keyward {
namespace db {
namespace {

// Every web form object's id and stored address (field 100), in object
// order, with its name (field 1): one query rather than one for the
// addresses and one per name. A missing name row gives a NULL object id.
// It starts from the template markers (field 2), so that no list of them is
// built first.
const char kWebFormAddressesAndNames[] =
    "SELECT m.object_id, a.value, n.value, n.object_id FROM object_data m JOIN object_data a ON a.field_id = "
    "100 AND a.object_id = m.object_id LEFT JOIN object_data n ON n.field_id = 1 AND n.object_id = "
    "m.object_id WHERE m.field_id = 2 AND m.value = ? ORDER BY m.object_id;";

// The same list without the addresses, for a lookup that takes every web
// form: the address rows are then found in the index alone.
const char kWebFormNames[] =
    "SELECT m.object_id, NULL, n.value, n.object_id FROM object_data m JOIN object_data a ON a.field_id = "
    "100 AND a.object_id = m.object_id LEFT JOIN object_data n ON n.field_id = 1 AND n.object_id = "
    "m.object_id WHERE m.field_id = 2 AND m.value = ? ORDER BY m.object_id;";

}  // namespace

std::string WebFormMarker() { return DataKeyEncryption().EncryptInt(kTemplateWebForm); }

bool IsWebFormObject(Database& db, int objectId) {
  return db.ScalarInt("SELECT count(*) FROM object_data WHERE object_id = ? AND field_id = 2 AND value = ?;",
                      {objectId, WebFormMarker()}) > 0;
}

std::vector<WebFormEntry> FindWebForms(Database& db, const std::string& pageAddress,
                                       const std::string& userKey) {
  const webforms::WebFormMatcher matcher(pageAddress);
  const ValueKeys keys(userKey);
  // The key of the names, as GetObjectFieldValue picks it (without the
  // field's row it reads no names).
  int nameEncrypted = -1;
  {
    Query q = db.ExecQuery("SELECT is_encrypted FROM field WHERE field_id = 1;");
    if (!q.Eof()) nameEncrypted = q.GetInt(0);
  }
  const CEncryption& nameKey = keys.Value(1, nameEncrypted > 0 ? 1 : 0);
  const CEncryption& addressKey = keys.Value(100, 0);
  std::vector<WebFormEntry> found;
  Query q = db.ExecQuery(matcher.TakesAll() ? kWebFormNames : kWebFormAddressesAndNames, {WebFormMarker()});
  for (; !q.Eof(); q.NextRow()) {
    if (!matcher.TakesAll() && !matcher.Matches(addressKey.Decrypt(q.GetString(1)))) continue;
    // Read as GetObjectFieldValue reads it: a missing row gives "".
    const bool named = nameEncrypted >= 0 && !q.IsNull(3);
    found.push_back({q.GetInt(0), named ? nameKey.Decrypt(q.GetString(2)) : std::string()});
  }
  return found;
}

std::string ReadWebFormURL(Database& db, int objectId) {
  Query q = db.ExecQuery("SELECT value FROM object_data WHERE field_id = 100 AND object_id = ?", {objectId});
  return q.Eof() ? std::string() : DataKeyEncryption().Decrypt(q.GetString(0));
}

int ReadWebFormAction(Database& db, int objectId, int userId) {
  Query q = db.ExecQuery("SELECT action FROM webform_param  WHERE  user_id = ? and object_id =?",
                         {userId, objectId});
  return q.Eof() ? kDefaultWebFormAction : q.GetInt(0);
}

void WriteWebFormAction(Database& db, int action, int objectId, int userId) {
  db.Execute("UPDATE webform_param SET action = ?  WHERE  user_id = ? and object_id =?",
             {action, userId, objectId});
}

}  // namespace db

void GetCurrentWebForms(std::string& names, std::string& ids, const std::string& pageAddress,
                        const std::string& dbPath) {
  try {
    // Asked on every page the browser shows: the connection is kept.
    db::Database db = db::Database::Reused(PathOrCurrent(dbPath));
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
