#include "core/resources/strings.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace keyward {
namespace {

struct StringEntry {
  int id;
  const char* text;
};

constexpr StringEntry kStrings[] = {
#include "core/resources/strings/db.inc"
#include "core/resources/strings/logon.inc"
#include "core/resources/strings/webforms.inc"
};

}  // namespace

std::string LoadString(int id) {
  const auto it = std::find_if(std::begin(kStrings), std::end(kStrings),
                               [id](const StringEntry& e) { return e.id == id; });
  return it == std::end(kStrings) ? std::string() : std::string(it->text);
}

}  // namespace keyward
