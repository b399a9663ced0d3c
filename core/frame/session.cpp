/*
 * Holds the one process-wide Session in a function-local static, which export calls fill and Lock
 * or close clears.
 */
#include "core/frame/session.h"

#include <algorithm>

#include "platform/secure_memory.h"

namespace keyward {

Session& CurrentSession() {
  static Session session;
  return session;
}

void StoreCallSession(const std::string& databasePath, const std::string& userKey, int userId,
                      const int* rights) {
  Session& session = CurrentSession();
  session.databasePath = databasePath;
  session.userKey = userKey;
  session.userId = userId;
  // rights must point at kRightsCount ints. With nullptr the previous rights stay.
  if (rights != nullptr) std::copy(rights, rights + kRightsCount, session.rights.begin());
}

void ForgetCallSession() {
  Session& session = CurrentSession();
  // Only the key, user and rights are reset; databasePath, settingsPath and logSettings stay.
  platform::WipeString(session.userKey);
  session.userKey.clear();
  session.userId = 0;
  session.rights.fill(0);
}

const std::string& PathOrCurrent(const std::string& databasePath) {
  // With an empty argument this is a reference into the session, so the next StoreCallSession
  // changes it.
  return databasePath.empty() ? CurrentSession().databasePath : databasePath;
}

}  // namespace keyward
