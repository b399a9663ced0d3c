/*
 * Builds the version 3 key handling on libsodium: database keys in guarded memory, their "kw3:"
 * key texts and fingerprints, sealing and opening of values with XChaCha20-Poly1305, and Argon2id
 * derivation of a password key that wraps the database key. Every sealed text passes through the
 * one pair Seal and Open. The public value functions use empty associated data, while the database
 * key wrap binds its own associated string, so a wrap cannot be opened as a plain value, nor a
 * value as a wrap. EnsureSodium starts the library on first use.
 */
#include "core/crypto/sealing.h"

#include <sodium.h>

#include <cstring>
#include <stdexcept>
#include <utility>

namespace keyward {
namespace {

constexpr size_t kNonceSize = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr size_t kTagSize = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr size_t kSaltSize = crypto_pwhash_SALTBYTES;
constexpr int kBase64 = sodium_base64_VARIANT_ORIGINAL;
// Names what a stable nonce is made for, so that it never equals a hash
// made for anything else under the same key.
constexpr char kStableNonceContext[] = "keyward stable nonce v3";
constexpr char kWrapAssociated[] = "keyward database key wrap v3";
constexpr char kParamsStart[] = "argon2id$";

void EnsureSodium() {
  // The function-local static runs sodium_init only once, even across threads; a failed start is
  // remembered, and every later call throws as well.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("the cryptographic library could not start");
}

std::string ToBase64(const uint8_t* bytes, size_t size) {
  // The encoded length counts the terminating zero; trimming to strlen leaves exactly the Base64
  // characters, e.g. 32 bytes give 44 characters.
  std::string text(sodium_base64_encoded_len(size, kBase64), '\0');
  sodium_bin2base64(text.data(), text.size(), bytes, size, kBase64);
  text.resize(std::strlen(text.c_str()));
  return text;
}

// False for text that is not Base64 (line feeds and blanks are skipped).
bool FromBase64(const char* text, size_t length, std::string& bytes) {
  // An upper bound on the decoded size, with 3 bytes for each 4 characters plus 3 spare; e.g. 44
  // characters reserve 36 bytes, and a 32-byte result is then resized down to 32.
  bytes.assign(length / 4 * 3 + 3, '\0');
  size_t size = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text, length, "\n ",
                        &size, nullptr, kBase64) != 0) {
    return false;
  }
  bytes.resize(size);
  return true;
}

std::string Seal(const SecureBytes& key, const void* plain, size_t size, const std::string& associated,
                 bool stable) {
  EnsureSodium();
  if (key.size() != kDatabaseKeySize) throw std::invalid_argument("no key");
  // Layout: the nonce, then the cipher text and tag written directly after it, so the whole box
  // encodes as one piece; e.g. 32 plain bytes give 24 + 32 + 16 = 72 bytes.
  std::string box(kNonceSize + size + kTagSize, '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(box.data());
  if (stable) {
    crypto_generichash_state state;
    // Stable nonce: a BLAKE2b hash keyed with the sealing key over the context string (with its
    // terminating zero, as sizeof counts it) and the plain text, so the same key and plain text
    // always give the same nonce and therefore the same stored text.
    crypto_generichash_init(&state, key.data(), key.size(), kNonceSize);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(kStableNonceContext),
                              sizeof kStableNonceContext);
    crypto_generichash_update(&state, static_cast<const unsigned char*>(plain), size);
    crypto_generichash_final(&state, nonce, kNonceSize);
    // The hash state was keyed with the sealing key, so it is wiped.
    sodium_memzero(&state, sizeof state);
  } else {
    randombytes_buf(nonce, kNonceSize);
  }
  unsigned long long sealedSize = 0;
  // The associated text is authenticated but not stored; Open must be given the same text, or the
  // tag check fails.
  crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + kNonceSize, &sealedSize,
                                             static_cast<const unsigned char*>(plain), size,
                                             reinterpret_cast<const unsigned char*>(associated.data()),
                                             associated.size(), nullptr, nonce, key.data());
  return kSealedPrefix + ToBase64(nonce, box.size()) + "\n";
}

