#pragma once
// A page held in memory: its forms and their listed elements as a browser's
// document model reports them, behind the interfaces of dom.h. Whoever reads
// a page (an HTML file, a real browser) fills it once; capture reads it,
// fill changes it, and every change is kept in order.
#include <memory>
#include <string>
#include <vector>

#include "core/webforms/dom.h"

namespace keyward::webforms {

// One listed element of a form as read from the page.
struct ElementState {
  enum class Kind { Input, Select, Other };
  struct Option {
    std::string value;
    bool selected = false;
    bool operator==(const Option&) const = default;
  };

  Kind kind = Kind::Other;
  std::string type;  // as the model reports it: "text", "radio", "select-one", ...
  std::string name;
  std::string value;            // inputs: the current value
  bool checked = false;         // inputs
  std::vector<Option> options;  // selects, in document order
};

// A change a fill made, in the order made.
struct PageChange {
  enum class Kind { SetValue, SetChecked, Submit };
  Kind kind;
  int form;              // index among the document's forms
  int element = -1;      // index among the form's elements; -1 for Submit
  std::string value;     // SetValue
  bool checked = false;  // SetChecked
};

// The value an input of that type holds when given a text, as browsers
// clean it: line breaks dropped from one-line text types, and blanks around
// addresses too.
std::string SanitizeInputValue(const std::string& type, std::string value);

class MemoryForm;

class MemoryPage : public dom::IWebBrowser2 {
 public:
  MemoryPage(std::string address, std::string title);
  ~MemoryPage() override;
  MemoryPage(const MemoryPage&) = delete;
  MemoryPage& operator=(const MemoryPage&) = delete;

  // Building the page: forms in document order, each with its elements.
  int AddForm();
  void AddElement(int form, ElementState element);

  int FormCount() const;
  int ElementCount(int form) const;
  // The element's state now (after the changes made to it).
  const ElementState& Element(int form, int index) const;

  const std::vector<PageChange>& changes() const { return changes_; }
  // Indexes of the forms submitted, in order.
  std::vector<int> SubmittedForms() const;

  // dom::IWebBrowser2
  bool get_Document(dom::IDomObject*& document) override;
  bool get_LocationURL(std::string& address) override;
  bool get_LocationName(std::string& name) override;

 private:
  friend class MemoryForm;
  class Document;

  void Record(PageChange change) { changes_.push_back(std::move(change)); }

  std::string address_;
  std::string title_;
  std::vector<std::unique_ptr<MemoryForm>> forms_;
  std::unique_ptr<Document> document_;
  std::vector<PageChange> changes_;
};

}  // namespace keyward::webforms
