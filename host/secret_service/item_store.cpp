/*
 * Wraps the library's secret-item exports. Each function looks up one export by name and passes it
 * the window session's path, user key and user id, plus the rights for calls that write or look up
 * the folder. The export's integer code becomes a StoreResult or an empty result. The folder is
 * found by the name the options give. Items come back as text records that ListItems splits into
 * ItemRecords.
 */
#include "host/secret_service/item_store.h"

#include <cstdlib>

#include "host/password_input.h"
#include "host/window/settings.h"
#include "host/window/view_support.h"

namespace host::secrets {
namespace {

inline constexpr char kFolderKey[] = "ssfolder";
inline constexpr char kDefaultFolder[] = "Secret Service";
constexpr int kNoSuchItem = 2;

// Reads the folder name from the options on every call; an unset or empty value falls back to
// kDefaultFolder.
std::string FolderName(const Library& lib) {
  const std::string name = ReadSetting(lib, kOptionsSection, kFolderKey, "");
  return name.empty() ? kDefaultFolder : name;
}

// Maps an export's code: 1 is success, kNoSuchItem is Missing and kRefusedRight is Refused. Any
// other code, negative ones included, counts as Failed.
StoreResult ResultOf(int code) {
  switch (code) {
    case 1:
      return StoreResult::Done;
    case kNoSuchItem:
      return StoreResult::Missing;
    case kRefusedRight:
      return StoreResult::Refused;
    default:
      return StoreResult::Failed;
  }
}

// The attributes as the C arrays the exports take; valid while the map is.
struct AttributeArrays {
  std::vector<const char*> names;
  std::vector<const char*> values;
  // The pointers point into the map's own strings, taken in the map's key order, so names[i] and
  // values[i] stay paired and Count() equals the map's size.
  explicit AttributeArrays(const Attributes& attributes) {
    for (const auto& [name, value] : attributes) {
      names.push_back(name.c_str());
      values.push_back(value.c_str());
    }
  }
  int Count() const { return static_cast<int>(names.size()); }
};

}  // namespace

int FindItemFolder(const Library& lib, const DatabaseSession& session, bool make) {
  // make reaches the export as 1 or 0.
  return lib.Find<KwFindSecretFolderFn>("KwFindSecretFolder")(session.path.c_str(), session.userKey.c_str(),
                                                              session.userId, session.rights,
                                                              FolderName(lib).c_str(), make ? 1 : 0);
}

std::vector<ItemRecord> ListItems(const Library& lib, const DatabaseSession& session, int folderId) {
  OutString lines(lib);
  std::vector<ItemRecord> items;
  // Any code other than 1 yields an empty list, the same as a folder with no items.
  if (lib.Find<KwListSecretItemsFn>("KwListSecretItems")(session.path.c_str(), session.userKey.c_str(),
                                                         session.userId, folderId, lines.get()) != 1)
    return items;
  // Each record is id, created, modified, label, then name/value pairs. For example,
  // {"7","100","200","Mail","user","bob"} gives object 7 with attributes {user: bob}. Records
  // under four fields are skipped, a trailing name without a value is dropped, and a repeated name
  // keeps its last value.
  for (const auto& record : SplitRecords(lines.str())) {
    if (record.size() < 4) continue;
    ItemRecord item;
    item.objectId = FieldInt(record, 0);
    // strtoll yields 0 for a field that does not start with a number.
    item.created = static_cast<std::time_t>(std::strtoll(record[1].c_str(), nullptr, 10));
    item.modified = static_cast<std::time_t>(std::strtoll(record[2].c_str(), nullptr, 10));
    item.label = record[3];
    for (size_t i = 4; i + 1 < record.size(); i += 2) item.attributes[record[i]] = record[i + 1];
    items.push_back(std::move(item));
  }
  return items;
}

StoreResult StoreItem(const Library& lib, const DatabaseSession& session, int folderId,
                      const std::string& label, const Attributes& attributes, const std::string& secret,
                      bool replace, int* objectId) {
  const AttributeArrays arrays(attributes);
  const int code = lib.Find<KwStoreSecretItemFn>("KwStoreSecretItem")(
      session.path.c_str(), session.userKey.c_str(), session.userId, session.rights, folderId, label.c_str(),
      arrays.Count(), arrays.names.data(), arrays.values.data(), secret.c_str(), replace ? 1 : 0, objectId);
  // For a store, a code of 2 means an existing item was replaced, so it is checked before
  // ResultOf, which would read 2 as Missing.
  return code == 2 ? StoreResult::Replaced : ResultOf(code);
}

StoreResult ChangeItem(const Library& lib, const DatabaseSession& session, int folderId, int objectId,
                       const ItemChange& change) {
  const AttributeArrays arrays(change.attributes.value_or(Attributes()));
  // A null label or secret, and an attribute count of -1, mark the parts left unset; an empty
  // attribute map goes as a count of 0, which differs from unset.
  return ResultOf(lib.Find<KwChangeSecretItemFn>("KwChangeSecretItem")(
      session.path.c_str(), session.userKey.c_str(), session.userId, session.rights, folderId, objectId,
      change.label ? change.label->c_str() : nullptr, change.attributes ? arrays.Count() : -1,
      arrays.names.data(), arrays.values.data(), change.secret ? change.secret->c_str() : nullptr));
}

StoreResult DeleteItem(const Library& lib, const DatabaseSession& session, int objectId) {
  // The single id is passed by address as a one-element array, and unlike the other calls no
  // folder id is given.
  return ResultOf(lib.Find<KwDeleteObjectsFn>("KwDeleteObjects")(
      session.path.c_str(), session.userKey.c_str(), session.userId, session.rights, &objectId, 1));
}

std::optional<std::string> ReadItemSecret(const Library& lib, const DatabaseSession& session, int folderId,
                                          int objectId, const std::string& client) {
  OutString secret(lib);
  // The client name goes to the export with the read; any code other than 1 gives nothing.
  if (lib.Find<KwReadSecretItemSecretFn>("KwReadSecretItemSecret")(
          session.path.c_str(), session.userKey.c_str(), session.userId, folderId, objectId, client.c_str(),
          secret.get()) != 1)
    return std::nullopt;
  return secret.str();
}

}  // namespace host::secrets
