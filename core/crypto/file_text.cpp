#include "core/crypto/file_text.h"

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

#include <cstring>

#include "core/crypto/sealing.h"
#include "keyward/builtin_keys.h"
#include "platform/secure_memory.h"

namespace keyward {
namespace {

constexpr int kLineLength = 72;

// Length of n bytes as Base64 lines of 72 characters, each ending in a line
// feed; no bytes give a lone line feed.
uint64_t Base64LinesSize(uint64_t n) {
  if (n == 0) return 1;
  const uint64_t chars = 4 * ((n + 2) / 3);
  return chars + (chars + kLineLength - 1) / kLineLength;
}

// Hands every piece that reaches it to a function.
class PieceSink : public CryptoPP::Bufferless<CryptoPP::Sink> {
 public:
  explicit PieceSink(PieceFn out) : out_(std::move(out)) {}
  size_t Put2(const CryptoPP::byte* bytes, size_t size, int /*messageEnd*/, bool /*blocking*/) override {
    if (size == 0) return 0;
    out_(bytes, size);
    return 0;
  }

 private:
  PieceFn out_;
};

// Passes bytes on up to the first zero byte, and nothing after it.
class CutAtZero : public CryptoPP::Bufferless<CryptoPP::Filter> {
 public:
  explicit CutAtZero(CryptoPP::BufferedTransformation* attachment) { Detach(attachment); }
  size_t Put2(const CryptoPP::byte* bytes, size_t size, int messageEnd, bool blocking) override {
    // The end of a message comes with no bytes (and may come without a
    // buffer).
    if (cut_ || size == 0) {
      size = 0;
    } else if (const void* zero = std::memchr(bytes, 0, size)) {
      size = static_cast<const CryptoPP::byte*>(zero) - bytes;
      cut_ = true;
    }
    return Output(1, bytes, size, messageEnd, blocking);
  }

 private:
  bool cut_ = false;
};

// A cipher of its own at the start of a value, keyed as CEncryption keys
// its own (SHA-256 of the key text, the fixed vector).
template <typename Direction>
std::unique_ptr<CryptoPP::SymmetricCipher> ValueCipher(const std::string& keyText) {
  CryptoPP::SecByteBlock key(CryptoPP::SHA256::DIGESTSIZE);
  CryptoPP::SHA256().CalculateDigest(key.data(), reinterpret_cast<const CryptoPP::byte*>(keyText.data()),
                                     keyText.size());
  return std::make_unique<Direction>(key.data(), key.size(), builtin::kCipherIv);
}

}  // namespace

// A sealed file collects its bytes (or its text) and is sealed (or opened)
// whole at the end.
struct FileTextEncoder::Sealed {
  Sealed(const std::string& keyText, PieceFn out) : key(DatabaseKeyFromText(keyText)), out(std::move(out)) {}
  ~Sealed() { platform::WipeString(collected); }
  void Emit(const std::string& text) { out(reinterpret_cast<const uint8_t*>(text.data()), text.size()); }
  SecureBytes key;
  PieceFn out;
  std::string collected;
};

FileTextEncoder::FileTextEncoder(const std::string& keyText, PieceFn out) {
  if (IsDatabaseKeyText(keyText)) {
    sealed_ = std::make_unique<Sealed>(keyText, std::move(out));
    return;
  }
  cipher_ = ValueCipher<CryptoPP::CFB_Mode<CryptoPP::AES>::Encryption>(keyText);
  using namespace CryptoPP;
  pipeline_ = std::make_unique<Base64Encoder>(
      new StreamTransformationFilter(*cipher_,
                                     new Base64Encoder(new PieceSink(std::move(out)), true, kLineLength),
                                     StreamTransformationFilter::NO_PADDING),
      true, kLineLength);
}

FileTextEncoder::~FileTextEncoder() = default;

void FileTextEncoder::Put(const uint8_t* bytes, size_t size) {
  if (sealed_) {
    sealed_->collected.append(reinterpret_cast<const char*>(bytes), size);
    return;
  }
  pipeline_->Put(bytes, size);
}

void FileTextEncoder::Finish() {
  if (sealed_) {
    const std::string& bytes = sealed_->collected;
    sealed_->Emit(bytes.empty() ? std::string("\n") : SealBytes(sealed_->key, bytes.data(), bytes.size()));
    return;
  }
  pipeline_->MessageEnd();
}

// Also bounds a sealed text (Base64 of the bytes and 40 more, and its prefix).
uint64_t FileTextEncoder::TextSize(uint64_t fileSize) { return Base64LinesSize(Base64LinesSize(fileSize)); }

FileTextDecoder::FileTextDecoder(const std::string& keyText, PieceFn out) {
  if (IsDatabaseKeyText(keyText)) {
    sealed_ = std::make_unique<FileTextEncoder::Sealed>(keyText, std::move(out));
    return;
  }
  cipher_ = ValueCipher<CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption>(keyText);
  using namespace CryptoPP;
  pipeline_ = std::make_unique<Base64Decoder>(new StreamTransformationFilter(
      *cipher_, new CutAtZero(new Base64Decoder(new PieceSink(std::move(out)))),
      StreamTransformationFilter::NO_PADDING));
}

FileTextDecoder::~FileTextDecoder() = default;

void FileTextDecoder::Put(const uint8_t* text, size_t size) {
  if (sealed_) {
    sealed_->collected.append(reinterpret_cast<const char*>(text), size);
    return;
  }
  pipeline_->Put(text, size);
}

void FileTextDecoder::Finish() {
  if (sealed_) {
    const std::string& text = sealed_->collected;
    std::string bytes;
    if (!text.empty() && text != "\n" && !OpenSealedText(sealed_->key, text, bytes)) ThrowDamagedValue();
    sealed_->Emit(bytes);
    platform::WipeString(bytes);
    return;
  }
  pipeline_->MessageEnd();
}

}  // namespace keyward
