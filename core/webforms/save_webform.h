#pragma once
// The two ways a page is saved as a web form object: as a new object, or
// over an existing one. Each is one transaction: a failure leaves the
// database as it was.
#include <string>
#include <vector>

#include "core/db/sqlite.h"
#include "core/webforms/dom.h"
#include "core/webforms/webform_data.h"
#include "core/webforms/webform_steps.h"

namespace keyward {

// A new web form object named name, in the folder, with the page's address
// and its captured forms; readable by every user. Makes the path, key and
// user the current session's. Returns the new object id, or -1: string 187
// for an empty name, the database error text alone for a database error.
int SaveNewWebForm(dom::IWebBrowser2* browser, const std::string& name, const std::string& address,
                   int folderId, const std::string& dbPath, const std::string& userKey, int userId);

// Rewrites the object's address and modification fields and captures the
// page into it (fields found again are updated, the others kept). Its name,
// folder, creation fields and action rows stay. False on a database error
// (shown as its text alone) or when the object is no web form object.
bool OverwriteWebForm(dom::IWebBrowser2* browser, int objectId, const std::string& address,
                      const std::string& dbPath, const std::string& userKey, int userId);

// Whether the page shows a step the web form does not hold yet: the user
// sees an input on it, and none of those is a field of any of its steps.
bool IsNewWebFormStep(dom::IWebBrowser2* browser, int objectId, const std::string& dbPath,
                      const std::string& userKey);

// Captures the page as the web form's next step; its address stays the
// first step's. The new step's number, or 0 on a database error (shown) or
// when the object is no web form object or has all the steps it may.
int AddWebFormStep(dom::IWebBrowser2* browser, int objectId, const std::string& dbPath,
                   const std::string& userKey, int userId);

namespace db {

// The web form's fields by step (names as stored).
webforms::StepIndex ReadStepIndex(Database& db, int objectId);

// The throwing forms, inside the caller's transaction.
int InsertWebFormObject(Database& db, const std::string& name, const std::string& address, int folderId,
                        int userId, const std::string& userKey,
                        const std::vector<webforms::CapturedField>& fields);
void UpdateWebFormObject(Database& db, int objectId, const std::string& address, int userId,
                         const std::string& userKey, const std::vector<webforms::CapturedField>& fields);

}  // namespace db
}  // namespace keyward
