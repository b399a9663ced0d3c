/*
 * Creates per-user RSA key pairs and wraps or unwraps a key text with RSA-OAEP over SHA-1, with
 * every key and cipher text passed as hex. The hex halves that GenerateUserKeyPair writes are what
 * WrapKey and UnwrapKey load back: the hex is decoded into a byte queue of DER, which is loaded
 * into the encryptor or decryptor. WrapKey lets Crypto++ exceptions through, while UnwrapKey turns
 * any of them into the failure marker.
 */
#include "core/crypto/open_key_encryption.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include "keyward/builtin_keys.h"

namespace keyward {

UserKeyPair GenerateUserKeyPair() {
  CryptoPP::AutoSeededRandomPool rng;
  CryptoPP::RSA::PrivateKey privateKey;
  // A 2048-bit modulus; the public key is derived from this private key, so the two halves always
  // match.
  privateKey.GenerateRandomWithKeySize(rng, 2048);
  const CryptoPP::RSA::PublicKey publicKey(privateKey);
  UserKeyPair pair;
  CryptoPP::HexEncoder privateHex(new CryptoPP::StringSink(pair.privateKeyHex));
  privateKey.Save(privateHex);
  privateHex.MessageEnd();
  CryptoPP::HexEncoder publicHex(new CryptoPP::StringSink(pair.publicKeyHex));
  publicKey.Save(publicHex);
  publicHex.MessageEnd();
  return pair;
}

std::string WrapKey(const std::string& publicKeyHex, const std::string& keyText) {
  CryptoPP::ByteQueue der;
  CryptoPP::StringSource(publicKeyHex, true, new CryptoPP::HexDecoder(new CryptoPP::Redirector(der)));
  CryptoPP::RSAES<CryptoPP::OAEP<CryptoPP::SHA1>>::Encryptor encryptor;
  encryptor.AccessKey().Load(der);
  CryptoPP::AutoSeededRandomPool rng;
  std::string wrapped;
  // The random pool gives OAEP its random padding, so wrapping the same key text twice gives
  // different hex.
  CryptoPP::StringSource(keyText, true,
                         new CryptoPP::PK_EncryptorFilter(
                             rng, encryptor, new CryptoPP::HexEncoder(new CryptoPP::StringSink(wrapped))));
  return wrapped;
}

std::string COpenKeyEncryption::UnwrapKey(const std::string& privateKeyHex,
                                          const std::string& wrappedHex) const {
  try {
    CryptoPP::ByteQueue der;
    CryptoPP::StringSource(privateKeyHex, true, new CryptoPP::HexDecoder(new CryptoPP::Redirector(der)));
    CryptoPP::RSAES<CryptoPP::OAEP<CryptoPP::SHA1>>::Decryptor decryptor;
    decryptor.AccessKey().Load(der);
    CryptoPP::AutoSeededRandomPool rng;
    std::string plain;
    CryptoPP::StringSource(wrappedHex, true,
                           new CryptoPP::HexDecoder(new CryptoPP::PK_DecryptorFilter(
                               rng, decryptor, new CryptoPP::StringSink(plain))));
    return plain;
  } catch (const CryptoPP::Exception&) {
    return builtin::kUnwrapFailureMarker;
  }
}

}  // namespace keyward
