/*
 * Walks the forms of a browser's top HTML document and names the stored fields of capture and
 * fill. WalkForms first resolves browser, document and HTML document through HtmlDocument, whose
 * result CheckDocument returns and ReportWalkFailure turns into a message box. It then hands each
 * form's elements and its end to a FormVisitor, form by form, with the formless group last.
 * NameList and FormInputs keep state between calls, so each walk needs a fresh one of each.
 */
#include "core/webforms/form_walk.h"

#include "platform/msgbox.h"

namespace keyward::webforms {
namespace {

// The zero byte keeps type and name apart in the one string that keys the index.
std::string Key(const std::string& name, const std::string& type) {
  std::string key = type;
  key += '\0';
  key += name;
  return key;
}

}  // namespace

// Example for type "text": the first "user" is not found, adds entry 0 and stays "user"; the
// second finds entry 0, raises its count to 1 and becomes "user[1]", which has no entry, so the
// loop stops; the third becomes "user[2]".
std::string NameList::Apply(const std::string& name, const std::string& type) {
  // Entries are unique by name and type, so at most one matches the current
  // name; a renamed element can match again only an entry further on.
  std::string current = name;
  std::string key = Key(current, type);
  bool matched = false;
  size_t from = 0;
  for (;;) {
    const auto it = index_.find(key);
    // Only an entry made after the one just matched may rename again; with entries "a" (0) and
    // "a[1]" (1), a second "a" becomes "a[1]" and then "a[1][1]".
    if (it == index_.end() || it->second < from) break;
    const int count = ++counts_[it->second];
    current += '[';
    current += std::to_string(count);
    current += ']';
    key = Key(current, type);
    matched = true;
    from = it->second + 1;
  }
  // Only a name that matched nothing adds an entry; a renamed result is not itself recorded.
  if (!matched) {
    index_.emplace(std::move(key), counts_.size());
    counts_.push_back(0);
  }
  return current;
}

namespace {

// The html argument is set only when the result is Walked; a null browser counts as NoDocument.
WalkResult HtmlDocument(dom::IWebBrowser2* browser, dom::IHTMLDocument2*& html) {
  dom::IDomObject* document = nullptr;
  if (browser == nullptr || !browser->get_Document(document) || document == nullptr)
    return WalkResult::NoDocument;
  html = document->AsHTMLDocument();
  return html == nullptr ? WalkResult::NotHtmlDocument : WalkResult::Walked;
}

void VisitGroup(dom::IHTMLFormElement& form, FormVisitor& visitor) {
  int count = 0;
  // A form whose length cannot be read gets neither elements nor a FormEnd call.
  if (!form.get_length(count)) return;
  for (int e = 0; e < count; ++e) {
    dom::IDomObject* element = nullptr;
    // Items that fail or come back null are skipped, and the other elements keep their order.
    if (form.item(e, element) && element != nullptr) visitor.Element(form, *element);
  }
  visitor.FormEnd(form);
}

}  // namespace

WalkResult CheckDocument(dom::IWebBrowser2* browser) {
  dom::IHTMLDocument2* html = nullptr;
  return HtmlDocument(browser, html);
}

WalkResult WalkForms(dom::IWebBrowser2* browser, FormVisitor& visitor) {
  dom::IHTMLDocument2* html = nullptr;
  if (const WalkResult result = HtmlDocument(browser, html); result != WalkResult::Walked) return result;

  dom::IHTMLElementCollection* forms = nullptr;
  int formCount = 0;
  // Forms that cannot be listed, or counted, give a walk over no forms, which still reaches the
  // formless group.
  if (!html->get_forms(forms) || forms == nullptr || !forms->get_length(formCount)) formCount = 0;
  for (int f = 0; f < formCount; ++f) {
    dom::IDomObject* item = nullptr;
    if (!forms->item(f, item) || item == nullptr) continue;
    // Items that are not forms are skipped.
    if (dom::IHTMLFormElement* form = item->AsFormElement()) VisitGroup(*form, visitor);
  }
  // Many pages keep their login fields outside any form; they come last, so
  // that the names of the form elements stay as they always were.
  dom::IHTMLFormElement* formless = nullptr;
  if (html->get_formlessElements(formless) && formless != nullptr) VisitGroup(*formless, visitor);
  return WalkResult::Walked;
}

void ReportWalkFailure(WalkResult result) {
  if (result == WalkResult::NoDocument) {
    platform::MessageBox("Can not get IDispatch", "Error", platform::MB_OK);
  } else if (result == WalkResult::NotHtmlDocument) {
    platform::MessageBox("Can not get HTML Document!", "Error", platform::MB_OK);
  }
}

const std::vector<dom::IHTMLInputElement*>& FormInputs::Named(dom::IHTMLFormElement& form,
                                                              const std::string& name) {
  // The map of names is built once for each form pointer, on the first call; later calls reuse it
  // and do not see later changes to the form.
  auto [it, added] = forms_.try_emplace(&form);
  ByName& byName = it->second;
  if (added) {
    int count = 0;
    if (!form.get_length(count)) count = 0;
    for (int e = 0; e < count; ++e) {
      dom::IDomObject* element = nullptr;
      if (!form.item(e, element) || element == nullptr) continue;
      dom::IHTMLInputElement* input = element->AsInputElement();
      std::string inputName;
      // Selects and other elements that are not inputs are left out, as are inputs whose name
      // cannot be read; each list keeps the form's order.
      if (input != nullptr && input->get_name(inputName)) byName[inputName].push_back(input);
    }
  }
  // The shared empty list lets a name that is absent still return a reference that stays valid.
  static const std::vector<dom::IHTMLInputElement*> kNone;
  const auto found = byName.find(name);
  return found == byName.end() ? kNone : found->second;
}

}  // namespace keyward::webforms
