#pragma once
// The walk over a page's forms that capture and fill share, and the naming
// rule that makes their field names agree.
#include <string>
#include <unordered_map>
#include <vector>

#include "core/webforms/dom.h"

namespace keyward::webforms {

// The name under which an element's value is stored, for one walk over all
// forms of a page. The first element of a name and type keeps the name; the
// ones after it get "[1]", "[2]", ... Elements of the same name but another
// type keep their plain name.
class NameList {
 public:
  std::string Apply(const std::string& name, const std::string& type);

 private:
  // Walking the entries from the first, every entry of the current name
  // and type counts once more and renames the element; the index (type,
  // zero byte, name) finds those entries without the walk.
  std::vector<int> counts_;
  std::unordered_map<std::string, size_t> index_;
};

// Buttons and hidden inputs are never stored or filled.
inline bool IsSkippedType(const std::string& type) {
  return type == "submit" || type == "button" || type == "hidden";
}

// What a walk gets for each form and element of the top document (the
// formless group comes as a form too).
class FormVisitor {
 public:
  virtual ~FormVisitor() = default;
  virtual void Element(dom::IHTMLFormElement& form, dom::IDomObject& element) = 0;
  // After the form's last element.
  virtual void FormEnd(dom::IHTMLFormElement& form) { (void)form; }
};

enum class WalkResult {
  Walked,
  NoDocument,       // the browser gave no document
  NotHtmlDocument,  // the document is not an HTML document
};

// Visits every form of the browser's top document in order, and each of its
// elements in order; then, as one more group passed as a form, the elements
// that belong to no form. A page whose forms cannot be listed is walked
// quietly as having none.
WalkResult WalkForms(dom::IWebBrowser2* browser, FormVisitor& visitor);

// Whether a walk could start: Walked when the browser has an HTML document.
WalkResult CheckDocument(dom::IWebBrowser2* browser);

// Shows the message of a walk that could not start (caption "Error").
void ReportWalkFailure(WalkResult result);

// The input elements of a form by name, in form order; made on first use for
// each form and kept for one walk (radio positions are counted in them).
class FormInputs {
 public:
  const std::vector<dom::IHTMLInputElement*>& Named(dom::IHTMLFormElement& form, const std::string& name);

 private:
  using ByName = std::unordered_map<std::string, std::vector<dom::IHTMLInputElement*>>;
  std::unordered_map<dom::IHTMLFormElement*, ByName> forms_;
};

}  // namespace keyward::webforms
