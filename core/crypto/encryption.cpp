#include "core/crypto/encryption.h"

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/crypto/sealing.h"
#include "core/db/sqlite.h"
#include "keyward/builtin_keys.h"
#include "platform/secure_memory.h"

namespace keyward {

namespace {

constexpr int kBase64LineLength = 72;
// Plain bytes per full Base64 line.
constexpr size_t kBytesPerLine = kBase64LineLength / 4 * 3;

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kNotBase64 = 0xFF;

constexpr std::array<uint8_t, 256> MakeBase64Values() {
  std::array<uint8_t, 256> values{};
  values.fill(kNotBase64);
  for (uint8_t i = 0; i < 64; ++i) values[static_cast<uint8_t>(kBase64Alphabet[i])] = i;
  return values;
}
constexpr std::array<uint8_t, 256> kBase64Values = MakeBase64Values();

// Length of the stored text of n bytes: 4 characters per started group of
// three, one line feed per started line of 72, and a lone line feed for none.
size_t Base64LinesSize(size_t n) {
  if (n == 0) return 1;
  const size_t chars = 4 * ((n + 2) / 3);
  return chars + (chars + kBase64LineLength - 1) / kBase64LineLength;
}

// Writes bytes as Base64 in lines of 72 characters, each ending in a line
// feed, exactly as Crypto++'s Base64Encoder does with line breaks on. Called
// on whole lines' worth of bytes, except for the last call of a text.
char* WriteBase64Lines(const uint8_t* in, size_t n, char* out) {
  size_t column = 0;
  for (; n >= 3; in += 3, n -= 3) {
    const uint32_t group = uint32_t{in[0]} << 16 | uint32_t{in[1]} << 8 | in[2];
    *out++ = kBase64Alphabet[group >> 18];
    *out++ = kBase64Alphabet[group >> 12 & 63];
    *out++ = kBase64Alphabet[group >> 6 & 63];
    *out++ = kBase64Alphabet[group & 63];
    column += 4;
    if (column == kBase64LineLength) {
      *out++ = '\n';
      column = 0;
    }
  }
  if (n > 0) {
    const uint32_t group = uint32_t{in[0]} << 16 | (n == 2 ? uint32_t{in[1]} << 8 : 0);
    *out++ = kBase64Alphabet[group >> 18];
    *out++ = kBase64Alphabet[group >> 12 & 63];
    *out++ = n == 2 ? kBase64Alphabet[group >> 6 & 63] : '=';
    *out++ = '=';
    column += 4;
  }
  if (column > 0) *out++ = '\n';
  return out;
}

// Decodes Base64 as Crypto++'s Base64Decoder does: characters outside the
// alphabet ("=" and line feeds included) are skipped, and bits that do not
// complete a byte at the end are dropped. Returns the end of the bytes written.
uint8_t* ReadBase64(std::string_view text, uint8_t* out) {
  uint32_t bits = 0;
  int bitCount = 0;
  for (const char c : text) {
    const uint8_t value = kBase64Values[static_cast<uint8_t>(c)];
    if (value == kNotBase64) continue;
    bits = (bits << 6 | value) & 0xFFFFFF;
    bitCount += 6;
    if (bitCount >= 8) {
      bitCount -= 8;
      *out++ = static_cast<uint8_t>(bits >> bitCount);
    }
  }
  return out;
}

}  // namespace

// One key schedule shared by the two directions (CFB decrypts with the
// cipher's forward direction too).
struct CEncryption::Ciphers {
  explicit Ciphers(const CryptoPP::SecByteBlock& key)
      : aes(key.data(), key.size()), encrypt(aes, builtin::kCipherIv), decrypt(aes, builtin::kCipherIv) {}
  CryptoPP::AES::Encryption aes;
  CryptoPP::CFB_Mode_ExternalCipher::Encryption encrypt;
  CryptoPP::CFB_Mode_ExternalCipher::Decryption decrypt;
};

// The database key of sealed values, in locked memory.
struct CEncryption::SealKey {
  SecureBytes key;
  static std::unique_ptr<SealKey> CopyOf(const std::unique_ptr<SealKey>& from) {
    if (!from) return nullptr;
    auto copy = std::make_unique<SealKey>();
    copy->key = SecureBytes(from->key.size());
    std::memcpy(copy->key.data(), from->key.data(), from->key.size());
    return copy;
  }
};

CEncryption::CEncryption() = default;
CEncryption::~CEncryption() = default;

CEncryption::CEncryption(const CEncryption& other) : key_(other.key_), seal_(SealKey::CopyOf(other.seal_)) {
  if (other.ciphers_) ciphers_ = std::make_unique<Ciphers>(key_);
}

CEncryption& CEncryption::operator=(const CEncryption& other) {
  if (this != &other) {
    key_ = other.key_;
    ciphers_ = other.ciphers_ ? std::make_unique<Ciphers>(key_) : nullptr;
    seal_ = SealKey::CopyOf(other.seal_);
  }
  return *this;
}

CEncryption::CEncryption(CEncryption&& other) noexcept
    : ciphers_(std::move(other.ciphers_)), seal_(std::move(other.seal_)) {
  key_.swap(other.key_);
}

CEncryption& CEncryption::operator=(CEncryption&& other) noexcept {
  if (this != &other) {
    key_.swap(other.key_);
    other.key_.New(0);
    ciphers_ = std::move(other.ciphers_);
    seal_ = std::move(other.seal_);
  }
  return *this;
}

void ThrowNeedsDatabaseKey() {
  throw db::DbException(SQLITE_AUTH,
                        "this database now seals its values under a key of its own: log on to it again");
}

void ThrowDamagedValue() {
  throw db::DbException(SQLITE_CORRUPT,
                        "a stored value is damaged: it fails its authentication check and is not shown");
}

bool CEncryption::Seals() const { return seal_ != nullptr; }

void CEncryption::SetKey(const std::string& keyText) {
  if (IsDatabaseKeyText(keyText)) {
    key_.New(0);
    ciphers_.reset();
    seal_ = std::make_unique<SealKey>();
    seal_->key = DatabaseKeyFromText(keyText);
    return;
  }
  seal_.reset();
  key_.New(CryptoPP::SHA256::DIGESTSIZE);
  CryptoPP::SHA256().CalculateDigest(key_.data(), reinterpret_cast<const CryptoPP::byte*>(keyText.data()),
                                     keyText.size());
  ciphers_ = std::make_unique<Ciphers>(key_);
}

CEncryption::Ciphers& CEncryption::Keyed() const {
  // Before SetKey there is no key: fail as the cipher does for an empty one.
  if (!ciphers_) throw CryptoPP::InvalidKeyLength(CryptoPP::AES::StaticAlgorithmName(), 0);
  return *ciphers_;
}

std::string CEncryption::EncryptStable(const std::string& plain) const {
  if (!seal_) return Encrypt(plain);
  if (plain.empty()) return "\n";
  return SealBytes(seal_->key, plain.data(), plain.size(), true);
}

std::string CEncryption::Open(const std::string& stored) const {
  // The empty value stays one line feed, as queries look for it.
  if (stored.empty() || stored == "\n") return {};
  std::string plain;
  if (!OpenSealedText(seal_->key, stored, plain)) ThrowDamagedValue();
  const size_t end = plain.find('\0');
  if (end != std::string::npos) {
    std::fill(plain.begin() + static_cast<std::ptrdiff_t>(end), plain.end(), '\0');
    plain.resize(end);
  }
  return plain;
}

std::string CEncryption::Encrypt(const std::string& plain) const {
  if (seal_) return plain.empty() ? std::string("\n") : SealBytes(seal_->key, plain.data(), plain.size());
  auto& cipher = Keyed().encrypt;
  cipher.Resynchronize(builtin::kCipherIv);
  std::string out(Base64LinesSize(plain.size()), '\0');
  if (plain.empty()) {
    out[0] = '\n';
    return out;
  }
  // Encrypted bytes are not secret: they go through a buffer on the stack,
  // whole lines at a time, and straight into the text.
  uint8_t buffer[kBytesPerLine * 16];
  const auto* in = reinterpret_cast<const uint8_t*>(plain.data());
  char* text = out.data();
  for (size_t left = plain.size(); left > 0;) {
    const size_t n = std::min(left, sizeof buffer);
    cipher.ProcessData(buffer, in, n);
    text = WriteBase64Lines(buffer, n, text);
    in += n;
    left -= n;
  }
  return out;
}

std::string CEncryption::Decrypt(std::string_view encrypted) const {
  if (seal_) return Open(std::string(encrypted));
  // A sealed value under an old key (the file was moved to sealed values
  // while this key was held): said, never shown as garbage.
  if (IsSealedText(encrypted)) ThrowNeedsDatabaseKey();
  auto& cipher = Keyed().decrypt;
  cipher.Resynchronize(builtin::kCipherIv);
  std::string out(encrypted.size() / 4 * 3 + 3, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(out.data());
  const size_t n = ReadBase64(encrypted, bytes) - bytes;
  if (n > 0) cipher.ProcessData(bytes, bytes, n);
  // The text ends at the first zero byte; what follows it is wiped, not
  // just left in the string's spare room.
  const size_t end = std::min(out.find('\0'), n);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(end), out.begin() + static_cast<std::ptrdiff_t>(n),
            '\0');
  out.resize(end);
  return out;
}

std::string CEncryption::EncryptInt(int value) const { return Encrypt(std::to_string(value)); }

int CEncryption::DecryptInt(const std::string& encrypted) const {
  return ParseLeadingInt(Decrypt(encrypted));
}

std::string CEncryption::EncryptFile(const std::string& path) const {
  if (seal_) {
    // Sealed files are the file's own bytes, sealed whole.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CryptoPP::FileStore::OpenErr(path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text = bytes.empty() ? std::string("\n") : SealBytes(seal_->key, bytes.data(), bytes.size());
    platform::WipeString(bytes);
    return text;
  }
  std::string base64;
  CryptoPP::FileSource(
      path.c_str(), true,
      new CryptoPP::Base64Encoder(new CryptoPP::StringSink(base64), true, kBase64LineLength));
  return Encrypt(base64);
}

int CEncryption::DecryptToFile(const std::string& encrypted, const std::string& path) const {
  if (seal_) {
    std::string bytes;
    if (!encrypted.empty() && encrypted != "\n" && !OpenSealedText(seal_->key, encrypted, bytes))
      ThrowDamagedValue();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw CryptoPP::FileStore::OpenErr(path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    platform::WipeString(bytes);
    if (!out.flush()) throw CryptoPP::FileStore::OpenErr(path);
    return 1;
  }
  const std::string base64 = Decrypt(encrypted);
  CryptoPP::StringSource(base64, true,
                         new CryptoPP::Base64Decoder(new CryptoPP::FileSink(path.c_str(), true)));
  return 1;
}

int ParseLeadingInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

std::string MakeCheckString(const std::string& userKey) {
  CEncryption enc;
  enc.SetKey(userKey);
  return enc.Encrypt(builtin::kCheckKey);
}

bool CheckStringMatches(const std::string& userKey, const std::string& checkString) {
  if (!IsDatabaseKeyText(userKey)) return MakeCheckString(userKey) == checkString;
  std::string plain;
  const bool opens = OpenSealedText(DatabaseKeyFromText(userKey), checkString, plain);
  const bool matches = opens && plain == builtin::kCheckKey;
  platform::WipeString(plain);
  return matches;
}

std::string KeyFingerprint(const std::string& userKey) {
  if (!IsDatabaseKeyText(userKey)) return MakeCheckString(userKey);
  return DatabaseKeyFingerprint(DatabaseKeyFromText(userKey));
}

CEncryption DataKeyEncryption() {
  CEncryption enc;
  enc.SetKey(builtin::kDataKey);
  return enc;
}

}  // namespace keyward
