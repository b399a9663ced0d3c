#include "core/crypto/encryption.h"

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/files.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <cctype>
#include <climits>
#include <cstring>

#include "keyward/builtin_keys.h"

namespace {

constexpr int kBase64LineLength = 72;

}  // namespace

void CEncryption::SetKey(const std::string& keyText) {
  key_.New(CryptoPP::SHA256::DIGESTSIZE);
  CryptoPP::SHA256().CalculateDigest(key_.data(), reinterpret_cast<const CryptoPP::byte*>(keyText.data()),
                                     keyText.size());
}

std::string CEncryption::Encrypt(const std::string& plain) const {
  CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption cipher(key_.data(), key_.size(),
                                                       keyward::builtin::kCipherIv);
  std::string out;
  CryptoPP::StringSource(
      plain, true,
      new CryptoPP::StreamTransformationFilter(
          cipher, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(out), true, kBase64LineLength),
          CryptoPP::StreamTransformationFilter::NO_PADDING));
  return out;
}

std::string CEncryption::Decrypt(const std::string& encrypted) const {
  CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption cipher(key_.data(), key_.size(),
                                                       keyward::builtin::kCipherIv);
  std::string out;
  CryptoPP::StringSource(
      encrypted, true,
      new CryptoPP::Base64Decoder(new CryptoPP::StreamTransformationFilter(
          cipher, new CryptoPP::StringSink(out), CryptoPP::StreamTransformationFilter::NO_PADDING)));
  const auto zero = out.find('\0');
  if (zero != std::string::npos) out.resize(zero);
  return out;
}

std::string CEncryption::EncryptInt(int value) const { return Encrypt(std::to_string(value)); }

int CEncryption::DecryptInt(const std::string& encrypted) const {
  return ParseLeadingInt(Decrypt(encrypted));
}

std::string CEncryption::EncryptFile(const std::string& path) const {
  std::string base64;
  CryptoPP::FileSource(path.c_str(), true,
                       new CryptoPP::Base64Encoder(new CryptoPP::StringSink(base64), true,
                                                   kBase64LineLength));
  return Encrypt(base64);
}

int CEncryption::DecryptToFile(const std::string& encrypted, const std::string& path) const {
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
  return enc.Encrypt(keyward::builtin::kCheckKey);
}

bool CheckStringMatches(const std::string& userKey, const std::string& checkString) {
  return MakeCheckString(userKey) == checkString;
}

CEncryption DataKeyEncryption() {
  CEncryption enc;
  enc.SetKey(keyward::builtin::kDataKey);
  return enc;
}
