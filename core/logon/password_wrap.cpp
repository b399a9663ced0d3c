/*
 * Turns a password into the version-3 database key and back. Reading derives the Argon2id key from
 * the row's stored parameters and unwraps the row's wrap. Making a wrap derives a key from default
 * or configured parameters and wraps the key text's bytes. Both pass through
 * ParsePasswordHashParams.
 */
#include "core/logon/password_wrap.h"

#include <stdexcept>

#include "core/crypto/sealing.h"
#include "core/frame/settings.h"

namespace keyward {

std::string DatabaseKeyFromPassword(const std::string& password, const std::string& params,
                                    const std::string& wrapped) {
  PasswordHashParams hash;
  try {
    hash = ParsePasswordHashParams(params);
  } catch (const std::invalid_argument&) {
    // Unreadable parameters give the same empty result as a wrong password.
    return {};
  }
  const SecureBytes key = UnwrapDatabaseKey(DerivePasswordKey(password, hash), wrapped);
  return key.empty() ? std::string() : DatabaseKeyText(key);
}

PasswordWrap WrapDatabaseKeyForPassword(const std::string& databaseKeyText, const std::string& password) {
  PasswordHashParams hash = DefaultPasswordHashParams();
  SetSettingsFile(GetIniFilePath());
  const int ops = ReadSettingInt("Encryption", "argon2ops", 0);
  const int memKiB = ReadSettingInt("Encryption", "argon2memkib", 0);
  if (ops > 0) hash.opsLimit = static_cast<unsigned long long>(ops);
  // The setting is in KiB and the shift makes bytes: 64 becomes 65536.
  if (memKiB > 0) hash.memLimitBytes = static_cast<size_t>(memKiB) << 10;
  // Parsing checks the bounds the wrap will be read with.
  const std::string params = PasswordHashParamsText(hash);
  hash = ParsePasswordHashParams(params);
  return {params, WrapDatabaseKey(DerivePasswordKey(password, hash), DatabaseKeyFromText(databaseKeyText))};
}

}  // namespace keyward
