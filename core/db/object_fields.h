#pragma once
// Every field value of one object, as a reader sees it: for the host's
// field listing, and the rule that decides which values are secrets shown
// only as a mask (passwords of the built-in fields and the password inputs
// captured from web forms, whose custom fields carry the input type).
#include <string>
#include <vector>

#include "core/db/sqlite_fwd.h"

namespace keyward {

// Field types (field.type) the code tells apart.
inline constexpr char kFieldTypeString[] = "string";
inline constexpr char kFieldTypeUrl[] = "url";
inline constexpr char kFieldTypePassword[] = "password";
// A custom field holding a one-time code secret (an otpauth:// address or
// Base32): a secret like a password.
inline constexpr char kFieldTypeOneTimeCode[] = "totp";

// What a masked value shows instead: always the same length, so that the
// mask tells nothing of the value.
inline constexpr char kMaskedValue[] = "********";

// A field whose value is a secret: type "password", or one of the built-in
// fields that hold a PIN, code or password answer under the type "string".
bool IsSecretField(int fieldId, const std::string& type);

struct ObjectField {
  int fieldId;
  std::string name;   // decrypted with the data key
  std::string value;  // decrypted under the key the field's is_encrypted selects
  std::string type;
};

namespace db {

// Every field of the object, in field id order.
std::vector<ObjectField> ReadObjectFields(Database& db, int objectId, const std::string& userKey);

}  // namespace db

// "name<TAB>value" lines of the object's fields (EscapeLineValue on both),
// secrets as kMaskedValue unless reveal.
std::string FormatObjectFieldLines(const std::vector<ObjectField>& fields, bool reveal);

}  // namespace keyward
