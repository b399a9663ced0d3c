#pragma once
// Capturing a page's forms into a web form object, and filling them back
// from it (GetWebFormData). A web form field is a custom field with the web
// flag whose name is the element's name after the naming rule and whose type
// is the element's type as the browser reports it.
#include <string>
#include <unordered_map>
#include <vector>

#include "core/db/keys.h"
#include "core/db/sqlite.h"
#include "core/webforms/dom.h"
#include "core/webforms/form_walk.h"

namespace keyward {

// Capture (fill 0) or fill (fill nonzero, forms submitted when submit is
// nonzero; a page that is not on the web form's site is filled only when
// the user says yes). Makes the path and key the current session's. Errors
// are reported per element and the walk goes on.
void GetWebFormData(dom::IWebBrowser2* browser, int objectId, int fill, const std::string& dbPath,
                    const std::string& userKey, int submit);

// What a fill does when the page is not on the site the web form was saved
// for (its host is neither the stored host nor shares its domain as the
// web form lookup matches them).
enum class SiteCheck {
  Ask,     // a Yes/No question, No by default; No fills nothing
  Refuse,  // fills nothing and says why (reported)
  Skip,    // no check
};

enum class FillResult {
  Filled,      // the walk ran (database errors, if any, reported)
  OtherSite,   // the page is on another site and was left alone
  NotReached,  // no HTML document (reported)
};

// Fill mode of GetWebFormData with a chosen site check; the page's address
// is the browser's location.
FillResult FillWebForm(dom::IWebBrowser2* browser, int objectId, const std::string& dbPath,
                       const std::string& userKey, bool submit, SiteCheck check);

// What a fill of a web form of several steps did.
struct StepFill {
  int step = 0;      // the step filled (the code step counts); 0 when none
  int lastStep = 0;  // the web form's last step, a one-time code's included
};

// Fills the step the page shows among those not in doneSteps (StepBit of
// each), by the fields present and visible; a login under way (doneSteps
// not 0) whose next step is not on the page fills and submits nothing.
FillResult FillWebFormStep(dom::IWebBrowser2* browser, int objectId, const std::string& dbPath,
                           const std::string& userKey, bool submit, SiteCheck check, unsigned doneSteps,
                           StepFill& filled);

namespace webforms {

// One value a capture stores.
struct CapturedField {
  std::string name;  // after the naming rule
  std::string type;
  std::string value;
};

// Reads what a capture of the page stores as step step of a web form, in
// document order: the elements the user can see.
WalkResult ReadWebFormFields(dom::IWebBrowser2* browser, std::vector<CapturedField>& fields, int step = 1);

// Whether the stored values may go into the browser's page: yes when the
// page is on the site the values were saved for (the rule that lists web
// forms for a page), else as the check says.
bool SiteAllowed(dom::IWebBrowser2& browser, const std::string& storedAddress, SiteCheck check);

// Clears the captured values (they may be passwords).
void WipeFields(std::vector<CapturedField>& fields);

}  // namespace webforms

namespace db {

// Writes web form fields of one object as WriteCustomField does (update the
// object's field of that name and type, else reuse or make the definition
// and add a value row), with the object's fields and the definitions read
// once beforehand: a page of many elements costs no scan of the field table
// per element. Throws on a database error; the next Write may go on.
class WebFormFieldWriter {
 public:
  WebFormFieldWriter(Database& db, int objectId, const std::string& userKey);
  void Write(const webforms::CapturedField& field);

 private:
  Database& db_;
  int objectId_;
  ValueKeys keys_;
  // Keyed by type and encrypted name; the first row in field order wins, as
  // in the single lookups.
  std::unordered_map<std::string, int> objectFields_;
  std::unordered_map<std::string, int> definitions_;
  Statement update_;
  Statement insertField_;
  Statement insertValue_;
};

// Stores captured fields as web form fields of the object (insert or
// update); throws on the first database error.
void StoreWebFormFields(Database& db, int objectId, const std::vector<webforms::CapturedField>& fields,
                        const std::string& userKey);

}  // namespace db
}  // namespace keyward
