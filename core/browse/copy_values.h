#pragma once
// The value the desktop window copies for an object: its user name,
// password or address, found by field id and, where the object has none,
// by the type of its fields (a web form's captured inputs among them).
#include <string>

#include "core/db/sqlite_fwd.h"

namespace keyward {

enum CopyKind : int {
  kCopyUserName = 1,  // field 9, else a contact's 89, else a web form's first "text" or "email" input
  kCopyPassword = 2,  // field 10, else a contact's 90, else the first field of type "password"
  kCopyAddress = 3,   // field 11, else 100, else the first field of type "url"
};

namespace db {

// The first non-empty value of the kind, "" when the object has none.
// Throws BrowseError for a missing object or an unknown kind.
std::string ReadCopyValue(Database& db, const std::string& userKey, int objectId, int kind);

}  // namespace db
}  // namespace keyward
