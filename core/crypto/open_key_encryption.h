#pragma once
// Unwrapping of a database key that was wrapped for one user with RSA-OAEP.
#include <string>

class COpenKeyEncryption {
 public:
  // privateKeyHex: hex of a DER PKCS #8 RSA private key; wrappedHex: hex of
  // the RSA-OAEP (SHA-1) cipher text. Any failure gives the failure marker,
  // which then fails the check-string comparison like any wrong key.
  std::string UnwrapKey(const std::string& privateKeyHex, const std::string& wrappedHex) const;
};
