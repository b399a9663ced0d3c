/*
 * Resets a session to closed: the key is wiped and emptied, and the path, user, flag and rights
 * are zeroed.
 */
#include "host/window/database_session.h"

#include "host/password_input.h"

namespace host {

void DatabaseSession::Forget() {
  Wipe(userKey);
  userKey.clear();
  path.clear();
  userId = 0;
  noPassword = false;
  for (int& right : rights) right = 0;
}

}  // namespace host
