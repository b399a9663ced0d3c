#pragma once
// One-time codes (TOTP, RFC 6238): the secret as a site hands it out, an
// "otpauth://totp/..." address or a bare Base32 text, and the code of a
// moment, computed by liboath.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/crypto/sealing.h"

namespace keyward {

// A secret that cannot be used; what() says what is wrong with it.
class OtpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class OtpAlgorithm { Sha1, Sha256, Sha512 };

struct OtpSecret {
  SecureBytes key;  // the shared secret, decoded
  OtpAlgorithm algorithm = OtpAlgorithm::Sha1;
  int digits = 6;   // 6 to 8
  int period = 30;  // seconds a code holds, 1 to 3600
  std::string issuer;
  std::string account;
};

// Reads "otpauth://totp/LABEL?secret=...&issuer=...&algorithm=SHA1|SHA256|
// SHA512&digits=6..8&period=N" or a bare Base32 secret (blanks, dashes, lower
// case and missing padding allowed). Throws OtpError.
OtpSecret ParseOtpSecret(std::string_view text);

// True for a text that starts (after blanks) with "otpauth://", any case:
// whoever types or pastes one means a one-time code secret.
bool LooksLikeOtpAddress(std::string_view text);

struct OtpCode {
  std::string code;     // digits, with leading zeros
  int secondsLeft = 0;  // until the next code
};

OtpCode ComputeOtpCode(const OtpSecret& secret, int64_t unixTime);

// The code as people read it aloud: two groups ("123 456", "1234 5678").
std::string GroupOtpDigits(const std::string& code);

}  // namespace keyward
