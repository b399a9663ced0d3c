#include "core/db/object_fields.h"

#include <algorithm>
#include <iterator>

#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/sqlite.h"
#include "core/frame/kwstring.h"

namespace keyward {
namespace {

// Built-in fields of type "string" whose values are secrets all the same:
// Security Code, Card PIN, Password (default), Password Answer, PIN1, PUK1,
// PIN2, PUK2.
constexpr int kSecretStringFields[] = {72, 73, 90, 92, 104, 105, 106, 107};

}  // namespace

bool IsSecretField(int fieldId, const std::string& type) {
  // A later step of a web form marks its field types with "#" and the step.
  const std::string_view kind = std::string_view(type).substr(0, type.find('#'));
  if (kind == kFieldTypePassword || kind == kFieldTypeOneTimeCode) return true;
  return std::find(std::begin(kSecretStringFields), std::end(kSecretStringFields), fieldId) !=
         std::end(kSecretStringFields);
}

namespace db {

std::vector<ObjectField> ReadObjectFields(Database& db, int objectId, const std::string& userKey) {
  const ValueKeys keys(userKey);
  std::vector<ObjectField> fields;
  for (Query q = db.ExecQuery(
           "SELECT field.field_id, field.name, object_data.value, field.is_encrypted, field.type FROM field "
           "INNER JOIN object_data ON object_data.field_id = field.field_id WHERE object_data.object_id = ? "
           "ORDER BY field.field_id;",
           {objectId});
       !q.Eof(); q.NextRow()) {
    fields.push_back({q.GetInt(0), keys.data().Decrypt(q.GetString(1)),
                      keys.Value(q.GetInt(0), q.GetInt(3)).Decrypt(q.GetString(2)), q.GetString(4)});
  }
  return fields;
}

}  // namespace db

std::string FormatObjectFieldLines(const std::vector<ObjectField>& fields, bool reveal) {
  std::string text;
  for (const ObjectField& field : fields) {
    const bool masked = !reveal && IsSecretField(field.fieldId, field.type);
    text +=
        EscapeLineValue(field.name) + "\t" + (masked ? kMaskedValue : EscapeLineValue(field.value)) + "\n";
  }
  return text;
}

}  // namespace keyward
