/*
 * Decides which stored step of a multi-step web form matches the inputs currently on a page.
 * ReadVisibleInputs walks the page's forms and records each visible fillable element, with its
 * stored name and hints about one-time codes. StepIndex groups a web form's stored fields by the
 * step number encoded in their type. ChooseStep tries matches in a fixed order: by name and type,
 * then an input explicitly marked for a one-time code, then a lone user name or password input
 * (only when there are several steps), and last a lone short numeric input after a password step.
 * doneSteps excludes the steps already filled, using one bit per step from StepBit.
 */
#include "core/webforms/webform_steps.h"

#include <algorithm>
#include <charconv>

#include "core/webforms/form_walk.h"

namespace keyward::webforms {
namespace {

constexpr char kStepMark = '#';
// An input whose maxlength is between 1 and this many characters counts as short.
constexpr int kLongestCode = 10;

class VisibleInputsVisitor : public FormVisitor {
 public:
  explicit VisibleInputsVisitor(std::vector<PageInput>& inputs) : inputs_(inputs) {}

  void Element(dom::IHTMLFormElement&, dom::IDomObject& element) override {
    std::string name, type;
    bool visible = false;
    if (!ReadFillable(element, name, type, visible)) return;
    // Every fillable element counts in the naming rule, as in a fill.
    std::string stored = names_.Apply(name, type);
    if (!visible) return;
    PageInput input{std::move(stored), type};
    if (dom::IHTMLInputElement* box = element.AsInputElement()) {
      std::string hint, mode;
      // length stays -1 if maxLength cannot be read, and -1 never counts as short.
      int length = -1;
      box->get_autocomplete(hint);
      box->get_inputMode(mode);
      box->get_maxLength(length);
      input.oneTimeCode = hint.find("one-time-code") != std::string::npos;
      const bool digits = mode == "numeric" || type == "number" || type == "tel";
      // Only inputs with the text role qualify. A password box with maxlength 6 does not, while a
      // text box with maxlength 6 or inputmode numeric does.
      input.shortNumeric =
          RoleOfType(type) == InputRole::Text && (digits || (length > 0 && length <= kLongestCode));
    }
    inputs_.push_back(std::move(input));
  }

