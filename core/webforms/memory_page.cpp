/*
 * An in-memory page behind the browser, document and form interfaces. MemoryPage owns numbered
 * forms plus a formless group that is created lazily. Each MemoryForm keeps its element states
 * alongside interface objects (input, select or other) made per index. The objects reach their
 * state through the form by index, so the state vector is the one source of truth. Each accepted
 * put and each submit appends a PageChange to the page's log; SubmittedForms and PressedButtons
 * read that log, and ButtonToPress scans it to choose the formless group's button.
 */
#include "core/webforms/memory_page.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace keyward::webforms {

std::string SanitizeInputValue(const std::string& type, std::string value) {
  const bool oneLine = type == "text" || type == "search" || type == "tel" || type == "password";
  const bool address = type == "url" || type == "email";
  if (!oneLine && !address) return value;
  std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
  if (address) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\f'; };
    while (!value.empty() && blank(value.back())) value.pop_back();
    value.erase(value.begin(), std::find_if_not(value.begin(), value.end(), blank));
  }
  return value;
}

// An element the walk skips: neither an input nor a select.
class MemoryOther : public dom::IDomObject {};

class MemoryForm : public dom::IHTMLFormElement {
 public:
  MemoryForm(MemoryPage& page, int index) : page_(page), index_(index) {}

  void Add(ElementState state);
  // There is no bounds check here; Element checks the index before calling it.
  ElementState& State(int element) { return states_[static_cast<size_t>(element)]; }
  int Count() const { return static_cast<int>(states_.size()); }
  int index() const { return index_; }
  // The form's radio buttons of that name: indexed once, so that checking
  // one costs no walk over the form.
  const std::vector<int>& RadiosNamed(const std::string& name);
  void Record(PageChange change) { page_.Record(std::move(change)); }
  // The formless group's button a user would press after the fill: the
  // first submit button after the last password field filled, else after
  // the last field filled; -1 for none.
  int ButtonToPress() const;

  bool get_length(int& length) override {
    length = Count();
    return true;
  }
  bool item(int index, dom::IDomObject*& element) override {
    // An index out of range gives null but still reports success.
    element = index >= 0 && index < Count() ? items_[static_cast<size_t>(index)].get() : nullptr;
    return true;
  }
  // A real form records a Submit. The formless group instead records a Press of ButtonToPress, or
  // nothing when there is no such button.
  bool submit() override {
    if (index_ != kFormless) {
      Record({PageChange::Kind::Submit, index_, -1, {}, false});
    } else if (const int button = ButtonToPress(); button >= 0) {
      Record({PageChange::Kind::Press, index_, button, {}, false});
    }
    return true;
  }

 private:
  MemoryPage& page_;
  int index_;
  // Kept apart from the items so that a form's states can be walked cheaply.
  std::vector<ElementState> states_;
  std::vector<std::unique_ptr<dom::IDomObject>> items_;
  std::unordered_map<std::string, std::vector<int>> radios_;
  bool radiosIndexed_ = false;
};

// Common part of inputs and selects: where the element sits, its type and
// its name.
template <typename Interface>
class Placed : public Interface {
 public:
  // A form and index are held rather than a pointer into the states, because Add can grow that
  // vector and move its elements.
  Placed(MemoryForm& form, int element) : form_(form), element_(element) {}

  bool get_type(std::string& type) override {
    type = state().type;
    return true;
  }
  bool get_name(std::string& name) override {
    name = state().name;
    return true;
  }

 protected:
  ElementState& state() { return form_.State(element_); }
  // The form and element are overwritten here, so whatever callers pass in those fields is
  // ignored.
  void Record(PageChange change) {
    change.form = form_.index();
    change.element = element_;
    form_.Record(std::move(change));
  }

  MemoryForm& form_;
  int element_;
};

class MemoryInput : public Placed<dom::IHTMLInputElement> {
 public:
  using Placed::Placed;