bool Open(const SecureBytes& key, const std::string& stored, const std::string& associated,
          std::string& plain) {
  EnsureSodium();
  if (key.size() != kDatabaseKeySize || !IsSealedText(stored)) return false;
  // Skips "$3$"; sizeof counts the terminating zero, hence the minus one.
  const size_t start = sizeof kSealedPrefix - 1;
  std::string box;
  // A box shorter than nonce plus tag cannot hold even an empty value.
  if (!FromBase64(stored.data() + start, stored.size() - start, box) || box.size() < kNonceSize + kTagSize) {
    return false;
  }
  const auto* nonce = reinterpret_cast<const unsigned char*>(box.data());
  std::string out(box.size() - kNonceSize - kTagSize, '\0');
  unsigned long long size = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(out.data()), &size, nullptr,
                                                 nonce + kNonceSize, box.size() - kNonceSize,
                                                 reinterpret_cast<const unsigned char*>(associated.data()),
                                                 associated.size(), nonce, key.data()) != 0) {
    return false;
  }
  // The old contents of plain are wiped before being replaced; on every failure path above, plain
  // is left untouched.
  sodium_memzero(plain.data(), plain.size());
  plain = std::move(out);
  return true;
}

// Reads "name=number$" at pos; false when it is not there.
bool ReadNumberField(const std::string& text, size_t& pos, const char* name, unsigned long long& value) {
  const size_t nameLength = std::strlen(name);
  if (text.compare(pos, nameLength, name) != 0) return false;
  pos += nameLength;
  const size_t end = text.find('$', pos);
  // A limit of 12 digits keeps value * 10 far from overflowing unsigned long long, and an empty
  // number between the name and '$' is refused.
  if (end == std::string::npos || end == pos || end - pos > 12) return false;
  value = 0;
  for (size_t i = pos; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + static_cast<unsigned long long>(text[i] - '0');
  }
  pos = end + 1;
  return true;
}

}  // namespace

SecureBytes::SecureBytes(size_t size) {
  // A size of zero gives an empty object, like the default constructor, without starting the
  // library.
  if (size == 0) return;
  EnsureSodium();
  // sodium_malloc locks the pages, keeps them out of core dumps and puts
  // guard pages around them.
  data_ = static_cast<uint8_t*>(sodium_malloc(size));
  if (data_ == nullptr) throw std::bad_alloc();
  size_ = size;
}

SecureBytes::~SecureBytes() {
  if (data_ != nullptr) sodium_free(data_);  // wipes first
}

