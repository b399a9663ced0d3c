#pragma once
// The key agreement and the value encryption of an encrypted session
// ("dh-ietf1024-sha256-aes128-cbc-pkcs7"): Diffie-Hellman in the 1024-bit
// group of RFC 2409 (generator 2), HKDF-SHA256 with no salt and no info to
// a 128-bit key, AES-128 in CBC mode with PKCS #7 padding and a random IV.
// Crypto++ does the arithmetic; the key stays in memory it wipes.
#include <QByteArray>
#include <memory>
#include <string>

namespace host::secrets {

class SessionKeys {
 public:
  // Agrees on a key with the client's public value (big-endian). Null when
  // the value is not a valid element of the group.
  static std::unique_ptr<SessionKeys> Agree(const QByteArray& clientPublic);
  ~SessionKeys();
  SessionKeys(const SessionKeys&) = delete;
  SessionKeys& operator=(const SessionKeys&) = delete;

  // The server's public value, for the client.
  const QByteArray& ServerPublic() const { return serverPublic_; }

  // value encrypted under a fresh IV, which goes into iv.
  QByteArray Encrypt(const std::string& value, QByteArray& iv) const;
  // The value decrypted; false on a bad IV or padding (plain then empty).
  bool Decrypt(const QByteArray& encrypted, const QByteArray& iv, std::string& plain) const;

 private:
  SessionKeys() = default;
  QByteArray serverPublic_;
  struct Key;
  std::unique_ptr<Key> key_;
};

}  // namespace host::secrets