  bool get_value(std::string& value) override {
    value = state().value;
    return true;
  }
  // Hidden inputs refuse any value, and a file input takes only the empty string. The sanitized
  // value is both stored and logged.
  bool put_value(const std::string& value) override {
    // A page may not put a file name into a file input.
    if (!state().visible || (state().type == "file" && !value.empty())) return false;
    state().value = SanitizeInputValue(state().type, value);
    Record({PageChange::Kind::SetValue, 0, 0, state().value});
    return true;
  }
  bool get_checked(bool& checked) override {
    checked = state().checked;
    return true;
  }
  // Only radios with the same name in this same form are cleared, and the clearing includes this
  // one before it is set again. Unnamed radios and unchecking touch nothing else.
  bool put_checked(bool checked) override {
    ElementState& own = state();
    if (!own.visible) return false;
    if (checked && own.type == "radio" && !own.name.empty()) {
      // Checking a radio button clears the rest of its group.
      for (int i : form_.RadiosNamed(own.name)) form_.State(i).checked = false;
    }
    own.checked = checked;
    Record({PageChange::Kind::SetChecked, 0, 0, {}, checked});
    return true;
  }
  bool get_form(dom::IHTMLFormElement*& form) override {
    form = &form_;
    return true;
  }
  bool get_visible(bool& visible) override {
    visible = state().visible;
    return true;
  }
  bool get_autocomplete(std::string& hint) override {
    hint = state().autocomplete;
    return true;
  }
  bool get_inputMode(std::string& mode) override {
    mode = state().inputMode;
    return true;
  }
  bool get_maxLength(int& length) override {
    length = state().maxLength;
    return true;
  }
};

class MemorySelect : public Placed<dom::IHTMLSelectElement> {
 public:
  using Placed::Placed;

  // Gives the first selected option's value, or "" when none is selected.
  bool get_value(std::string& value) override {
    value.clear();
    for (const auto& option : state().options) {
      if (option.selected) {
        value = option.value;
        break;
      }
    }
    return true;
  }
  // Only the first option with a matching value is selected and all others are cleared. Example:
  // options a, b, a with "a" selects just the first. When nothing matches, every option ends up
  // unselected, yet the requested value is still logged and true is returned.
  bool put_value(const std::string& value) override {
    if (!state().visible) return false;
    bool found = false;
    for (auto& option : state().options) {
      option.selected = !found && option.value == value;
      found = found || option.selected;
    }
    Record({PageChange::Kind::SetValue, 0, 0, value});
    return true;
  }
  bool get_visible(bool& visible) override {
    visible = state().visible;
    return true;
  }
};

// The index is built on the first call and dropped by Add, so a returned reference is invalid
// after a later Add. An unknown name gives the shared empty vector.
const std::vector<int>& MemoryForm::RadiosNamed(const std::string& name) {
  if (!radiosIndexed_) {
    for (int i = 0; i < Count(); ++i) {
      const ElementState& s = State(i);
      if (s.kind == ElementState::Kind::Input && s.type == "radio") radios_[s.name].push_back(i);
    }
    radiosIndexed_ = true;
  }
  static const std::vector<int> kNone;
  const auto it = radios_.find(name);
  return it == radios_.end() ? kNone : it->second;
}

// Every change of this form except presses counts as a fill, checks included, and the highest
// element index counts rather than the latest change. Example: fills at 2 (password) and 5 (text)
// give the first submit button after 2.
int MemoryForm::ButtonToPress() const {
  int lastFilled = -1, lastPassword = -1;
  for (const auto& change : page_.changes_) {
    if (change.form != index_ || change.kind == PageChange::Kind::Press) continue;
    lastFilled = std::max(lastFilled, change.element);
    if (states_[static_cast<size_t>(change.element)].type == "password")
      lastPassword = std::max(lastPassword, change.element);
  }
  const int after = lastPassword >= 0 ? lastPassword : lastFilled;
  if (after < 0) return -1;
  for (int i = after + 1; i < Count(); ++i) {
    if (states_[static_cast<size_t>(i)].submitButton) return i;
  }
  return -1;
}

