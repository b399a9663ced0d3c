#pragma once
// Unwrapping of a database key that was wrapped for one user with RSA-OAEP.
#include <string>

namespace keyward {

// A fresh RSA key pair for one user: both halves as hex of their DER form
// (private: PKCS #8 PrivateKeyInfo; public: X.509 SubjectPublicKeyInfo).
struct UserKeyPair {
  std::string privateKeyHex;
  std::string publicKeyHex;
};
UserKeyPair GenerateUserKeyPair();

// The key text wrapped for a user (hex of RSA-OAEP with SHA-1). Throws
// CryptoPP::Exception for an unusable public key.
std::string WrapKey(const std::string& publicKeyHex, const std::string& keyText);

class COpenKeyEncryption {
 public:
  // privateKeyHex: hex of a DER PKCS #8 RSA private key; wrappedHex: hex of
  // the RSA-OAEP (SHA-1) cipher text. Any failure gives the failure marker,
  // which then fails the check-string comparison like any wrong key.
  std::string UnwrapKey(const std::string& privateKeyHex, const std::string& wrappedHex) const;
};

}  // namespace keyward