SecureBytes::SecureBytes(SecureBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

SecureBytes& SecureBytes::operator=(SecureBytes&& other) noexcept {
  if (this != &other) {
    // The current buffer is freed (and wiped) before the other's is taken over; the moved-from
    // object ends empty with size 0.
    if (data_ != nullptr) sodium_free(data_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

bool IsDatabaseKeyText(const std::string& keyText) {
  const size_t prefix = sizeof kDatabaseKeyPrefix - 1;
  // Base64 of 32 bytes: 44 characters with one "=".
  return keyText.size() == prefix + 44 && keyText.compare(0, prefix, kDatabaseKeyPrefix) == 0;
}

std::string NewDatabaseKeyText() {
  SecureBytes key(kDatabaseKeySize);
  randombytes_buf(key.data(), key.size());
  return DatabaseKeyText(key);
}

SecureBytes DatabaseKeyFromText(const std::string& keyText) {
  if (!IsDatabaseKeyText(keyText)) throw std::invalid_argument("not a database key");
  EnsureSodium();
  SecureBytes key(kDatabaseKeySize);
  const size_t prefix = sizeof kDatabaseKeyPrefix - 1;
  size_t size = 0;
  // The decoded length is checked as well, because the size test above lets any 44 characters
  // through: a padding of "==" decodes to 31 bytes and is refused here, as are characters that are
  // not Base64.
  if (sodium_base642bin(key.data(), key.size(), keyText.data() + prefix, keyText.size() - prefix, nullptr,
                        &size, nullptr, kBase64) != 0 ||
      size != kDatabaseKeySize) {
    throw std::invalid_argument("not a database key");
  }
  return key;
}

std::string DatabaseKeyText(const SecureBytes& key) {
  return kDatabaseKeyPrefix + ToBase64(key.data(), key.size());
}

std::string DatabaseKeyFingerprint(const SecureBytes& key) {
  EnsureSodium();
  static const char kContext[] = "keyward key fingerprint v3";
  unsigned char hash[16];
  // The fixed context is the hashed message and the database key is the hash key; the 16-byte
  // result becomes 32 hex characters.
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(kContext), sizeof kContext,
                     key.data(), key.size());
  char hex[sizeof hash * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
  return hex;
}

bool IsSealedText(std::string_view stored) {
  // Text shorter than the prefix compares unequal, so the result is false rather than an
  // exception.
  return stored.compare(0, sizeof kSealedPrefix - 1, kSealedPrefix) == 0;
}

std::string SealBytes(const SecureBytes& key, const void* plain, size_t size, bool stable) {
  return Seal(key, plain, size, std::string(), stable);
}

bool OpenSealedText(const SecureBytes& key, const std::string& stored, std::string& plain) {
  return Open(key, stored, std::string(), plain);
}

PasswordHashParams DefaultPasswordHashParams() {
  EnsureSodium();
  PasswordHashParams params;
  params.opsLimit = 6;
  // 64 << 20 is 64 MiB, which PasswordHashParamsText writes as m=65536 (KiB).
  params.memLimitBytes = 64u << 20;
  params.salt.assign(kSaltSize, '\0');
  randombytes_buf(params.salt.data(), params.salt.size());
  return params;
}

std::string PasswordHashParamsText(const PasswordHashParams& params) {
  // The memory limit is written in KiB, and p is always 1, the only lane count crypto_pwhash uses;
  // that is why parsing refuses any other value.
  return std::string(kParamsStart) + "m=" + std::to_string(params.memLimitBytes >> 10) +
         "$t=" + std::to_string(params.opsLimit) + "$p=1$" +
         ToBase64(reinterpret_cast<const uint8_t*>(params.salt.data()), params.salt.size());
}

PasswordHashParams ParsePasswordHashParams(const std::string& text) {
  const auto bad = [] { return std::invalid_argument("not a password hash description"); };
  if (text.compare(0, sizeof kParamsStart - 1, kParamsStart) != 0) throw bad();
  size_t pos = sizeof kParamsStart - 1;
  unsigned long long memKiB = 0, ops = 0, lanes = 0;
  // The fields must come in the order m, t, p. Each read advances pos past its '$', leaving pos at
  // the start of the salt's Base64.
  if (!ReadNumberField(text, pos, "m=", memKiB) || !ReadNumberField(text, pos, "t=", ops) ||
      !ReadNumberField(text, pos, "p=", lanes) || lanes != 1) {
    throw bad();
  }
  PasswordHashParams params;
  params.opsLimit = ops;
  params.memLimitBytes = static_cast<size_t>(memKiB) << 10;
  // Ops are held to libsodium's bounds; memory must be at least libsodium's minimum and at most
  // 2^32 KiB.
  if (ops < crypto_pwhash_OPSLIMIT_MIN || ops > crypto_pwhash_OPSLIMIT_MAX ||
      params.memLimitBytes < crypto_pwhash_MEMLIMIT_MIN || memKiB > (size_t{1} << 32)) {
    throw bad();
  }
  // The salt is the rest of the text (line feeds and blanks are skipped) and must decode to
  // exactly the salt size.
  if (!FromBase64(text.data() + pos, text.size() - pos, params.salt) || params.salt.size() != kSaltSize) {
    throw bad();
  }
  return params;
}

SecureBytes DerivePasswordKey(const std::string& password, const PasswordHashParams& params) {
  EnsureSodium();
  if (params.salt.size() != kSaltSize) throw std::invalid_argument("no salt");
  SecureBytes key(kDatabaseKeySize);
  // The 32-byte output is the password key that WrapDatabaseKey seals the database key under.
  if (crypto_pwhash(key.data(), key.size(), password.data(), password.size(),
                    reinterpret_cast<const unsigned char*>(params.salt.data()), params.opsLimit,
                    params.memLimitBytes, crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("not enough memory to check the password");
  }
  return key;
}

std::string WrapDatabaseKey(const SecureBytes& passwordKey, const SecureBytes& databaseKey) {
  // A random nonce plus the wrap's own associated text, so each wrap differs even under the same
  // password key.
  return Seal(passwordKey, databaseKey.data(), databaseKey.size(), kWrapAssociated, false);
}

SecureBytes UnwrapDatabaseKey(const SecureBytes& passwordKey, const std::string& wrapped) {
  std::string plain;
  // A wrong password, a damaged wrap or a wrong length all give an empty key, which callers detect
  // with empty(); the plain copy is wiped on both paths.
  if (!Open(passwordKey, wrapped, kWrapAssociated, plain) || plain.size() != kDatabaseKeySize) {
    sodium_memzero(plain.data(), plain.size());
    return {};
  }
  SecureBytes key(kDatabaseKeySize);
  std::memcpy(key.data(), plain.data(), plain.size());
  sodium_memzero(plain.data(), plain.size());
  return key;
}

}  // namespace keyward
