#pragma once
// Encryption of every stored text value: SHA-256 of a key text keys
// Rijndael-256 in CFB mode (full-block feedback, fixed vector, no padding);
// the result is Base64 in 72-character lines, each ending in a line feed.
// Deterministic on purpose: equal values compare equal in SQL.
//
// A database key text ("kw3:...", authentication version 3) keys sealed
// values instead: authenticated, with a fresh random nonce each (see
// sealing.h). Under such a key a value that fails its check throws
// db::DbException with SQLITE_CORRUPT rather than giving a wrong text.
#include <cryptopp/secblock.h>

#include <memory>
#include <string>
#include <string_view>

namespace keyward {

class CEncryption {
 public:
  CEncryption();
  ~CEncryption();
  // A copy holds its own key schedule; a moved-from object has no key.
  CEncryption(const CEncryption& other);
  CEncryption& operator=(const CEncryption& other);
  CEncryption(CEncryption&& other) noexcept;
  CEncryption& operator=(CEncryption&& other) noexcept;

  void SetKey(const std::string& keyText);

  std::string Encrypt(const std::string& plain) const;
  // Equal texts give equal stored texts under every key, for values rows are
  // looked up by (under a database key: sealed with a stable nonce).
  std::string EncryptStable(const std::string& plain) const;
  std::string EncryptStableInt(int value) const { return EncryptStable(std::to_string(value)); }
  // True when keyed with a database key (sealed values).
  bool Seals() const;
  // Never fails: a wrong key or damaged text gives a meaningless text, cut at
  // the first zero byte.
  std::string Decrypt(std::string_view encrypted) const;

  std::string EncryptInt(int value) const;
  int DecryptInt(const std::string& encrypted) const;

  // Whole files, for attached files: the stored text is the encryption of
  // the file's Base64 text. Unreadable or unwritable files throw
  // CryptoPP::Exception.
  std::string EncryptFile(const std::string& path) const;
  int DecryptToFile(const std::string& encrypted, const std::string& path) const;

 private:
  // The keyed cipher, made once per key so that each value costs only the
  // cipher and Base64 work. Destroyed (its key schedule wiped) with the key.
  struct Ciphers;
  struct SealKey;

  Ciphers& Keyed() const;
  std::string Open(const std::string& stored) const;

  CryptoPP::SecByteBlock key_;
  std::unique_ptr<Ciphers> ciphers_;
  std::unique_ptr<SealKey> seal_;
};

// Reads a decimal number as C's atoi does (leading blanks, an optional sign,
// digits up to the first other character; 0 without digits), clamped to int.
int ParseLeadingInt(const std::string& text);

// The check string of a user key: the built-in check key encrypted under it
// (sealed under a database key, so it differs each time it is made).
std::string MakeCheckString(const std::string& userKey);
// True when the user key reproduces the stored check string exactly (a
// database key: opens it to the check key).
bool CheckStringMatches(const std::string& userKey, const std::string& checkString);

// A text that tells keys apart without giving the key away, the same each
// time for the same key (the check string, or a keyed hash of a database key).
std::string KeyFingerprint(const std::string& userKey);

// Encryption under the built-in data key.
CEncryption DataKeyEncryption();

}  // namespace keyward
