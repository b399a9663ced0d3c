#include "core/webforms/save_webform.h"

#include "core/db/keys.h"
#include "core/db/objects.h"
#include "core/db/report.h"
#include "core/frame/session.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"
#include "core/webforms/lookup.h"

namespace keyward {
namespace db {

int InsertWebFormObject(Database& db, const std::string& name, const std::string& address, int folderId,
                        int userId, const std::string& userKey,
                        const std::vector<webforms::CapturedField>& fields) {
  // The object row (template 7's icon, 187), a value row for every field of
  // the template, and fields 4, 3 and 2.
  const int objectId = InsertObject(db, 7, folderId, userId, userKey);
  const ValueKeys keys(userKey);
  const std::string update = "UPDATE object_data SET value =  ? WHERE    field_id = ? and   object_id = ?;";
  db.Execute(update, {keys.Value(1, 0).Encrypt(name), 1, objectId});
  StampModified(db, objectId, userId, userKey);
  db.Execute(update, {keys.Value(100, 0).Encrypt(address), 100, objectId});
  StoreWebFormFields(db, objectId, fields, userKey);

  std::vector<int> users;
  {
    Query q = db.ExecQuery("SELECT user_id FROM user");
    for (; !q.Eof(); q.NextRow()) users.push_back(q.GetInt(0));
  }
  for (int user : users) {
    db.Execute("INSERT INTO webform_param (object_id, user_id) VALUES ( ?,? )", {objectId, user});
  }
  return objectId;
}

void UpdateWebFormObject(Database& db, int objectId, const std::string& address, int userId,
                         const std::string& userKey, const std::vector<webforms::CapturedField>& fields) {
  WriteFieldValue(db, address, objectId, 100, userKey);
  StampModified(db, objectId, userId, userKey);
  StoreWebFormFields(db, objectId, fields, userKey);
}

}  // namespace db

namespace {

// The page's fields as a capture stores them; cleared when done.
class PageFields {
 public:
  explicit PageFields(dom::IWebBrowser2* browser) {
    webforms::ReportWalkFailure(webforms::ReadWebFormFields(browser, fields_));
  }
  ~PageFields() { webforms::WipeFields(fields_); }
  PageFields(const PageFields&) = delete;
  PageFields& operator=(const PageFields&) = delete;

  const std::vector<webforms::CapturedField>& get() const { return fields_; }

 private:
  std::vector<webforms::CapturedField> fields_;
};

void MakeCurrent(const std::string& dbPath, const std::string& userKey, int userId) {
  Session& session = CurrentSession();
  session.databasePath = dbPath;
  session.userKey = userKey;
  session.userId = userId;
}

}  // namespace

int SaveNewWebForm(dom::IWebBrowser2* browser, const std::string& name, const std::string& address,
                   int folderId, const std::string& dbPath, const std::string& userKey, int userId) {
  MakeCurrent(dbPath, userKey, userId);
  if (name.empty()) {
    ShowMessage(LoadString(kStrSubjectEmpty));
    return -1;
  }
  const PageFields fields(browser);
  try {
    db::Database db(dbPath);
    db::Transaction transaction(db);
    const int objectId = db::InsertWebFormObject(db, name, address, folderId, userId, userKey, fields.get());
    transaction.Commit();
    return objectId;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::MessageOnly, e, "");
    return -1;
  }
}

bool OverwriteWebForm(dom::IWebBrowser2* browser, int objectId, const std::string& address,
                      const std::string& dbPath, const std::string& userKey, int userId) {
  MakeCurrent(dbPath, userKey, userId);
  try {
    db::Database db(dbPath);
    // Without this, a wrong id would get web form fields of its own.
    if (!db::IsWebFormObject(db, objectId)) {
      ShowMessage("Object " + std::to_string(objectId) + " is not a web form.");
      return false;
    }
    const PageFields fields(browser);
    db::Transaction transaction(db);
    db::UpdateWebFormObject(db, objectId, address, userId, userKey, fields.get());
    transaction.Commit();
    return true;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::MessageOnly, e, "");
    return false;
  }
}

}  // namespace keyward
