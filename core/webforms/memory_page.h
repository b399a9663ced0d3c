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

// Where PageChange::form and the element calls place the elements that
// belong to no form: one group after the document's forms.
inline constexpr int kFormless = -1;

// One listed element of a form (or of the formless group) as read from the
// page.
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
  // A button that submits its form when pressed: an input of type submit or
  // image, or a button element of type submit (its default).
  bool submitButton = false;
  // False when the browser reports that the user cannot see the element
  // (not displayed, hidden, or a pixel in size at most). A page can hide
  // fields to collect values the user never meant to give it, so fills
  // leave such elements alone. Pages read from files cannot tell, and see
  // every element.
  bool visible = true;
  // Inputs: the autocomplete and inputmode attributes, lower case, and the
  // maxlength (-1 when none).
  std::string autocomplete;
  std::string inputMode;
  int maxLength = -1;
};

// A change a fill made, in the order made. Press is the formless group's
// submit: the user's press of the page's own button, which a browser
// carries out as a click on it.
struct PageChange {
  enum class Kind { SetValue, SetChecked, Submit, Press };
  Kind kind;
  int form;              // index among the document's forms, or kFormless
  int element = -1;      // index among the form's elements (Press: the button); -1 for Submit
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

  // Building the page: forms in document order, each with its elements;
  // form kFormless takes the elements outside every form, in document order.
  int AddForm();
  void AddElement(int form, ElementState element);

  int FormCount() const;
  // form may be kFormless.
  int ElementCount(int form) const;
  // The element's state now (after the changes made to it).
  const ElementState& Element(int form, int index) const;

  const std::vector<PageChange>& changes() const { return changes_; }
  // Indexes of the forms submitted, in order.
  std::vector<int> SubmittedForms() const;
  // The formless group's buttons pressed, by index in the group, in order.
  std::vector<int> PressedButtons() const;

  // dom::IWebBrowser2
  bool get_Document(dom::IDomObject*& document) override;
  bool get_LocationURL(std::string& address) override;
  bool get_LocationName(std::string& name) override;

 private:
  friend class MemoryForm;
  class Document;

  void Record(PageChange change) { changes_.push_back(std::move(change)); }
  MemoryForm& Group(int form) const;

  std::string address_;
  std::string title_;
  std::vector<std::unique_ptr<MemoryForm>> forms_;
  std::unique_ptr<MemoryForm> formless_;
  std::unique_ptr<Document> document_;
  std::vector<PageChange> changes_;
};

}  // namespace keyward::webforms
