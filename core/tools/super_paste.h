#pragma once
// The text form of a super-paste template, which the host program plays
// into another window: literal text, field placeholders "<name>", key tokens
// such as "{TAB}", and at most one delay token "{DELAY=n}" (the typing
// speed) at its very head. Also which of an object's fields the template
// editor offers. No widgets here; the editor is CSuperPasteDlg.
#include <span>
#include <string>
#include <vector>

#include "core/db/sqlite_fwd.h"

namespace keyward {

// What stands before the number in a delay token.
inline constexpr char kDelayTokenHead[] = "{DELAY=";
// The speed is read back from at most five digits, so no larger speed
// survives a round trip.
inline constexpr unsigned kMaxTypingSpeed = 99999;

// "{DELAY=<speed>}".
std::string FormatDelayToken(unsigned speed);

// The typing speed of a template: the leading digits of the five characters
// after a "{DELAY=" that opens the template; 0 when it does not open with
// one (also when a delay token stands further on) or no digit follows.
unsigned ReadTypingSpeed(const std::string& tmpl);

// The template with the speed set (capped at kMaxTypingSpeed): without any
// "{DELAY=" the token goes in front; otherwise every token for the speed read
// back is rewritten for the new one. A token that does not open the template
// reads back as speed 0, so it is only rewritten when it is "{DELAY=0}".
std::string WithTypingSpeed(const std::string& tmpl, unsigned speed);

// The 31 key tokens in the order of the key menu: "{ENTER}" ... "{BREAK}".
std::span<const char* const> SuperPasteKeyTokens();

// "<" + name + ">": the placeholder of a field, by its display name.
std::string FieldPlaceholder(const std::string& fieldName);

// The editor's two field menus.
enum class SuperPasteFieldMenu {
  General,  // built-in fields marked for pop-up menus
  Custom,   // custom fields marked for pop-up menus or for web forms
};

namespace db {

// Decrypted names of the object's fields that the menu offers, by field id:
// fields whose value is set (neither empty nor one line feed, the stored
// empty value) and whose type is not 'date'.
std::vector<std::string> ReadSuperPasteFieldNames(Database& db, int objectId, SuperPasteFieldMenu menu);

}  // namespace db
}  // namespace keyward
