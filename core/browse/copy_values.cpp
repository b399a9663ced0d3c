/*
 * Picks one value of an object to copy: its user name, password or address. All of the object's
 * stored values are read in storage order, together with their field's type and flags. Each value
 * is decrypted only when a lookup reaches it, using keys built from the user key. Each kind tries
 * fixed field ids first, then falls back to the first non-empty value of a matching field type. An
 * unknown kind or a missing object throws BrowseError.
 */
#include "core/browse/copy_values.h"

#include <vector>

#include "core/browse/browse_rules.h"
#include "core/crypto/encryption.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/object_fields.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"

namespace keyward {
namespace db {
namespace {

// One stored value of the object, still encrypted.
struct StoredField {
  int fieldId;
  std::string type;
  int isWeb;
  int isEncrypted;
  std::string value;
};

bool IsTextInput(const StoredField& field) {
  return field.isWeb == 1 && (field.type == "text" || field.type == "email");
}

}  // namespace

std::string ReadCopyValue(Database& db, const std::string& userKey, int objectId, int kind) {
  // Any kind outside the span kCopyUserName to kCopyAddress is rejected before the database is
  // queried.
  if (kind < kCopyUserName || kind > kCopyAddress)
    throw BrowseError("Unknown kind of value: " + std::to_string(kind) + ".");
  if (db.ScalarInt("SELECT count(*) FROM object WHERE object_id = ?;", {objectId}) == 0)
    throw BrowseError("There is no object " + std::to_string(objectId) + ".");
  // In the order the values were stored: a capture stores a page's inputs
  // in document order.
  std::vector<StoredField> fields;
  for (Query q = db.ExecQuery(
           "SELECT field.field_id, field.type, field.is_web, field.is_encrypted, object_data.value FROM "
           "object_data INNER JOIN field ON field.field_id = object_data.field_id WHERE "
           "object_data.object_id = ? "
           "ORDER BY object_data.rowid;",
           {objectId});
       !q.Eof(); q.NextRow()) {
    fields.push_back({q.GetInt(0), q.GetString(1), q.GetInt(2), q.GetInt(3), q.GetString(4)});
  }
  const ValueKeys keys(userKey);
  const auto valueOf = [&](const StoredField& field) {
    return keys.Value(field.fieldId, field.isEncrypted).Decrypt(field.value);
  };
  // Returns the first stored value with that id even when it decrypts to empty; returns an empty
  // string when the id is absent.
  const auto byId = [&](int fieldId) {
    for (const StoredField& field : fields)
      if (field.fieldId == fieldId) return valueOf(field);
    return std::string();
  };
  // Unlike byId, a matching field whose value decrypts to empty is skipped, and the search moves
  // on to the next match.
  const auto firstWhere = [&](auto&& matches) {
    for (const StoredField& field : fields) {
      if (!matches(field)) continue;
      std::string value = valueOf(field);
      if (!value.empty()) return value;
    }
    return std::string();
  };

  std::string value;
  switch (kind) {
    case kCopyUserName:
      value = byId(kFieldUserName);
      if (value.empty()) value = byId(kFieldContactUserId);
      // The text-input fallback applies only when the template marker field parses to
      // kTemplateWebForm.
      if (value.empty() && ParseLeadingInt(byId(kFieldTemplateMarker)) == kTemplateWebForm)
        value = firstWhere(IsTextInput);
      break;
    case kCopyPassword:
      value = byId(kFieldPassword);
      if (value.empty()) value = byId(kFieldContactPassword);
      if (value.empty())
        value = firstWhere([](const StoredField& field) { return field.type == kFieldTypePassword; });
      break;
    case kCopyAddress:
      value = byId(kFieldUrl);
      if (value.empty()) value = byId(kFieldWebFormUrl);
      if (value.empty())
        value = firstWhere([](const StoredField& field) { return field.type == kFieldTypeUrl; });
      break;
  }
  return value;
}

}  // namespace db
}  // namespace keyward
