/*
 * Agree runs Diffie-Hellman with the client's value, derives the AES key from the shared value and
 * keeps it together with the server's public value. Encrypt and Decrypt then use that one key for
 * every value of the session. The key lives in a Crypto++ block that is zeroed when freed.
 */
#include "host/secret_service/session_keys.h"

#include <cryptopp/aes.h>
#include <cryptopp/dh.h>
#include <cryptopp/filters.h>
#include <cryptopp/hkdf.h>
#include <cryptopp/integer.h>
#include <cryptopp/modes.h>
#include <cryptopp/osrng.h>
#include <cryptopp/secblock.h>
#include <cryptopp/sha.h>

namespace host::secrets {
namespace {

// The second Oakley group of RFC 2409, section 6.2: the one the API names.
const char kOakleyGroup2Prime[] =
    "0xFFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DDEF"
    "9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7EDEE38"
    "6BFB5A899FA5AE9F24117C4B1FE649286651ECE65381FFFFFFFFFFFFFFFF";
constexpr size_t kAesKeyBytes = 16;

}  // namespace

// Defined here rather than in the header, so the header needs no Crypto++.
struct SessionKeys::Key {
  CryptoPP::SecByteBlock bytes{kAesKeyBytes};
};

SessionKeys::~SessionKeys() = default;

std::unique_ptr<SessionKeys> SessionKeys::Agree(const QByteArray& clientPublic) {
  CryptoPP::AutoSeededRandomPool rng;
  CryptoPP::DH dh;
  dh.AccessGroupParameters().Initialize(CryptoPP::Integer(kOakleyGroup2Prime), CryptoPP::Integer(2));
  const size_t length = dh.PublicKeyLength();
  // A client may leave out leading zero bytes of its value.
  if (clientPublic.isEmpty() || static_cast<size_t>(clientPublic.size()) > length) return nullptr;
  CryptoPP::SecByteBlock other(length);
  std::fill(other.begin(), other.end(), 0);
  std::copy(clientPublic.begin(), clientPublic.end(), other.begin() + (length - clientPublic.size()));

  CryptoPP::SecByteBlock priv(dh.PrivateKeyLength());
  CryptoPP::SecByteBlock pub(length);
  dh.GenerateKeyPair(rng, priv, pub);
  CryptoPP::SecByteBlock shared(dh.AgreedValueLength());
  // Crypto++ checks the client's value against the group here and fails on an invalid one.
  if (!dh.Agree(shared, priv, other)) return nullptr;

  std::unique_ptr<SessionKeys> keys(new SessionKeys);
  keys->key_ = std::make_unique<Key>();
  CryptoPP::HKDF<CryptoPP::SHA256> hkdf;
  // The whole shared value is the input key material, salt and info stay empty, and the output
  // fills the 16-byte key.
  hkdf.DeriveKey(keys->key_->bytes, keys->key_->bytes.size(), shared, shared.size(), nullptr, 0, nullptr, 0);
  keys->serverPublic_ = QByteArray(reinterpret_cast<const char*>(pub.data()), static_cast<int>(pub.size()));
  return keys;
}

QByteArray SessionKeys::Encrypt(const std::string& value, QByteArray& iv) const {
  CryptoPP::AutoSeededRandomPool rng;
  CryptoPP::SecByteBlock ivBytes(CryptoPP::AES::BLOCKSIZE);
  rng.GenerateBlock(ivBytes, ivBytes.size());
  CryptoPP::CBC_Mode<CryptoPP::AES>::Encryption cipher(key_->bytes, key_->bytes.size(), ivBytes);
  std::string encrypted;
  // The filter pads with PKCS #7: a 5-byte value encrypts to 16 bytes, and a 16-byte value to 32.
  CryptoPP::StringSource source(
      value, true, new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::StringSink(encrypted)));
  iv = QByteArray(reinterpret_cast<const char*>(ivBytes.data()), static_cast<int>(ivBytes.size()));
  return QByteArray::fromStdString(encrypted);
}

bool SessionKeys::Decrypt(const QByteArray& encrypted, const QByteArray& iv, std::string& plain) const {
  plain.clear();
  if (iv.size() != static_cast<int>(CryptoPP::AES::BLOCKSIZE)) return false;
  try {
    CryptoPP::CBC_Mode<CryptoPP::AES>::Decryption cipher(key_->bytes, key_->bytes.size(),
                                                         reinterpret_cast<const CryptoPP::byte*>(iv.data()));
    CryptoPP::StringSource source(
        reinterpret_cast<const CryptoPP::byte*>(encrypted.data()), static_cast<size_t>(encrypted.size()),
        true, new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::StringSink(plain)));
    return true;
  } catch (const CryptoPP::Exception&) {
    plain.clear();
    return false;
  }
}

}  // namespace host::secrets
