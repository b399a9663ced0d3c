#pragma once
// Web forms of several steps. A login that asks for the user name on one
// page and for the password on the next keeps each page's fields as a step
// of one web form object. The fields of step 1 are stored as they always
// were; the field types of a later step carry its number ("password#2"),
// which no element type contains, so a web form of one step reads and fills
// exactly as before, and a program that knows nothing of steps fills its
// first step.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/webforms/dom.h"

namespace keyward::webforms {

inline constexpr int kMostSteps = 16;

// The stored type of an element's field in a step.
std::string StepFieldType(std::string_view elementType, int step);
// The step of a stored field type (1 without a number) and the element type
// it holds.
int StepOfFieldType(std::string_view storedType);
std::string_view ElementTypeOf(std::string_view storedType);

// What an input is to a login: a password, a text a user name goes in, or
// something else (check boxes, selects, files, ...).
enum class InputRole { Password, Text, Other };
InputRole RoleOfType(std::string_view elementType);

// An element a fill may write (an input other than a button or hidden one,
// or a select): its name and type as the page reports them, and whether the
// user sees it. False for every other element.
bool ReadFillable(dom::IDomObject& element, std::string& name, std::string& type, bool& visible);

// A fillable element the user can see, named as a capture stores it.
struct PageInput {
  std::string name;  // after the naming rule
  std::string type;
  bool oneTimeCode = false;   // autocomplete="one-time-code"
  bool shortNumeric = false;  // a text asking for digits, or at most 10 characters long
};

// The visible fillable elements of the page, in walk order (the order a
// fill meets them in).
std::vector<PageInput> ReadVisibleInputs(dom::IWebBrowser2* browser);

// The fields a web form stores, by step: element type and stored name (as
// the caller compares names: encrypted or plain, the same for the page).
class StepIndex {
 public:
  void Add(std::string_view storedType, std::string_view name);
  void SetHasCode(bool hasCode) { hasCode_ = hasCode; }

  bool Has(int step, std::string_view elementType, std::string_view name) const;
  // The step's one field of that role, if it has exactly one; else null.
  const std::pair<std::string, std::string>* LoneField(int step, InputRole role) const;
  // The highest step stored (0 for none), and the step a one-time code takes
  // after it (0 when the web form keeps no code secret).
  int LastStep() const;
  int CodeStep() const { return hasCode_ ? LastStep() + 1 : 0; }
  bool HasRole(int step, InputRole role) const;

 private:
  // step -> (element type, name) in stored order
  std::map<int, std::vector<std::pair<std::string, std::string>>> steps_;
  bool hasCode_ = false;
};

// Which step a fill gives a page.
struct StepChoice {
  int step = 0;         // 0: none
  bool byType = false;  // the page's lone input takes the step's field of its role
  bool code = false;    // the page's one-time code input takes the current code
  int inputIndex = -1;  // byType and code: that input, by its index among the page inputs
};

// Bit of a step in a set of steps done.
inline unsigned StepBit(int step) { return step >= 1 && step < 32 ? 1u << step : 0u; }

// The step whose fields are on the page, among those not done: the one with
// the most inputs found by name and type (the lower on a tie); else, for a
// web form of several steps, the step with a lone field of the role of the
// page's lone user name or password input; the code step when the page has
// an input marked for one-time codes (before the lone input's step), or,
// once a password step is done, a lone short numeric input. names holds the
// stored form of each page input's name.
StepChoice ChooseStep(const std::vector<PageInput>& page, const std::vector<std::string>& names,
                      const StepIndex& steps, unsigned doneSteps);

}  // namespace keyward::webforms
