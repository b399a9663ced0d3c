#pragma once
// The database the desktop window has open and the user logged on to it.
#include <string>

#include "keyward/keyward.h"

namespace host {

struct DatabaseSession {
  std::string path;     // "" when no database is open
  std::string userKey;  // wiped by Forget()
  int userId = 0;
  int rights[KW_RIGHTS_COUNT] = {};
  bool noPassword = false;  // the user logs on with the empty password

  bool IsOpen() const { return !path.empty(); }
  // Closing or locking: the key leaves memory.
  void Forget();
};

}  // namespace host
