/*
 * Saves the forms of a browser page into the database as web form objects, whether as a new
 * object, as the next step of one, or over an existing one. Each public entry point first makes
 * the given path, key and user the session's, then reads the page through PageFields, whose
 * captured values are wiped when it goes out of scope on every return path. It then opens the
 * database and runs the throwing db:: helpers inside a Transaction that is committed only on
 * success. A DbException is caught, shown, and returned as -1, 0 or false. IsNewWebFormStep only
 * reads, matching the page's encrypted input names against the stored step index.
 */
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
  // Each value is encrypted with the key keys.Value gives for its field id: the name under field
  // 1's key and the address under field 100's.
  const ValueKeys keys(userKey);
  // The value rows already exist after InsertObject, so values are set with UPDATE; an update that
  // matches no row changes nothing and does not fail.
  const std::string update = "UPDATE object_data SET value =  ? WHERE    field_id = ? and   object_id = ?;";
  db.Execute(update, {keys.Value(1, 0).Encrypt(name), 1, objectId});
  StampModified(db, objectId, userId, userKey);
  db.Execute(update, {keys.Value(100, 0).Encrypt(address), 100, objectId});
  // The captured fields are written after the name, modification fields and address, all within
  // the caller's transaction.
  StoreWebFormFields(db, objectId, fields, userKey);

  // The user ids are collected and the query's scope ends before any insert, so no read is still
  // open on the connection while rows are written.
  std::vector<int> users;
  {
    Query q = db.ExecQuery("SELECT user_id FROM user");
    for (; !q.Eof(); q.NextRow()) users.push_back(q.GetInt(0));
  }
  for (int user : users) {
    // One webform_param row per existing user, which is what makes the new object readable by
    // every user.
    db.Execute("INSERT INTO webform_param (object_id, user_id) VALUES ( ?,? )", {objectId, user});
  }
  return objectId;
}

webforms::StepIndex ReadStepIndex(Database& db, int objectId) {
  webforms::StepIndex steps;
  // Only custom web fields that have a value row for this object are read, in field id order, so
  // steps and their names come back in a stable order.
  Query q = db.ExecQuery(
      "SELECT field.name, field.type FROM field, object_data ON field.field_id = object_data.field_id WHERE "
      "field.is_custom = 1 AND field.is_web = 1 AND object_data.object_id = ? ORDER BY field.field_id;",
      {objectId});
  // Add takes the type first and the name second, hence column 1 before column 0; names stay in
  // their stored, encrypted form.
  for (; !q.Eof(); q.NextRow()) steps.Add(q.GetText(1), q.GetText(0));
  return steps;
}

void UpdateWebFormObject(Database& db, int objectId, const std::string& address, int userId,
                         const std::string& userKey, const std::vector<webforms::CapturedField>& fields) {
  // Only the address (field 100) and the modification fields are rewritten; the name, folder and
  // creation fields are left as they are.
  WriteFieldValue(db, address, objectId, 100, userKey);
  StampModified(db, objectId, userId, userKey);
  StoreWebFormFields(db, objectId, fields, userKey);
}

}  // namespace db

namespace {

// The page's fields as a capture stores them; cleared when done.
class PageFields {
 public:
  // Fields are read when the object is built, and a failed page walk is reported rather than
  // thrown; step tags every captured field and is 1 for a first capture.
  explicit PageFields(dom::IWebBrowser2* browser, int step = 1) {
    webforms::ReportWalkFailure(webforms::ReadWebFormFields(browser, fields_, step));
  }
  // Captured values are wiped before the vector is freed, whichever way the caller leaves.
  ~PageFields() { webforms::WipeFields(fields_); }
  PageFields(const PageFields&) = delete;
  PageFields& operator=(const PageFields&) = delete;

  const std::vector<webforms::CapturedField>& get() const { return fields_; }

 private:
  std::vector<webforms::CapturedField> fields_;
};

// Sets the process-wide session, so later code that reads CurrentSession works on this database,
// key and user.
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
  // Checked before the page is read, so an empty name never walks the page.
  if (name.empty()) {
    ShowMessage(LoadString(kStrSubjectEmpty));
    return -1;
  }
  // Declared outside the try, so the fields are also wiped when a database error is caught.
  const PageFields fields(browser);
  try {
    db::Database db(dbPath);
    // If anything throws before Commit, the transaction is never committed and the database stays
    // as it was.
    db::Transaction transaction(db);
    const int objectId = db::InsertWebFormObject(db, name, address, folderId, userId, userKey, fields.get());
    transaction.Commit();
    return objectId;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::MessageOnly, e, "");
    return -1;
  }
}

bool IsNewWebFormStep(dom::IWebBrowser2* browser, int objectId, const std::string& dbPath,
                      const std::string& userKey) {
  // A page with no visible input is never a new step, and the database is not opened for it.
  const std::vector<webforms::PageInput> inputs = webforms::ReadVisibleInputs(browser);
  if (inputs.empty()) return false;
  try {
    db::Database db(dbPath);
    if (!db::IsWebFormObject(db, objectId)) return false;
    const webforms::StepIndex steps = db::ReadStepIndex(db, objectId);
    // LastStep 0 means the object holds no web fields; at kMostSteps no further step could be
    // added, so none is offered.
    if (steps.LastStep() == 0 || steps.LastStep() >= webforms::kMostSteps) return false;
    const ValueKeys keys(userKey);
    for (const webforms::PageInput& input : inputs) {
      // Stored names are compared in their encrypted form, so each page name is encrypted the same
      // way before the lookup.
      const std::string name = keys.data().Encrypt(input.name);
      for (int step = 1; step <= steps.LastStep(); ++step) {
        // One input found in any step is enough: for example, with steps 1 and 2 stored and "user"
        // a field of step 1, the page is taken as a known step.
        if (steps.Has(step, input.type, name)) return false;
      }
    }
    return true;
  } catch (const db::DbException&) {
    // Saved as a web form of its own, where the error shows.
    return false;
  }
}

int AddWebFormStep(dom::IWebBrowser2* browser, int objectId, const std::string& dbPath,
                   const std::string& userKey, int userId) {
  MakeCurrent(dbPath, userKey, userId);
  try {
    db::Database db(dbPath);
    if (!db::IsWebFormObject(db, objectId)) {
      ShowMessage("Object " + std::to_string(objectId) + " is not a web form.");
      return 0;
    }
    db::Transaction transaction(db);
    // The next step number follows the highest stored one, so two stored steps give step 3; it is
    // read inside the transaction that writes it.
    const int step = db::ReadStepIndex(db, objectId).LastStep() + 1;
    if (step > webforms::kMostSteps) {
      ShowMessage("This web form has " + std::to_string(webforms::kMostSteps) +
                  " steps, the most it may have.");
      // Returning here leaves the transaction uncommitted, but nothing has been written yet.
      return 0;
    }
    // The page is read only after the step number is known, because every captured field carries
    // it.
    const PageFields fields(browser, step);
    db::StampModified(db, objectId, userId, userKey);
    db::StoreWebFormFields(db, objectId, fields.get(), userKey);
    transaction.Commit();
    return step;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::MessageOnly, e, "");
    return 0;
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
    // The page is read only after the id is known to be a web form, so a wrong id never walks the
    // page.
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
