/*
 * Maps secret-service items onto the objects of one folder: reading turns each object into a
 * SecretItem whose label is its subject field, whose attributes are its non-secret custom fields,
 * sorted, and whose dates come from the created and modified fields. StoreSecretItem either finds
 * an item whose sorted attributes equal the sorted wanted ones and hands over to ChangeSecretItem,
 * or inserts a new login object and writes label, secret and attributes in one transaction.
 * Equality of attribute lists holds regardless of the caller's order only because every side is
 * sorted by std::sort on the same pairs. FormatSecretItemLines turns items into tab-separated
 * lines for export.
 */
#include "core/secrets/secret_items.h"

#include <algorithm>

#include "core/browse/browse_rules.h"
#include "core/browse/copy_values.h"
#include "core/browse/folder_tree.h"
#include "core/crypto/encryption.h"
#include "core/db/dates.h"
#include "core/db/event_log.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/object_fields.h"
#include "core/db/objects.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "core/frame/kwstring.h"
#include "core/logon/rights.h"

namespace keyward {

// One line per item, attributes after the label in their stored order; for example item 7 created
// at 100, modified at 200, label a and attribute x=1 gives "7\t100\t200\ta\tx\t1\n". No items give
// an empty string.
std::string FormatSecretItemLines(const std::vector<SecretItem>& items) {
  std::string text;
  for (const SecretItem& item : items) {
    text += std::to_string(item.objectId) + "\t" + std::to_string(static_cast<long long>(item.created)) +
            "\t" + std::to_string(static_cast<long long>(item.modified)) + "\t" + EscapeLineValue(item.label);
    for (const auto& [name, value] : item.attributes)
      text += "\t" + EscapeLineValue(name) + "\t" + EscapeLineValue(value);
    text += "\n";
  }
  return text;
}

namespace db {
namespace {

// An attribute is a custom field that holds no secret.
struct AttributeField {
  int fieldId;
  std::string name;
  std::string value;
};

// Field names are decrypted with the data key and values with the key that ValueKeys picks from
// the field id and its is_encrypted flag.
std::vector<AttributeField> ReadAttributeFields(Database& db, const ValueKeys& keys, int objectId) {
  std::vector<AttributeField> fields;
  for (Query q = db.ExecQuery(
           "SELECT field.field_id, field.name, field.type, field.is_encrypted, object_data.value FROM "
           "object_data INNER JOIN field ON field.field_id = object_data.field_id WHERE "
           "object_data.object_id "
           "= ? AND field.is_custom = 1 ORDER BY field.field_id;",
           {objectId});
       !q.Eof(); q.NextRow()) {
    const int fieldId = q.GetInt(0);
    // A secret-typed custom field never becomes an attribute, and since WriteAttributes deletes
    // only what this function returns, a custom password field survives attribute rewrites.
    if (IsSecretField(fieldId, q.GetString(2))) continue;
    fields.push_back({fieldId, keys.data().Decrypt(q.GetString(1)),
                      keys.Value(fieldId, q.GetInt(3)).Decrypt(q.GetString(4))});
  }
  return fields;
}

SecretAttributes SortedAttributes(const std::vector<AttributeField>& fields) {
  SecretAttributes attributes;
  for (const AttributeField& field : fields) attributes.emplace_back(field.name, field.value);
  // Pairs sort by name, then value, so two fields of one name keep a fixed order and duplicates
  // are kept, not merged.
  std::sort(attributes.begin(), attributes.end());
  return attributes;
}

std::time_t DateOf(Database& db, int objectId, int fieldId, const ValueKeys& keys) {
  std::time_t when = 0;
  // A missing or unparsable date gives 0.
  return ParseStoredDate(ReadFieldValue(db, objectId, fieldId, keys), when) ? when : 0;
}

void RequireItemInFolder(Database& db, int folderId, int objectId) {
  // Matching on both object_id and folder_id means an object of another folder is refused exactly
  // like one that does not exist.
  if (db.ScalarInt("SELECT count(*) FROM object WHERE object_id = ? AND folder_id = ?;",
                   {objectId, folderId}) == 0)
    throw BrowseError("There is no item " + std::to_string(objectId) + ".");
}

bool HasValueRow(Database& db, int objectId, int fieldId) {
  return db.ScalarInt("SELECT count(*) FROM object_data WHERE object_id = ? AND field_id = ?;",
                      {objectId, fieldId}) > 0;
}

// The secret goes where the desktop window copies a password from: the
// login's password field, else a custom password field of its own.
void WriteSecret(Database& db, const ValueKeys& keys, int objectId, const std::string& secret) {
  // Whether the object already has a password value row decides: it is written over, otherwise a
  // new custom field named Password of the password type holds the secret.
  if (HasValueRow(db, objectId, kFieldPassword)) {
    WriteFieldValue(db, secret, objectId, kFieldPassword, keys);
  } else {
    WriteCustomField(db, objectId, secret, "Password", kFieldTypePassword, 0, 0, keys);
  }
}

void WriteAttributes(Database& db, const ValueKeys& keys, int objectId, const SecretAttributes& attributes) {
  // Old attributes are deleted whole before the new ones are written, so attributes are replaced,
  // not merged; an empty list leaves the item with none.
  for (const AttributeField& field : ReadAttributeFields(db, keys, objectId))
    db.Execute("DELETE FROM object_data WHERE object_id = ? AND field_id = ?;", {objectId, field.fieldId});
  for (const auto& [name, value] : attributes)
    WriteCustomField(db, objectId, value, name, kFieldTypeString, 0, 0, keys);
}

}  // namespace

// Only visible folders directly under the root that have a folder_param row for this user are
// searched; the first whose decrypted name equals name byte for byte, in folder_id order, wins.
int FindSecretFolder(Database& db, int userId, const std::string& userKey, const int* rights,
                     const std::string& name, bool make) {
  const ValueKeys keys(userKey);
  for (Query q = db.ExecQuery("SELECT folder.folder_id, folder.name FROM folder INNER JOIN folder_param ON "
                              "folder_param.folder_id "
                              "= folder.folder_id WHERE folder.parent_id = ? AND folder.visible = 1 AND "
                              "folder_param.user_id = ? "
                              "ORDER BY folder.folder_id;",
                              {kRootFolderId, userId});
       !q.Eof(); q.NextRow()) {
    if (keys.Text().Decrypt(q.GetString(1)) == name) return q.GetInt(0);
  }
  if (!make) return 0;
  // The create right is checked only when a folder must be made; the result is negated so it
  // cannot be taken for a folder id, and finding an existing folder needs no right.
  if (!Allows(rights, kRightCreate)) return -kRefusedRight;
  Transaction transaction(db);
  const int folderId = InsertUserFolder(db, userId, userKey, kRootFolderId, name);
  transaction.Commit();
  return folderId;
}

std::vector<SecretItem> ReadSecretItems(Database& db, const std::string& userKey, int userId, int folderId) {
  (void)userId;  // every user who sees the folder sees its objects
  const ValueKeys keys(userKey);
  std::vector<int> ids;
  // The ids are gathered before the per-object reads, so no other query runs while this one is
  // still open.
  for (Query q =
           db.ExecQuery("SELECT object_id FROM object WHERE folder_id = ? ORDER BY object_id;", {folderId});
       !q.Eof(); q.NextRow())
    ids.push_back(q.GetInt(0));
  std::vector<SecretItem> items;
  for (int objectId : ids) {
    SecretItem item;
    item.objectId = objectId;
    item.label = ReadFieldValue(db, objectId, kFieldSubject, keys);
    item.attributes = SortedAttributes(ReadAttributeFields(db, keys, objectId));
    item.created = DateOf(db, objectId, kFieldCreated, keys);
    item.modified = DateOf(db, objectId, kFieldModified, keys);
    items.push_back(std::move(item));
  }
  return items;
}

int StoreSecretItem(Database& db, int userId, const std::string& userKey, const int* rights, int folderId,
                    const std::string& label, const SecretAttributes& attributes, const std::string& secret,
                    bool replace, int* objectId) {
  // The sorted copy is both what is compared against the items' sorted attributes and what a new
  // item gets written.
  SecretAttributes wanted = attributes;
  std::sort(wanted.begin(), wanted.end());
  int existing = 0;
  if (replace) {
    // The target is the first item in id order whose attribute list is equal in count, names and
    // values; without replace a new item is always made, even beside one with the same attributes.
    for (const SecretItem& item : ReadSecretItems(db, userKey, userId, folderId)) {
      if (item.attributes == wanted) {
        existing = item.objectId;
        break;
      }
    }
  }
  if (existing != 0) {
    // Replacing writes label and secret only; the attributes are already equal.
    const SecretItemChange change{&label, nullptr, &secret};
    const int result = ChangeSecretItem(db, userId, userKey, rights, folderId, existing, change);
    // A refusal passes through with objectId untouched; 2 tells the caller an existing item was
    // written over.
    if (result != 1) return result;
    *objectId = existing;
    return 2;
  }
  // The create right is checked only for a new item; a replacement needs the edit right, checked
  // in ChangeSecretItem.
  if (!Allows(rights, kRightCreate)) return kRefusedRight;
  Transaction transaction(db);
  const ValueKeys keys(userKey);
  const int made = InsertObject(db, kTemplateLogin, folderId, userId, keys);
  WriteFieldValue(db, label, made, kFieldSubject, keys);
  WriteSecret(db, keys, made, secret);
  WriteAttributes(db, keys, made, wanted);
  StampModified(db, made, userId, keys);
  // The log event names the label, never the secret.
  WriteLogEvent(db, kLogNewObject, userId, label, made, "", "", -1);
  transaction.Commit();
  *objectId = made;
  return 1;
}

int ChangeSecretItem(Database& db, int userId, const std::string& userKey, const int* rights, int folderId,
                     int objectId, const SecretItemChange& change) {
  // The right is checked before the transaction opens; a BrowseError from the folder check leaves
  // the transaction uncommitted.
  if (!Allows(rights, kRightEdit)) return kRefusedRight;
  Transaction transaction(db);
  RequireItemInFolder(db, folderId, objectId);
  const ValueKeys keys(userKey);
  if (change.label != nullptr) WriteFieldValue(db, *change.label, objectId, kFieldSubject, keys);
  if (change.attributes != nullptr) {
    SecretAttributes sorted = *change.attributes;
    std::sort(sorted.begin(), sorted.end());
    WriteAttributes(db, keys, objectId, sorted);
  }
  if (change.secret != nullptr) WriteSecret(db, keys, objectId, *change.secret);
  // The modified date is stamped even when every part of the change is null.
  StampModified(db, objectId, userId, keys);
  // The record names what changed, never a secret.
  WriteLogEvent(db, kLogEditObject, userId, ReadFieldValue(db, objectId, kFieldSubject, keys), objectId, "",
                "", -1);
  transaction.Commit();
  return 1;
}

std::string ReadSecretItemSecret(Database& db, int userId, const std::string& userKey, int folderId,
                                 int objectId, const std::string& client) {
  // No right is checked here; only folder membership is checked before the secret is read.
  RequireItemInFolder(db, folderId, objectId);
  std::string secret = ReadCopyValue(db, userKey, objectId, kCopyPassword);
  // Written after the read, so every secret returned is recorded with the client name; a read that
  // throws records nothing.
  WriteNamedLogEvent(db, kLogOpenObject, kSecretReadEvent, userId, client, objectId, "", "", -1);
  return secret;
}

}  // namespace db
}  // namespace keyward
