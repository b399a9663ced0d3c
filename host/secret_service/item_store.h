#pragma once
// The items of the secret service's folder, read and written through the
// library's exports on the window's session (the window code never runs
// SQL). Secrets cross as std::string, wiped by whoever holds the last copy.
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/library.h"
#include "host/window/database_session.h"

namespace host::secrets {

using Attributes = std::map<std::string, std::string>;

struct ItemRecord {
  int objectId = 0;
  std::string label;
  Attributes attributes;
  std::time_t created = 0;
  std::time_t modified = 0;
};

// What the library answers; Refused: the session's rights do not allow it
// (nothing written); Missing: no such item in the folder.
enum class StoreResult { Done, Replaced, Refused, Missing, Failed };

// The folder the options name ("ssfolder", default "Secret Service"), made
// under the root on first use when make is set. Its id; 0 when missing;
// -3 when making it is refused; -1 on error.
int FindItemFolder(const Library& lib, const DatabaseSession& session, bool make);

// The folder's items; nothing on error.
std::vector<ItemRecord> ListItems(const Library& lib, const DatabaseSession& session, int folderId);

StoreResult StoreItem(const Library& lib, const DatabaseSession& session, int folderId,
                      const std::string& label, const Attributes& attributes, const std::string& secret,
                      bool replace, int* objectId);

// What to change of an item: unset parts stay.
struct ItemChange {
  std::optional<std::string> label;
  std::optional<Attributes> attributes;
  const std::string* secret = nullptr;
};
StoreResult ChangeItem(const Library& lib, const DatabaseSession& session, int folderId, int objectId,
                       const ItemChange& change);

StoreResult DeleteItem(const Library& lib, const DatabaseSession& session, int objectId);

// The item's secret, recorded in the event log for client; nothing when the
// item is missing or on error.
std::optional<std::string> ReadItemSecret(const Library& lib, const DatabaseSession& session, int folderId,
                                          int objectId, const std::string& client);

}  // namespace host::secrets
