/*
 * Finds captions and messages by id in one table compiled from the subsystems' .inc files.
 * LoadString scans that table and copies the text out, and LoadStringWith fills one placeholder in
 * that copy.
 */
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
#include "core/resources/strings/about.inc"
#include "core/resources/strings/custom_fields.inc"
#include "core/resources/strings/db.inc"
#include "core/resources/strings/editor.inc"
#include "core/resources/strings/logon.inc"
#include "core/resources/strings/options.inc"
#include "core/resources/strings/properties.inc"
#include "core/resources/strings/superpaste.inc"
#include "core/resources/strings/tools.inc"
#include "core/resources/strings/webform_dialogs.inc"
#include "core/resources/strings/webforms.inc"
};

}  // namespace

// Linear search. For an id that appears in more than one row, the first row in include order wins.
std::string LoadString(int id) {
  const auto it = std::find_if(std::begin(kStrings), std::end(kStrings),
                               [id](const StringEntry& e) { return e.id == id; });
  return it == std::end(kStrings) ? std::string() : std::string(it->text);
}

std::string LoadStringWith(int id, const std::string& value) {
  std::string text = LoadString(id);
  const auto at = text.find("%s");
  // Only the first %s is replaced, and the inserted value is not scanned again: "About %s" with
  // "X" gives "About X". Text without %s is returned unchanged.
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace keyward