 private:
  std::vector<PageInput>& inputs_;
  NameList names_;
};

// The index of the page's one input of the user name or password role;
// -1 when there are none or several.
int LoneInput(const std::vector<PageInput>& page) {
  int found = -1;
  for (size_t i = 0; i < page.size(); ++i) {
    // Inputs with role Other, such as check boxes and selects, are ignored. So a page with one
    // text box and one check box still has a lone input.
    if (RoleOfType(page[i].type) == InputRole::Other) continue;
    if (found != -1) return -1;
    found = static_cast<int>(i);
  }
  return found;
}

bool Done(unsigned doneSteps, int step) { return (doneSteps & StepBit(step)) != 0; }

StepChoice ChooseByName(const std::vector<PageInput>& page, const std::vector<std::string>& names,
                        const StepIndex& steps, unsigned doneSteps) {
  StepChoice best;
  int bestScore = 0;
  // Steps are tried in ascending order, and only a strictly higher score replaces the best. A tie
  // therefore keeps the lower step, and when every score is 0 the result stays at step 0.
  for (int step = 1; step <= steps.LastStep(); ++step) {
    if (Done(doneSteps, step)) continue;
    int score = 0;
    // Names are matched by position: names[i] is the stored name of page[i]. For example, if step
    // 2 stores (password, pw) and the page has one password input stored as pw, step 2 scores 1
    // and step 1 scores 0, so step 2 wins.
    for (size_t i = 0; i < page.size() && i < names.size(); ++i) {
      if (steps.Has(step, page[i].type, names[i])) ++score;
    }
    if (score > bestScore) {
      bestScore = score;
      best.step = step;
    }
  }
  return best;
}

StepChoice ChooseByType(const std::vector<PageInput>& page, const StepIndex& steps, unsigned doneSteps) {
  StepChoice choice;
  const int lone = LoneInput(page);
  if (lone == -1) return choice;
  const InputRole role = RoleOfType(page[static_cast<size_t>(lone)].type);
  for (int step = 1; step <= steps.LastStep(); ++step) {
    // The first unfinished step with exactly one field of the input's role is taken. A password
    // input may take a step that also holds a user name field.
    if (Done(doneSteps, step) || steps.LoneField(step, role) == nullptr) continue;
    // A user name goes to a step that asks for no password with it.
    if (role == InputRole::Text && steps.HasRole(step, InputRole::Password)) continue;
    choice.step = step;
    choice.byType = true;
    choice.inputIndex = lone;
    return choice;
  }
  return choice;
}

// The code step for the page's one-time code input: one the page marks as
// such, or (explicitOnly false, once a password step is done) its lone
// short numeric input.
StepChoice ChooseCode(const std::vector<PageInput>& page, const StepIndex& steps, unsigned doneSteps,
                      bool explicitOnly) {
  StepChoice choice;
  const int codeStep = steps.CodeStep();
  // A code step exists only after SetHasCode(true). It is LastStep() + 1, and it is skipped once
  // done.
  if (codeStep == 0 || Done(doneSteps, codeStep)) return choice;
  int input = -1;
  for (size_t i = 0; i < page.size() && input == -1; ++i) {
    if (page[i].oneTimeCode) input = static_cast<int>(i);
  }
  if (input == -1 && !explicitOnly) {
    bool passwordDone = false;
    // passwordDone becomes true as soon as any finished step stores a password field.
    for (int step = 1; step <= steps.LastStep(); ++step)
      passwordDone = passwordDone || (Done(doneSteps, step) && steps.HasRole(step, InputRole::Password));
    const int lone = LoneInput(page);
    if (passwordDone && lone != -1 && page[static_cast<size_t>(lone)].shortNumeric) input = lone;
  }
  if (input == -1) return choice;
  choice.step = codeStep;
  choice.code = true;
  choice.inputIndex = input;
  return choice;
}

}  // namespace

std::string StepFieldType(std::string_view elementType, int step) {
  std::string stored(elementType);
  if (step > 1) {
    stored += kStepMark;
    stored += std::to_string(step);
  }
  return stored;
}

int StepOfFieldType(std::string_view storedType) {
  // rfind finds the last mark, so only the digits after the final # can form the step number.
  const size_t mark = storedType.rfind(kStepMark);
  if (mark == std::string_view::npos) return 1;
  int step = 0;
  const char* first = storedType.data() + mark + 1;
  const char* last = storedType.data() + storedType.size();
  const auto [end, error] = std::from_chars(first, last, step);
  // Anything else falls back to step 1. "password#2" gives 2, while "password#1", "password#x",
  // "password#2a" and "password#17" (above kMostSteps) all give 1.
  return error == std::errc() && end == last && step > 1 && step <= kMostSteps ? step : 1;
}

std::string_view ElementTypeOf(std::string_view storedType) {
  // Step 1 means there is no valid number, so the whole stored text, mark included, is taken as
  // the element type.
  if (StepOfFieldType(storedType) == 1) return storedType;
  return storedType.substr(0, storedType.rfind(kStepMark));
}

InputRole RoleOfType(std::string_view type) {
  if (type == "password") return InputRole::Password;
  static constexpr std::string_view kText[] = {"text", "email", "tel", "number", "search", "url"};
  return std::find(std::begin(kText), std::end(kText), type) != std::end(kText) ? InputRole::Text
                                                                                : InputRole::Other;
}

bool ReadFillable(dom::IDomObject& element, std::string& name, std::string& type, bool& visible) {
  if (dom::IHTMLInputElement* input = element.AsInputElement()) {
    // Types for which IsSkippedType is true are dropped. If visibility cannot be read, the element
    // counts as hidden.
    if (!input->get_name(name) || !input->get_type(type) || IsSkippedType(type)) return false;
    if (!input->get_visible(visible)) visible = false;
    return true;
  }
  // Selects are not filtered by type.
  if (dom::IHTMLSelectElement* select = element.AsSelectElement()) {
    if (!select->get_name(name) || !select->get_type(type)) return false;
    if (!select->get_visible(visible)) visible = false;
    return true;
  }
  return false;
}

std::vector<PageInput> ReadVisibleInputs(dom::IWebBrowser2* browser) {
  std::vector<PageInput> inputs;
  VisibleInputsVisitor visitor(inputs);
  WalkForms(browser, visitor);
  return inputs;
}

void StepIndex::Add(std::string_view storedType, std::string_view name) {
  // The step comes from the mark, and the element type is stored without it. So "password#2" is
  // filed under step 2 as (password, name).
  steps_[StepOfFieldType(storedType)].emplace_back(std::string(ElementTypeOf(storedType)), std::string(name));
}

bool StepIndex::Has(int step, std::string_view elementType, std::string_view name) const {
  const auto it = steps_.find(step);
  if (it == steps_.end()) return false;
  return std::any_of(it->second.begin(), it->second.end(),
                     [&](const auto& field) { return field.first == elementType && field.second == name; });
}

// The returned pointer points into steps_, so a later Add to the same step can invalidate it.
const std::pair<std::string, std::string>* StepIndex::LoneField(int step, InputRole role) const {
  const auto it = steps_.find(step);
  if (it == steps_.end()) return nullptr;
  const std::pair<std::string, std::string>* found = nullptr;
  for (const auto& field : it->second) {
    if (RoleOfType(field.first) != role) continue;
    if (found != nullptr) return nullptr;
    found = &field;
  }
  return found;
}

bool StepIndex::HasRole(int step, InputRole role) const {
  const auto it = steps_.find(step);
  return it != steps_.end() && std::any_of(it->second.begin(), it->second.end(), [&](const auto& field) {
           return RoleOfType(field.first) == role;
         });
}

// std::map keeps its keys in ascending order, so the last key is the highest step even when lower
// steps are missing.
int StepIndex::LastStep() const { return steps_.empty() ? 0 : steps_.rbegin()->first; }

StepChoice ChooseStep(const std::vector<PageInput>& page, const std::vector<std::string>& names,
                      const StepIndex& steps, unsigned doneSteps) {
  // An explicitly marked code input is tried before the by-type match, so a lone marked code box
  // is never taken as a user name.
  if (StepChoice byName = ChooseByName(page, names, steps, doneSteps); byName.step != 0) return byName;
  if (StepChoice code = ChooseCode(page, steps, doneSteps, true); code.step != 0) return code;
  // A web form with a single step is never chosen by type alone; it needs a match by name.
  if (steps.LastStep() > 1) {
    if (StepChoice byType = ChooseByType(page, steps, doneSteps); byType.step != 0) return byType;
  }
  return ChooseCode(page, steps, doneSteps, false);
}

}  // namespace keyward::webforms