// The radio index is dropped because the new element may be a radio. Kind Other gets an inert
// object, Input an input, and any other kind a select.
void MemoryForm::Add(ElementState state) {
  radiosIndexed_ = false;
  radios_.clear();
  const int element = Count();
  const ElementState::Kind kind = state.kind;
  if (kind == ElementState::Kind::Other) {
    items_.push_back(std::make_unique<MemoryOther>());
  } else if (kind == ElementState::Kind::Input) {
    items_.push_back(std::make_unique<MemoryInput>(*this, element));
  } else {
    items_.push_back(std::make_unique<MemorySelect>(*this, element));
  }
  states_.push_back(std::move(state));
}

// The forms collection is implemented privately, so get_forms hands out the document itself.
class MemoryPage::Document : public dom::IHTMLDocument2, private dom::IHTMLElementCollection {
 public:
  explicit Document(MemoryPage& page) : page_(page) {}

  bool get_forms(dom::IHTMLElementCollection*& forms) override {
    forms = this;
    return true;
  }
  bool get_formlessElements(dom::IHTMLFormElement*& group) override {
    // The formless group is reported only when it holds elements, and as null otherwise.
    group = page_.formless_ && page_.formless_->Count() > 0 ? page_.formless_.get() : nullptr;
    return true;
  }

 private:
  bool get_length(int& length) override {
    length = page_.FormCount();
    return true;
  }
  bool item(int index, dom::IDomObject*& element) override {
    element =
        index >= 0 && index < page_.FormCount() ? page_.forms_[static_cast<size_t>(index)].get() : nullptr;
    return true;
  }

  MemoryPage& page_;
};

MemoryPage::MemoryPage(std::string address, std::string title)
    : address_(std::move(address)), title_(std::move(title)), document_(std::make_unique<Document>(*this)) {}

MemoryPage::~MemoryPage() = default;

int MemoryPage::AddForm() {
  forms_.push_back(std::make_unique<MemoryForm>(*this, FormCount()));
  return FormCount() - 1;
}

// A bad form index throws from at(), and asking for a formless group that was never made throws as
// well.
MemoryForm& MemoryPage::Group(int form) const {
  if (form != kFormless) return *forms_.at(static_cast<size_t>(form));
  if (!formless_) throw std::out_of_range("no element outside the forms");
  return *formless_;
}

void MemoryPage::AddElement(int form, ElementState element) {
  // The formless group comes into being with its first element.
  if (form == kFormless && !formless_) formless_ = std::make_unique<MemoryForm>(*this, kFormless);
  Group(form).Add(std::move(element));
}

int MemoryPage::FormCount() const { return static_cast<int>(forms_.size()); }

int MemoryPage::ElementCount(int form) const {
  // A missing formless group counts as zero elements instead of throwing.
  return form == kFormless && !formless_ ? 0 : Group(form).Count();
}

const ElementState& MemoryPage::Element(int form, int index) const {
  MemoryForm& f = Group(form);
  if (index < 0 || index >= f.Count()) throw std::out_of_range("no such element");
  return f.State(index);
}

// Forms are listed in the order they were recorded, and repeats are kept.
std::vector<int> MemoryPage::SubmittedForms() const {
  std::vector<int> forms;
  for (const auto& change : changes_) {
    if (change.kind == PageChange::Kind::Submit) forms.push_back(change.form);
  }
  return forms;
}

std::vector<int> MemoryPage::PressedButtons() const {
  std::vector<int> buttons;
  for (const auto& change : changes_) {
    if (change.kind == PageChange::Kind::Press) buttons.push_back(change.element);
  }
  return buttons;
}

bool MemoryPage::get_Document(dom::IDomObject*& document) {
  document = document_.get();
  return true;
}

bool MemoryPage::get_LocationURL(std::string& address) {
  address = address_;
  return true;
}

bool MemoryPage::get_LocationName(std::string& name) {
  name = title_;
  return true;
}

}  // namespace keyward::webforms
