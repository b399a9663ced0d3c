#pragma once
// An object's super-paste template read as what to type: the pause between
// keys, then text and named keys in order. The template mixes a leading
// "{DELAY=n}" (milliseconds between keys), "<field name>" placeholders for
// the object's field values, the key tokens ("{ENTER}", "{TAB}" ...) and
// text typed as it stands; a placeholder naming no field of the object and
// a brace that opens no key token are text too.
#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/typed_key.h"

namespace host {

// The key tokens, in the order of platform::TypedKey.
extern const std::array<std::string_view, platform::kTypedKeyCount> kPasteKeyTokens;

struct PasteStep {
  enum class Kind { Text, Key };
  Kind kind = Kind::Text;
  std::string text;  // Text: the bytes as stored (UTF-8, or Windows-1251 from old files)
  platform::TypedKey key = platform::TypedKey::Enter;  // Key
  bool operator==(const PasteStep&) const = default;
};

struct PastePlan {
  int delayMs = 0;
  std::vector<PasteStep> steps;  // no empty text; texts next to each other joined
};

// An object's fields as name and value, in field order; where two fields
// share a name the first one counts.
using FieldValues = std::vector<std::pair<std::string, std::string>>;

PastePlan PlanSuperPaste(std::string_view pasteTemplate, const FieldValues& fields);

}  // namespace host
