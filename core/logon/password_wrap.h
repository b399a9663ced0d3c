#pragma once
// The database key of authentication version 3, wrapped for each user under
// the Argon2id key of their password. The user row keeps the hash's
// parameters in custom_4 and the wrap in custom_5.
#include <string>

namespace keyward {

struct PasswordWrap {
  std::string params;   // custom_4
  std::string wrapped;  // custom_5
};

// The key text of the database key, or "" when the password does not open
// the wrap (or the row holds no wrap).
std::string DatabaseKeyFromPassword(const std::string& password, const std::string& params,
                                    const std::string& wrapped);

// A new wrap of the database key (its key text) for a password, with a new
// salt and the parameters of new wraps: libsodium-based defaults, which the
// settings may change (section "Encryption", "argon2ops" passes and
// "argon2memkib" KiB of memory; 0 or missing: the default).
PasswordWrap WrapDatabaseKeyForPassword(const std::string& databaseKeyText, const std::string& password);

}  // namespace keyward
