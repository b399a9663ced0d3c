// One-time codes: RFC 6238's own test vectors, and the secrets users paste.
#include "core/totp/one_time_code.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using keyward::ComputeOtpCode;
using keyward::OtpAlgorithm;
using keyward::OtpError;
using keyward::ParseOtpSecret;

// RFC 6238 appendix B: the ASCII seeds "1234567890" repeated to 20, 32 and
// 64 bytes, 8 digits, 30-second steps.
std::string Base32Of(const std::string& bytes) {
  // Encodes bytes as Base32 without '=' padding. Only the low `bits` bits of buffer are still to
  // be written; higher bits are never read again, so it does not matter that they pile up or fall
  // off the top.
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";
  std::string out;
  unsigned buffer = 0;
  int bits = 0;
  for (const unsigned char c : bytes) {
    buffer = (buffer << 8) | c;
    bits += 8;
    // Each byte adds 8 bits and each character takes 5, so at most 12 bits wait here: 10 bytes
    // give 80 bits and exactly 16 characters, 20 bytes give 160 bits and 32.
    while (bits >= 5) {
      out += kAlphabet[(buffer >> (bits - 5)) & 31];
      bits -= 5;
    }
  }
  // A last group of fewer than 5 bits is filled with zero bits on the right; 32 bytes are 256
  // bits, that is 51 full characters and one of 1 bit.
  if (bits > 0) out += kAlphabet[(buffer << (5 - bits)) & 31];
  return out;
}

// Repeats the digits and cuts to size: 32 bytes take four copies, 40 characters, trimmed to 32.
std::string Seed(size_t size) {
  std::string seed;
  while (seed.size() < size) seed += "1234567890";
  return seed.substr(0, size);
}

TEST(OneTimeCode, MatchesTheVectorsOfRfc6238) {
  struct Vector {
    int64_t time;
    const char* sha1;
    const char* sha256;
    const char* sha512;
  };
  // The last time needs 64 bits, so counters beyond the 32-bit range of seconds are checked too.
  const Vector vectors[] = {
      {59, "94287082", "46119246", "90693936"},         {1111111109, "07081804", "68084774", "25091201"},
      {1111111111, "14050471", "67062674", "99943326"}, {1234567890, "89005924", "91819424", "93441116"},
      {2000000000, "69279037", "90698825", "38618901"}, {20000000000, "65353130", "77737706", "47863826"},
  };
  const struct {
    const char* name;
    size_t seedSize;
    // Pointer to a member of Vector, so one loop reads the column of expected codes that belongs
    // to each algorithm.
    const char* Vector::*code;
  } algorithms[] = {
      {"SHA1", 20, &Vector::sha1}, {"SHA256", 32, &Vector::sha256}, {"SHA512", 64, &Vector::sha512}};
  for (const auto& algorithm : algorithms) {
    const std::string uri =
        "otpauth://totp/Test:ann@example.com?secret=" + Base32Of(Seed(algorithm.seedSize)) +
        "&algorithm=" + algorithm.name + "&digits=8&period=30";
    const auto secret = ParseOtpSecret(uri);
    for (const Vector& v : vectors) {
      EXPECT_EQ(ComputeOtpCode(secret, v.time).code, v.*algorithm.code) << algorithm.name << " at " << v.time;
    }
  }
}

TEST(OneTimeCode, ReadsAddressesAndBareSecrets) {
  // Surrounding spaces, percent and plus escapes, lower-case names and Base32, dashes and spaces
  // inside the secret and an unknown parameter are all accepted; the 16 secret characters give 10
  // bytes.
  const auto full = ParseOtpSecret(
      "  otpauth://totp/Example%20Bank:ann%40example.com?secret=gezd-gnbv gy3t-qojq&issuer=Example+Bank"
      "&algorithm=sha256&digits=7&period=60&image=x ");
  EXPECT_EQ(full.issuer, "Example Bank");
  EXPECT_EQ(full.account, "ann@example.com");
  EXPECT_EQ(full.algorithm, OtpAlgorithm::Sha256);
  EXPECT_EQ(full.digits, 7);
  EXPECT_EQ(full.period, 60);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(full.key.data()), full.key.size()), "1234567890");

  // Defaults: SHA1, 6 digits, 30 seconds; the time left counts down.
  const auto bare = ParseOtpSecret("GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ");
  EXPECT_EQ(bare.algorithm, OtpAlgorithm::Sha1);
  const auto code = ComputeOtpCode(bare, 59);
  EXPECT_EQ(code.code, "287082");  // the last six digits of the SHA1 vector
  // 59 is one second before the 30-second step that ends at 60; at 60 a new step starts with all
  // 30 seconds left.
  EXPECT_EQ(code.secondsLeft, 1);
  EXPECT_EQ(ComputeOtpCode(bare, 60).secondsLeft, 30);
}

TEST(OneTimeCode, BadSecretsSayWhatIsWrong) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"", "empty"},
      {"otpauth://hotp/x?secret=GEZDGNBV&counter=1", "hotp"},
      {"otpauth://totp/x?issuer=Bank", "no secret"},
      {"otpauth://totp/x?secret=GEZD&secret=GEZD", "twice"},
      {"otpauth://totp/x?secret=GEZ1GNBV", "Base32"},
      {"otpauth://totp/x?secret=GEZDGNBV&digits=9", "from 6 to 8"},
      {"otpauth://totp/x?secret=GEZDGNBV&digits=six", "not a number"},
      {"otpauth://totp/x?secret=GEZDGNBV&period=0", "from 1 to 3600"},
      {"otpauth://totp/x?secret=GEZDGNBV&algorithm=MD5", "SHA1, SHA256 or SHA512"},
      {"otpauth://totp/x%2?secret=GEZDGNBV", "%-escape"},
      {"https://example.com/?secret=GEZDGNBV", "otpauth://totp/"},
  };
  // Each text must throw OtpError with the expected words in its message; returning at all is a
  // failure.
  for (const auto& c : cases) {
    try {
      ParseOtpSecret(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const OtpError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.text << ": " << e.what();
    }
  }
}

}  // namespace
