/*
 * Reads and rewrites the typing-speed delay token at the head of a super-paste template, supplies
 * the fixed list of key tokens and builds field placeholders. It also queries which field names an
 * object offers to the editor's menus. ReadTypingSpeed parses only a token that opens the
 * template, and WithTypingSpeed uses that reading to find which tokens to replace or to put a new
 * one in front. ReadSuperPasteFieldNames runs one of two queries, chosen by menu, and decrypts
 * each name.
 */
#include "core/tools/super_paste.h"

#include <algorithm>
#include <cstring>

#include "core/crypto/encryption.h"
#include "core/db/sqlite.h"

namespace keyward {
namespace {

// The length of "{DELAY=" without its terminating NUL, which is 7.
constexpr size_t kDelayHeadLength = sizeof(kDelayTokenHead) - 1;
// Five digits match kMaxTypingSpeed, 99999.
constexpr size_t kSpeedDigits = 5;

constexpr const char* kKeyTokens[] = {
    "{ENTER}", "{TAB}", "{BACKSPACE}", "{ESC}",  "{CAPSLOCK}", "{NUMLOCK}", "{INS}",   "{DELETE}",
    "{HOME}",  "{END}", "{PGUP}",      "{PGDN}", "{UP}",       "{DOWN}",    "{RIGHT}", "{LEFT}",
    "{F1}",    "{F2}",  "{F3}",        "{F4}",   "{F5}",       "{F6}",      "{F7}",    "{F8}",
    "{F9}",    "{F10}", "{F11}",       "{F12}",  "{PRTSC}",    "{SCROLL}",  "{BREAK}",
};
static_assert(std::size(kKeyTokens) == 31);

// The '\n' inside the quotes is one line feed: the stored form of an empty
// encrypted value.
constexpr char kGeneralFieldsSql[] =
    "SELECT name FROM FIELD, OBJECT_DATA WHERE FIELD.field_id = OBJECT_DATA.field_id   AND   "
    "FIELD.is_custom = 0  AND  length(OBJECT_DATA.value)>0  AND  OBJECT_DATA.value <> '\n' AND "
    "is_popupmenu = 1 AND  FIELD.type<>'date' AND OBJECT_DATA.object_id=? ORDER BY OBJECT_DATA.field_id;";
constexpr char kCustomFieldsSql[] =
    "SELECT name FROM FIELD, OBJECT_DATA WHERE FIELD.field_id = OBJECT_DATA.field_id  AND  "
    "length(OBJECT_DATA.value)>0  AND  OBJECT_DATA.value <> '\n' AND (is_popupmenu = 1 OR is_web = 1) "
    "AND   FIELD.is_custom = 1 AND FIELD.type<>'date' AND OBJECT_DATA.object_id=? ORDER BY "
    "OBJECT_DATA.field_id;";

}  // namespace

std::string FormatDelayToken(unsigned speed) { return kDelayTokenHead + std::to_string(speed) + "}"; }

unsigned ReadTypingSpeed(const std::string& tmpl) {
  // compare is nonzero for a template shorter than the head, so "{DEL" reads as 0.
  if (tmpl.compare(0, kDelayHeadLength, kDelayTokenHead) != 0) return 0;
  unsigned speed = 0;
  // Reading stops at the first non-digit or after five digits: "{DELAY=12}" reads 12, "{DELAY=}"
  // reads 0, "{DELAY=1234567}" reads 12345.
  for (size_t i = kDelayHeadLength; i < tmpl.size() && i < kDelayHeadLength + kSpeedDigits; ++i) {
    if (tmpl[i] < '0' || tmpl[i] > '9') break;
    speed = speed * 10 + static_cast<unsigned>(tmpl[i] - '0');
  }
  return speed;
}

std::string WithTypingSpeed(const std::string& tmpl, unsigned speed) {
  // A speed above the cap becomes 99999, so the token can be read back.
  const std::string token = FormatDelayToken(std::min(speed, kMaxTypingSpeed));
  if (tmpl.find(kDelayTokenHead) == std::string::npos) return token + tmpl;
  // old is rebuilt from the parsed number, so only tokens spelled exactly like it match:
  // "{DELAY=007}" reads 7, formats as "{DELAY=7}", matches nothing, and the template comes back
  // unchanged.
  const std::string old = FormatDelayToken(ReadTypingSpeed(tmpl));
  std::string result;
  size_t from = 0;
  // Each stretch before a match is copied, then the new token; from jumps past the old token, so
  // matches never overlap. For example, "{DELAY=5}a{DELAY=5}" at speed 20 becomes
  // "{DELAY=20}a{DELAY=20}".
  for (size_t at; (at = tmpl.find(old, from)) != std::string::npos; from = at + old.size()) {
    result.append(tmpl, from, at - from).append(token);
  }
  return result.append(tmpl, from, std::string::npos);
}

std::span<const char* const> SuperPasteKeyTokens() { return kKeyTokens; }

std::string FieldPlaceholder(const std::string& fieldName) { return "<" + fieldName + ">"; }

namespace db {

std::vector<std::string> ReadSuperPasteFieldNames(Database& db, int objectId, SuperPasteFieldMenu menu) {
  const CEncryption names = DataKeyEncryption();
  std::vector<std::string> result;
  Query q =
      db.ExecQuery(menu == SuperPasteFieldMenu::General ? kGeneralFieldsSql : kCustomFieldsSql, {objectId});
  // Names are stored encrypted; one data-key encryption object decrypts every row of the query.
  for (; !q.Eof(); q.NextRow()) result.push_back(names.Decrypt(q.GetString(0)));
  return result;
}

}  // namespace db
}  // namespace keyward
