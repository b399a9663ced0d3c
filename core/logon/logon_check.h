#pragma once
// What the log-on dialog's OK does with a typed password: the destruction
// check, the user key of the database's authentication version, and the
// "Wrong password" record.
#include <string>

namespace keyward {

struct PasswordCheck {
  enum Status { NoSuchUser, Wrong, Confirmed } status;
  std::string userKey;  // when confirmed
};

// Throws db::DbException on database errors.
PasswordCheck CheckLogOnPassword(const std::string& dbPath, int userId, const std::string& typed);

}  // namespace keyward
