#pragma once
// Sealed values of authentication version 3 (libsodium): a random 256-bit
// database key, values under XChaCha20-Poly1305 with a fresh random nonce
// each, and the database key wrapped per user under a key derived from the
// user's password with Argon2id.
//
// The database key travels between functions and programs as a key text,
// "kw3:" followed by its Base64, so that every place that hands a user key
// on (the session, the exports, the session blocks) carries it unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace keyward {

// Key bytes in locked memory that is left out of core dumps, with guard
// pages around it; wiped when released. Move-only.
class SecureBytes {
 public:
  SecureBytes() = default;
  explicit SecureBytes(size_t size);
  ~SecureBytes();
  SecureBytes(SecureBytes&& other) noexcept;
  SecureBytes& operator=(SecureBytes&& other) noexcept;
  SecureBytes(const SecureBytes&) = delete;
  SecureBytes& operator=(const SecureBytes&) = delete;

  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

inline constexpr size_t kDatabaseKeySize = 32;
// The start of the key text of a database key.
inline constexpr char kDatabaseKeyPrefix[] = "kw3:";
// The start of every sealed value's stored text.
inline constexpr char kSealedPrefix[] = "$3$";

// True for the key text of a database key ("kw3:" and 32 bytes of Base64).
bool IsDatabaseKeyText(const std::string& keyText);
// A new random database key, as its key text.
std::string NewDatabaseKeyText();
// The key bytes of a key text; throws std::invalid_argument when it is not one.
SecureBytes DatabaseKeyFromText(const std::string& keyText);
// The key text of key bytes.
std::string DatabaseKeyText(const SecureBytes& key);

// A keyed hash that names the key without giving it away (hex).
std::string DatabaseKeyFingerprint(const SecureBytes& key);

// True when the stored text is a sealed value.
bool IsSealedText(std::string_view stored);

// "$3$", Base64 of nonce, cipher text and tag, and a line feed. Stable
// sealing takes its nonce from a keyed hash of the plain text instead of at
// random, so that equal plain texts give equal stored texts (for values that
// rows are looked up by); it shows which of those values are equal, nothing
// more.
std::string SealBytes(const SecureBytes& key, const void* plain, size_t size, bool stable = false);
// Opens a sealed text into plain; false when it is not a sealed text or
// fails its authentication (a changed byte, another key).
bool OpenSealedText(const SecureBytes& key, const std::string& stored, std::string& plain);

// Reports a sealed value that failed its check: db::DbException with
// SQLITE_CORRUPT, so that every data function reports it as it reports a
// damaged file.
[[noreturn]] void ThrowDamagedValue();
// Reports a sealed value met under a key of the old kind (SQLITE_AUTH).
[[noreturn]] void ThrowNeedsDatabaseKey();

// Argon2id parameters of one user's password, kept in the user's row.
struct PasswordHashParams {
  unsigned long long opsLimit = 0;  // passes
  size_t memLimitBytes = 0;
  std::string salt;  // 16 random bytes
};
// What a new wrap uses: libsodium's interactive ops and memory limits raised
// to take at least a quarter of a second; settings may change them (within
// libsodium's bounds), e.g. for tests.
PasswordHashParams DefaultPasswordHashParams();
// "argon2id$m=65536$t=6$p=1$" and the Base64 of the salt (m in KiB).
std::string PasswordHashParamsText(const PasswordHashParams& params);
// Throws std::invalid_argument for a text that is not one, or out of bounds.
PasswordHashParams ParsePasswordHashParams(const std::string& text);
// The key a password gives under the parameters (Argon2id, 32 bytes).
// Throws std::runtime_error when the memory cannot be had.
SecureBytes DerivePasswordKey(const std::string& password, const PasswordHashParams& params);

// The database key wrapped under a password-derived key (a sealed text).
std::string WrapDatabaseKey(const SecureBytes& passwordKey, const SecureBytes& databaseKey);
// The database key a wrap holds; empty when the password key does not open it.
SecureBytes UnwrapDatabaseKey(const SecureBytes& passwordKey, const std::string& wrapped);

}  // namespace keyward
