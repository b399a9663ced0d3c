#pragma once
// The items other programs keep through the desktop's secret service: the
// objects of one folder, each a login whose name is the item's label, whose
// password is its secret and whose custom fields (non-secret ones) are its
// lookup attributes. Every change runs in one transaction of its own.
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "core/db/sqlite_fwd.h"

namespace keyward {

using SecretAttributes = std::vector<std::pair<std::string, std::string>>;

struct SecretItem {
  int objectId = 0;
  std::string label;
  SecretAttributes attributes;  // by name
  std::time_t created = 0;      // 0 when the object has no readable date
  std::time_t modified = 0;
};

// The event recorded for a secret handed to another program, switched by
// "Open object"; its information names the program.
inline constexpr char kSecretReadEvent[] = "Secret handed out";

// "object_id<TAB>created<TAB>modified<TAB>label<TAB>name<TAB>value..." lines,
// texts escaped, dates as seconds since 1970.
std::string FormatSecretItemLines(const std::vector<SecretItem>& items);

namespace db {

// The folder of that name right under the root that the user sees; when
// there is none and make is set, made there (for the user alone when
// "folderper" is 1). Its id; 0 when missing and not made; -kRefusedRight
// when it would have to be made without the create right.
int FindSecretFolder(Database& db, int userId, const std::string& userKey, const int* rights,
                     const std::string& name, bool make);

// The folder's objects in id order.
std::vector<SecretItem> ReadSecretItems(Database& db, const std::string& userKey, int userId, int folderId);

// A new item in the folder, or, with replace, the item of exactly these
// attributes written over (its label, secret and date). 1 made, 2 replaced,
// kRefusedRight without the create (or, to replace, the edit) right;
// objectId gets the item.
int StoreSecretItem(Database& db, int userId, const std::string& userKey, const int* rights, int folderId,
                    const std::string& label, const SecretAttributes& attributes, const std::string& secret,
                    bool replace, int* objectId);

// What a caller changes of an item: null parts stay as they are.
struct SecretItemChange {
  const std::string* label = nullptr;
  const SecretAttributes* attributes = nullptr;
  const std::string* secret = nullptr;
};

// 1, or kRefusedRight without the edit right; throws BrowseError for an
// object that is not in the folder.
int ChangeSecretItem(Database& db, int userId, const std::string& userKey, const int* rights, int folderId,
                     int objectId, const SecretItemChange& change);

// The item's secret, recorded in the event log with the program it goes
// to; throws BrowseError for an object that is not in the folder.
std::string ReadSecretItemSecret(Database& db, int userId, const std::string& userKey, int folderId,
                                 int objectId, const std::string& client);

}  // namespace db
}  // namespace keyward
