#include "core/crypto/open_key_encryption.h"

#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/osrng.h>
#include <cryptopp/rsa.h>
#include <cryptopp/sha.h>

#include "keyward/builtin_keys.h"

std::string COpenKeyEncryption::UnwrapKey(const std::string& privateKeyHex,
                                          const std::string& wrappedHex) const {
  try {
    CryptoPP::ByteQueue der;
    CryptoPP::StringSource(privateKeyHex, true, new CryptoPP::HexDecoder(new CryptoPP::Redirector(der)));
    CryptoPP::RSAES<CryptoPP::OAEP<CryptoPP::SHA1>>::Decryptor decryptor;
    decryptor.AccessKey().Load(der);
    CryptoPP::AutoSeededRandomPool rng;
    std::string plain;
    CryptoPP::StringSource(
        wrappedHex, true,
        new CryptoPP::HexDecoder(
            new CryptoPP::PK_DecryptorFilter(rng, decryptor, new CryptoPP::StringSink(plain))));
    return plain;
  } catch (const CryptoPP::Exception&) {
    return keyward::builtin::kUnwrapFailureMarker;
  }
}
