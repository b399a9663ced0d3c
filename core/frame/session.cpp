#include "core/frame/session.h"

namespace keyward {

Session& CurrentSession() {
  static Session session;
  return session;
}

const std::string& PathOrCurrent(const std::string& databasePath) {
  return databasePath.empty() ? CurrentSession().databasePath : databasePath;
}

}  // namespace keyward
