/*
 * Checks CEncryption against independent implementations. Stored values must equal an OpenSSL
 * AES-256-CFB128 encryption under SHA-256 of the key and the built-in vector, Base64-encoded in
 * 72-character lines. Decryption of damaged text must match a Crypto++ chain of Base64 decoder and
 * CFB decryption. Further tests pin the length rule, the key independence of copies and moves, the
 * exceptions thrown without a key, integer parsing, file round trips through Base64 text, and the
 * check string that verifies a key. Every test builds its encryptor through Keyed, so SetKey
 * always comes before use.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <cryptopp/aes.h>
#include <cryptopp/base64.h>
#include <cryptopp/cryptlib.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>
#include <climits>
#include <random>
#include <vector>

#include "core/crypto/encryption.h"
#include "keyward/builtin_keys.h"
#include "tests/support/temp_dir.h"

using keyward::CEncryption;
using keyward::CheckStringMatches;
using keyward::MakeCheckString;

namespace {

CEncryption Keyed(const std::string& key) {
  CEncryption enc;
  enc.SetKey(key);
  return enc;
}

// The stored form computed with OpenSSL alone: AES-256-CFB128 under
// SHA-256(key) and the built-in vector, Base64 cut into 72-character lines.
std::string ReferenceEncrypt(const std::string& key, const std::string& plain) {
  // The key string is hashed to 32 bytes, the AES-256 key length, so a key of any length, the
  // empty one included, is usable.
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(key.data()), key.size(), digest);
  // CFB needs no padding, so the cipher text is exactly as long as the plain text and one update
  // call fills it; no final call follows.
  std::string cipher(plain.size(), '\0');
  EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
  int len = 0;
  EVP_EncryptInit_ex(ctx, EVP_aes_256_cfb128(), nullptr, digest, keyward::builtin::kCipherIv);
  EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(cipher.data()), &len,
                    reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
  EVP_CIPHER_CTX_free(ctx);
  // EVP_EncodeBlock writes 4 characters per started 3-byte group plus a terminating zero, hence
  // the +1 that resize then drops; 5 bytes give 8 characters.
  std::string b64(4 * ((cipher.size() + 2) / 3) + 1, '\0');
  const int n =
      EVP_EncodeBlock(reinterpret_cast<unsigned char*>(b64.data()),
                      reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size()));
  b64.resize(n);
  std::string lines;
  // Every line, the last one too, ends in a line feed; 108 characters become a 72-character line
  // and a 36-character line.
  for (size_t i = 0; i < b64.size(); i += 72) lines += b64.substr(i, 72) + "\n";
  // An empty text has no lines but is still stored as a single line feed.
  return lines.empty() ? "\n" : lines;
}

TEST(Encryption, AgreesWithOpenSsl) {
  // The keys include the empty string, bytes that are not valid UTF-8, a 200-byte key and a
  // built-in key.
  const std::string keys[] = {"", "secret", "P\xC3\xA4ss \xB9 w\xC3\xB6rd", std::string(200, 'k'),
                              keyward::builtin::kDataKey};
  // 53 and 54 bytes both fill exactly one 72-character line and 55 starts a second; 15, 17, 31 and
  // 33 sit beside the 16-byte AES block, and 108 bytes fill two lines exactly.
  const std::string texts[] = {"", "a", "password", std::string(16, 'x'), std::string(54, 'y'),
                               std::string(55, 'z'), "line\r\nbreak\ttab", std::string("bin\x01\xFF\x7F", 6),
                               "\xD0\x9F\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C", std::string(5000, 'q'),
                               // around cipher blocks and Base64 lines
                               std::string(15, 'b'), std::string(17, 'b'), std::string(31, 'b'),
                               std::string(33, 'b'), std::string(53, 'l'), std::string(107, 'l'),
                               std::string(108, 'l'), std::string(109, 'l'),
                               // around the encryptor's 864-byte buffer
                               std::string(863, 'c'), std::string(864, 'c'), std::string(865, 'c'),
                               std::string(2 * 864 + 7, 'c'), std::string(100000, 'L')};
  for (const auto& key : keys) {
    const CEncryption enc = Keyed(key);
    for (const auto& text : texts) {
      const std::string stored = enc.Encrypt(text);
      EXPECT_EQ(stored, ReferenceEncrypt(key, text)) << "key " << key << " text size " << text.size();
      EXPECT_EQ(enc.Decrypt(stored), text);
    }
    // Zero bytes are encrypted like any other; decryption cuts at the first.
    for (const auto& text : {std::string(1, '\0'), std::string("\0abc", 4), std::string("abc\0\0def", 8),
                             std::string(40, '\0') + "tail", std::string(70, 'x') + '\0' + "y"}) {
      const std::string stored = enc.Encrypt(text);
      EXPECT_EQ(stored, ReferenceEncrypt(key, text)) << "text size " << text.size();
      // The expected plain text is cut at the first zero byte, so a text that starts with one
      // decrypts to an empty string.
      EXPECT_EQ(enc.Decrypt(stored), text.substr(0, text.find('\0')));
    }
  }
}

// Decryption as a Crypto++ filter chain does it, for texts that are not
// well-formed stored values.
std::string PipelineDecrypt(const std::string& key, const std::string& encrypted) {
  CryptoPP::SecByteBlock digest(CryptoPP::SHA256::DIGESTSIZE);
  // Uses the same SHA-256 key derivation as the encryptor, then CFB decryption without padding
  // behind a Base64 decoder that skips characters outside its alphabet.
  CryptoPP::SHA256().CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(key.data()), key.size());
  CryptoPP::CFB_Mode<CryptoPP::AES>::Decryption cipher(digest, digest.size(), keyward::builtin::kCipherIv);
  std::string out;
  CryptoPP::StringSource(
      encrypted, true,
      new CryptoPP::Base64Decoder(new CryptoPP::StreamTransformationFilter(
          cipher, new CryptoPP::StringSink(out), CryptoPP::StreamTransformationFilter::NO_PADDING)));
  // Cut at the first zero byte to mirror what Decrypt returns.
  return out.substr(0, out.find('\0'));
}

TEST(Encryption, DecryptReadsDamagedTextAsTheDecoderDoes) {
  const CEncryption enc = Keyed("k");
  const std::string stored =
      enc.Encrypt("a value long enough to span more than one line of Base64 text, surely");
  // Stray padding, lone characters, partial groups and non-alphabet text test how incomplete
  // Base64 quads are handled; the cuts at 30 and 31 split a four-character group, and substr(7)
  // starts in the middle of one.
  std::vector<std::string> texts = {"=",
                                    "QQ",
                                    "QQ=",
                                    "QQ==",
                                    "QQ=Q",
                                    "Q",
                                    "QUJD",
                                    "QU=JD",
                                    "\n\n\n",
                                    "-_.~",
                                    stored.substr(0, 30),
                                    stored.substr(0, 31),
                                    stored.substr(7)};
  std::string everyByte;
  for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
  texts.push_back(everyByte);
  // The fixed seed makes the 200 noisy texts the same on every run; each gets five random bytes
  // inserted at random places and is then cut to a random length, possibly zero.
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    std::string noisy = stored;
    for (int j = 0; j < 5; ++j)
      noisy.insert(random() % (noisy.size() + 1), 1, static_cast<char>(random() % 256));
    texts.push_back(noisy.substr(0, random() % (noisy.size() + 1)));
  }
  for (const auto& text : texts) EXPECT_EQ(enc.Decrypt(text), PipelineDecrypt("k", text)) << text;
}

TEST(Encryption, CopiesAndMovesKeepTheirOwnKey) {
  CEncryption original = Keyed("one");
  const std::string stored = original.Encrypt("value");
  // Copy construction and copy assignment both take the key, and a later SetKey on the original
  // leaves both copies on the old key.
  CEncryption copy = original;
  CEncryption assigned;
  assigned = original;
  original.SetKey("two");
  EXPECT_EQ(copy.Encrypt("value"), stored);
  EXPECT_EQ(assigned.Decrypt(stored), "value");
  EXPECT_NE(original.Encrypt("value"), stored);

  // Objects moved into keep the moved key as well.
  CEncryption moved = std::move(copy);
  EXPECT_EQ(moved.Encrypt("value"), stored);
  assigned = std::move(moved);
  EXPECT_EQ(assigned.Decrypt(stored), "value");

  // Without a key nothing is encrypted.
  EXPECT_THROW(CEncryption().Encrypt("value"), CryptoPP::Exception);
  EXPECT_THROW(CEncryption().Decrypt(stored), CryptoPP::Exception);
  // Copying an unkeyed object does not give the copy a key, so it throws like the original.
  const CEncryption unkeyed;
  CEncryption unkeyedCopy = unkeyed;
  EXPECT_THROW(unkeyedCopy.Encrypt("value"), CryptoPP::Exception);
}

TEST(Encryption, LengthRule) {
  // n bytes give B = 4*ceil(n/3) Base64 characters and ceil(B/72) line feeds
  // (one for n = 0); every line but the last holds 72 characters.
  const CEncryption enc = Keyed("k");
  // Worked example: 55 bytes give B = 4*19 = 76 characters, so two lines of 72 and 4 characters
  // and two feeds, 78 in all.
  for (size_t n : {0, 1, 2, 3, 4, 32, 53, 54, 55, 56, 108, 1000}) {
    const std::string stored = enc.Encrypt(std::string(n, 'a'));
    const size_t b = 4 * ((n + 2) / 3);
    const size_t feeds = n == 0 ? 1 : (b + 71) / 72;
    EXPECT_EQ(stored.size(), b + feeds) << n;
    EXPECT_EQ(stored.back(), '\n') << n;
    EXPECT_EQ(stored.find('\r'), std::string::npos) << n;
    size_t start = 0, lines = 0;
    // Every line whose feed is not the final character must hold exactly 72 characters; only the
    // last line may be shorter.
    for (size_t nl; (nl = stored.find('\n', start)) != std::string::npos; start = nl + 1, ++lines) {
      if (nl + 1 < stored.size()) {
        EXPECT_EQ(nl - start, 72u) << n;
      }
    }
    EXPECT_EQ(lines, feeds) << n;
  }
  // 32 bytes make 44 characters plus one feed, 45; 54 bytes make exactly one full line, 73.
  EXPECT_EQ(enc.Encrypt(std::string(32, 'a')).size(), 45u);
  EXPECT_EQ(enc.Encrypt(std::string(54, 'a')).size(), 73u);
  const std::string two = enc.Encrypt(std::string(55, 'a'));
  EXPECT_EQ(two.size(), 78u);
  // The second line holds the four remaining characters and its feed.
  EXPECT_EQ(two.substr(73), two.substr(73, 4) + "\n");
}

TEST(Encryption, EdgeCases) {
  const CEncryption enc = Keyed("user key");
  EXPECT_EQ(enc.Encrypt(""), "\n");
  EXPECT_EQ(enc.Decrypt("\n"), "");
  EXPECT_EQ(enc.Decrypt(""), "");
  // The same key and text always give the same stored value because the vector is fixed, while two
  // different keys give different values.
  EXPECT_EQ(enc.Encrypt("same"), enc.Encrypt("same"));
  EXPECT_NE(Keyed(keyward::builtin::kDataKey).Encrypt("same"),
            Keyed(keyward::builtin::kCheckKey).Encrypt("same"));

  const std::string plain = "a secret value of some length";
  // A wrong key yields neither an error nor the plain text, and the result is never longer than
  // the plain text because decryption stops at the first zero byte.
  const std::string wrong = Keyed("other key").Decrypt(enc.Encrypt(plain));
  EXPECT_LE(wrong.size(), plain.size());
  EXPECT_NE(wrong, plain);

  // Decrypted bytes are cut at the first zero byte.
  EXPECT_EQ(enc.Decrypt(enc.Encrypt(std::string("ab\0cd", 5))), "ab");
  // Characters outside the alphabet are skipped.
  std::string noisy = enc.Encrypt(plain);
  // A carriage return, a line feed and an asterisk inserted into the Base64 are ignored by
  // decryption.
  noisy.insert(10, "\r\n*");
  EXPECT_EQ(enc.Decrypt(noisy), plain);
}

TEST(Encryption, Integers) {
  const CEncryption enc = Keyed("k");
  for (int v : {0, 7, -7, 123456, INT_MAX, INT_MIN}) EXPECT_EQ(enc.DecryptInt(enc.EncryptInt(v)), v);
  // Integers are stored as the encryption of their decimal text.
  EXPECT_EQ(enc.EncryptInt(42), enc.Encrypt("42"));
  // DecryptInt skips leading whitespace, takes an optional sign and stops at the first non-digit;
  // no digits give 0, a space after the sign counts as no digits, and values beyond int are
  // clamped to INT_MAX or INT_MIN.
  const struct {
    const char* text;
    int value;
  } cases[] = {{" 42abc", 42},
               {"\t-3", -3},
               {"+5", 5},
               {"abc", 0},
               {"", 0},
               {"- 4", 0},
               {"99999999999", INT_MAX},
               {"-99999999999", INT_MIN}};
  for (const auto& c : cases) EXPECT_EQ(enc.DecryptInt(enc.Encrypt(c.text)), c.value) << c.text;
}

TEST(Encryption, FilesRoundTripAndReportErrors) {
  kwtest::TempDir dir;
  std::string content;
  // 31 is odd, so i*31 % 256 runs through all 256 byte values; 70000 bytes span many Base64 lines.
  for (int i = 0; i < 70000; ++i) content += static_cast<char>(i * 31 % 256);
  kwtest::WriteFileBytes(dir.File("in.bin"), content);
  const CEncryption enc = Keyed("file key");
  const std::string stored = enc.EncryptFile(dir.File("in.bin"));
  // The stored value is the encrypted Base64 text of the file.
  const std::string base64 = enc.Decrypt(stored);
  // The file's Base64 text is split into 72-character lines, so its 73rd character is a feed.
  EXPECT_EQ(base64.substr(72, 1), "\n");
  // DecryptToFile returns 1 on success and writes the original bytes back.
  EXPECT_EQ(enc.DecryptToFile(stored, dir.File("out.bin")), 1);
  EXPECT_EQ(kwtest::ReadFileBytes(dir.File("out.bin")), content);

  kwtest::WriteFileBytes(dir.File("empty"), "");
  // An empty file's Base64 text is one line feed.
  const std::string emptyStored = enc.EncryptFile(dir.File("empty"));
  EXPECT_EQ(emptyStored, enc.Encrypt("\n"));
  EXPECT_EQ(enc.DecryptToFile(emptyStored, dir.File("out.bin")), 1);
  EXPECT_EQ(kwtest::ReadFileBytes(dir.File("out.bin")), "");

  // An unreadable input file, or an output path in a missing folder, throws CryptoPP::Exception
  // instead of returning a code.
  EXPECT_THROW(enc.EncryptFile(dir.File("missing")), CryptoPP::Exception);
  EXPECT_THROW(enc.DecryptToFile(stored, dir.File("no/such/folder/out")), CryptoPP::Exception);
}

TEST(CheckString, VerifiesOnlyItsOwnKey) {
  const std::string check = MakeCheckString("right");
  // 45 characters is the length rule's size for 32 plain bytes.
  EXPECT_EQ(check.size(), 45u);
  EXPECT_TRUE(CheckStringMatches("right", check));
  // A change of case, a trailing space, the empty key and the built-in check key all fail against
  // the check string made for "right".
  for (const char* other : {"", "Right", "right ", "wrong", keyward::builtin::kCheckKey}) {
    EXPECT_FALSE(CheckStringMatches(other, check)) << other;
  }
  // An empty key still makes a check string that verifies itself.
  EXPECT_TRUE(CheckStringMatches("", MakeCheckString("")));
}

}  // namespace
