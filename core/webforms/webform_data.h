#pragma once
// Capturing a page's forms into a web form object, and filling them back
// from it (GetWebFormData). A web form field is a custom field with the web
// flag whose name is the element's name after the naming rule and whose type
// is the element's type as the browser reports it.
#include <string>
#include <vector>

#include "core/db/sqlite.h"
#include "core/webforms/dom.h"
#include "core/webforms/form_walk.h"

namespace keyward {

// Capture (fill 0) or fill (fill nonzero, forms submitted when submit is
// nonzero). Makes the path and key the current session's. Errors are
// reported per element and the walk goes on.
void GetWebFormData(dom::IWebBrowser2* browser, int objectId, int fill, const std::string& dbPath,
                    const std::string& userKey, int submit);

namespace webforms {

// One value a capture stores.
struct CapturedField {
  std::string name;  // after the naming rule
  std::string type;
  std::string value;
};

// Reads what a capture of the page stores, in document order.
WalkResult ReadWebFormFields(dom::IWebBrowser2* browser, std::vector<CapturedField>& fields);

// Clears the captured values (they may be passwords).
void WipeFields(std::vector<CapturedField>& fields);

}  // namespace webforms

namespace db {

// Stores captured fields as web form fields of the object (insert or
// update); throws on the first database error.
void StoreWebFormFields(Database& db, int objectId, const std::vector<webforms::CapturedField>& fields,
                        const std::string& userKey);

}  // namespace db
}  // namespace keyward
