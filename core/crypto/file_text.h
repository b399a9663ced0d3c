#pragma once
// The stored text of an attached file, made and read in pieces: the file's
// bytes as Base64 lines, encrypted like a field value (the same text as
// CEncryption::EncryptFile and DecryptToFile). A large file then passes
// through without being held as plain Base64 or as a second whole copy.
// Under a database key the file's bytes are sealed whole at Finish, and the
// decoder opens them at Finish (a damaged text throws db::DbException).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include <string>

namespace CryptoPP {
class BufferedTransformation;
class SymmetricCipher;
}  // namespace CryptoPP

namespace keyward {

// Receives the output in pieces, in order. It may throw to stop the work.
using PieceFn = std::function<void(const uint8_t* bytes, size_t size)>;

class FileTextEncoder {
 public:
  // keyText: the key text as CEncryption::SetKey takes it.
  FileTextEncoder(const std::string& keyText, PieceFn out);
  ~FileTextEncoder();
  FileTextEncoder(const FileTextEncoder&) = delete;
  FileTextEncoder& operator=(const FileTextEncoder&) = delete;

  void Put(const uint8_t* bytes, size_t size);
  // Flushes the last lines; the text is complete afterwards.
  void Finish();

  // Length of the stored text of a file of fileSize bytes.
  static uint64_t TextSize(uint64_t fileSize);

  struct Sealed;

 private:
  std::unique_ptr<CryptoPP::SymmetricCipher> cipher_;
  std::unique_ptr<CryptoPP::BufferedTransformation> pipeline_;
  std::unique_ptr<Sealed> sealed_;
};

// Reads as DecryptToFile does: damaged text gives meaningless bytes, and the
// decrypted Base64 ends at its first zero byte.
class FileTextDecoder {
 public:
  FileTextDecoder(const std::string& keyText, PieceFn out);
  ~FileTextDecoder();
  FileTextDecoder(const FileTextDecoder&) = delete;
  FileTextDecoder& operator=(const FileTextDecoder&) = delete;

  void Put(const uint8_t* text, size_t size);
  void Finish();

 private:
  std::unique_ptr<CryptoPP::SymmetricCipher> cipher_;
  std::unique_ptr<CryptoPP::BufferedTransformation> pipeline_;
  std::unique_ptr<FileTextEncoder::Sealed> sealed_;
};

}  // namespace keyward
