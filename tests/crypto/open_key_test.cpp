/*
 * Checks COpenKeyEncryption::UnwrapKey against key pairs generated with OpenSSL. A text wrapped
 * with RSA-OAEP under one pair's public key must come back unchanged when given that pair's
 * private key as hex DER. Every kind of bad key or cipher text must return the built-in failure
 * marker without throwing. Hex encodes both the private key and the cipher text that are handed to
 * UnwrapKey.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <memory>

#include "core/crypto/open_key_encryption.h"
#include "keyward/builtin_keys.h"

using keyward::COpenKeyEncryption;

namespace {

std::string Hex(const unsigned char* data, size_t size) {
  // Writes upper-case digits, high nibble first; an empty input gives an empty string.
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

// A key pair made with OpenSSL: the private key as hex PKCS #8 DER, and a
// function that wraps a text with RSA-OAEP (SHA-1) under the public half.
class OpenSslKeyPair {
 public:
  // Each pair is a fresh 2048-bit RSA key, released through EVP_PKEY_free when the object is
  // destroyed.
  OpenSslKeyPair() : key_(EVP_RSA_gen(2048), EVP_PKEY_free) {}

  std::string PrivateKeyHex() const {
    PKCS8_PRIV_KEY_INFO* info = EVP_PKEY2PKCS8(key_.get());
    unsigned char* der = nullptr;
    // i2d allocates the DER buffer, which is freed with OPENSSL_free once it has been hex-encoded.
    const int size = i2d_PKCS8_PRIV_KEY_INFO(info, &der);
    std::string hex = Hex(der, static_cast<size_t>(size));
    OPENSSL_free(der);
    PKCS8_PRIV_KEY_INFO_free(info);
    return hex;
  }

  std::string Wrap(const std::string& text) const {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key_.get(), nullptr);
    EVP_PKEY_encrypt_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_OAEP_PADDING);
    EVP_PKEY_CTX_set_rsa_oaep_md(ctx, EVP_sha1());
    size_t size = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    // The first call, with a null output, only reports the needed size; the second fills the
    // buffer and may lower size, so only size bytes are hex-encoded.
    EVP_PKEY_encrypt(ctx, nullptr, &size, in, text.size());
    std::string out(size, '\0');
    EVP_PKEY_encrypt(ctx, reinterpret_cast<unsigned char*>(out.data()), &size, in, text.size());
    EVP_PKEY_CTX_free(ctx);
    return Hex(reinterpret_cast<const unsigned char*>(out.data()), size);
  }

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

TEST(UnwrapKey, RoundTripsAndFailsToTheMarker) {
  // Two independent pairs allow a decryption attempt under the wrong private key.
  const OpenSslKeyPair pair, other;
  const std::string databaseKey = "Kq3!database key of 32 chars.;x";
  const std::string wrapped = pair.Wrap(databaseKey);
  const COpenKeyEncryption unwrap;
  EXPECT_EQ(unwrap.UnwrapKey(pair.PrivateKeyHex(), wrapped), databaseKey);
  // An empty wrapped text round-trips to an empty string, which stays distinct from the marker.
  EXPECT_EQ(unwrap.UnwrapKey(pair.PrivateKeyHex(), pair.Wrap("")), "");

  const std::string marker = keyward::builtin::kUnwrapFailureMarker;
  EXPECT_EQ(marker.size(), 38u);
  const struct {
    const char* name;
    std::string key, wrapped;
  } failures[] = {
      {"empty key", "", wrapped},
      {"malformed hex", "zz-not-hex", wrapped},
      {"truncated key", pair.PrivateKeyHex().substr(0, 200), wrapped},
      {"other key", other.PrivateKeyHex(), wrapped},
      {"damaged cipher text", pair.PrivateKeyHex(), "00" + wrapped.substr(2)},
      {"empty cipher text", pair.PrivateKeyHex(), ""},
  };
  // The damaged case replaces the first cipher byte with 00; each case, from an unparsable key to
  // an empty cipher text, must return the marker.
  for (const auto& f : failures) EXPECT_EQ(unwrap.UnwrapKey(f.key, f.wrapped), marker) << f.name;
}

}  // namespace
