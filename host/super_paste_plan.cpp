#include "host/super_paste_plan.h"

#include <algorithm>

namespace host {
namespace {

constexpr std::string_view kDelayPrefix = "{DELAY=";
// The template editor reads at most five digits.
constexpr int kMaxDelayMs = 99999;

// The delay token at the head of the template: its length and value.
std::pair<size_t, int> ReadDelay(std::string_view text) {
  if (!text.starts_with(kDelayPrefix)) return {0, 0};
  size_t end = kDelayPrefix.size();
  int value = 0;
  while (end < text.size() && text[end] >= '0' && text[end] <= '9') {
    value = std::min(value * 10 + (text[end] - '0'), kMaxDelayMs);
    ++end;
  }
  if (end == kDelayPrefix.size() || end >= text.size() || text[end] != '}') return {0, 0};
  return {end + 1, value};
}

const std::string* FindField(const FieldValues& fields, std::string_view name) {
  for (const auto& [fieldName, value] : fields) {
    if (fieldName == name) return &value;
  }
  return nullptr;
}

void AddText(PastePlan& plan, std::string_view text) {
  if (text.empty()) return;
  if (plan.steps.empty() || plan.steps.back().kind != PasteStep::Kind::Text) plan.steps.push_back({});
  plan.steps.back().text += text;
}

}  // namespace

const std::array<std::string_view, platform::kTypedKeyCount> kPasteKeyTokens = {
    "{ENTER}", "{TAB}", "{BACKSPACE}", "{ESC}",  "{CAPSLOCK}", "{NUMLOCK}", "{INS}",   "{DELETE}",
    "{HOME}",  "{END}", "{PGUP}",      "{PGDN}", "{UP}",       "{DOWN}",    "{RIGHT}", "{LEFT}",
    "{F1}",    "{F2}",  "{F3}",        "{F4}",   "{F5}",       "{F6}",      "{F7}",    "{F8}",
    "{F9}",    "{F10}", "{F11}",       "{F12}",  "{PRTSC}",    "{SCROLL}",  "{BREAK}",
};

PastePlan PlanSuperPaste(std::string_view pasteTemplate, const FieldValues& fields) {
  PastePlan plan;
  const auto [delayLength, delay] = ReadDelay(pasteTemplate);
  plan.delayMs = delay;
  std::string_view rest = pasteTemplate.substr(delayLength);
  while (!rest.empty()) {
    if (rest.front() == '<') {
      const size_t close = rest.find('>');
      const std::string* value =
          close == std::string_view::npos ? nullptr : FindField(fields, rest.substr(1, close - 1));
      if (value != nullptr) {
        AddText(plan, *value);
        rest.remove_prefix(close + 1);
        continue;
      }
    } else if (rest.front() == '{') {
      // "{F1}" is no prefix of "{F10}": each token ends with its brace.
      const auto token = std::find_if(kPasteKeyTokens.begin(), kPasteKeyTokens.end(),
                                      [rest](std::string_view t) { return rest.starts_with(t); });
      if (token != kPasteKeyTokens.end()) {
        plan.steps.push_back(
            {PasteStep::Kind::Key, "", static_cast<platform::TypedKey>(token - kPasteKeyTokens.begin())});
        rest.remove_prefix(token->size());
        continue;
      }
    }
    // Text up to the next character that may open a placeholder or token;
    // an opener that opened nothing is text itself.
    const size_t next = rest.find_first_of("<{", 1);
    AddText(plan, rest.substr(0, next));
    rest.remove_prefix(next == std::string_view::npos ? rest.size() : next);
  }
  return plan;
}

}  // namespace host
