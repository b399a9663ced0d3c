#pragma once
// The current session: what the last export was handed, read by data
// functions and dialogs that get no argument of their own. Plain process-wide
// state; callers make one export call at a time.
#include <array>
#include <string>

#include "core/frame/constants.h"

namespace keyward {

using RightsRecord = std::array<int, kRightsCount>;
using LogSettingsRecord = std::array<int, kLogSettingsCount>;

struct Session {
  std::string databasePath;
  std::string settingsPath;
  std::string userKey;
  int userId = 0;
  RightsRecord rights{};
  LogSettingsRecord logSettings{};
};

Session& CurrentSession();

// Stores what an export was handed: database, key, user and, when given,
// the rights record (kRightsCount ints).
void StoreCallSession(const std::string& databasePath, const std::string& userKey, int userId,
                      const int* rights);

// Wipes the key, user and rights of the last call (at Lock and close).
void ForgetCallSession();

// The given path, or the session's when it is empty.
const std::string& PathOrCurrent(const std::string& databasePath);

}  // namespace keyward
