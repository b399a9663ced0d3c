#include "core/totp/one_time_code.h"

#include <liboath/oath.h>
#include <sodium.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

namespace keyward {
namespace {

constexpr std::string_view kScheme = "otpauth://";

void EnsureOath() {
  static std::once_flag once;
  // If oath_init throws, std::call_once leaves the flag unset, so the next computation tries to
  // start the library again.
  std::call_once(once, [] {
    if (oath_init() != OATH_OK) throw OtpError("The one-time code library could not start.");
  });
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The cast to unsigned char keeps tolower defined for bytes above 127.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// %XX escapes and "+" as written in an address's query.
std::string PercentDecode(std::string_view text, bool plusIsBlank) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%') {
      // The test i + 2 < size means both digits exist. For example, "a%2Fb" gives "a/b", while a
      // trailing "%4" or "%G1" throws.
      const int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
      const int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
      if (high < 0 || low < 0) throw OtpError("The address has a broken %-escape.");
      out += static_cast<char>(high * 16 + low);
      // Steps over the two hex digits; the loop's ++i then moves past the escape.
      i += 2;
    } else if (text[i] == '+' && plusIsBlank) {
      out += ' ';
    } else {
      out += text[i];
    }
  }
  return out;
}

// Base32 (RFC 4648) as sites print it: blanks and dashes between groups,
// any case, padding optional.
SecureBytes DecodeBase32(std::string_view text) {
  // Drops blanks, tabs, dashes and any '=' and upper-cases the rest, then pads with '=' to a
  // multiple of 8. A 10-character secret gets 6 '=' to reach 16.
  std::string clean;
  for (const char c : text) {
    if (c == ' ' || c == '-' || c == '=' || c == '\t') continue;
    clean += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  // A text made only of separators, such as "- -", ends up empty here.
  if (clean.empty()) throw OtpError("The secret is empty.");
  while (clean.size() % 8 != 0) clean += '=';
  char* bytes = nullptr;
  size_t size = 0;
  const int rc = oath_base32_decode(clean.data(), clean.size(), &bytes, &size);
  sodium_memzero(clean.data(), clean.size());
  // An empty result is refused like a decoding error, and liboath's buffer is freed before the
  // throw.
  if (rc != OATH_OK || bytes == nullptr || size == 0) {
    if (bytes != nullptr) std::free(bytes);
    throw OtpError("The secret is not Base32 (letters A to Z and digits 2 to 7).");
  }
  SecureBytes key(size);
  std::copy(bytes, bytes + size, key.data());
  sodium_memzero(bytes, size);
  std::free(bytes);
  return key;
}

int ReadNumber(const std::string& name, const std::string& value, int low, int high) {
  // At most 5 digits keeps std::stoi within int. Digits only rules out signs and blanks. A value
  // such as "007" is read as 7.
  if (value.empty() || value.size() > 5 ||
      !std::all_of(value.begin(), value.end(), [](unsigned char c) { return std::isdigit(c); })) {
    throw OtpError("The " + name + " is not a number: \"" + value + "\".");
  }
  const int number = std::stoi(value);
  if (number < low || number > high) {
    throw OtpError("The " + name + " must be from " + std::to_string(low) + " to " + std::to_string(high) +
                   ", not " + value + ".");
  }
  return number;
}

OtpAlgorithm ReadAlgorithm(const std::string& value) {
  // Any case is accepted, but only the exact names, so "SHA-1" is refused.
  const std::string name = Lower(value);
  if (name == "sha1") return OtpAlgorithm::Sha1;
  if (name == "sha256") return OtpAlgorithm::Sha256;
  if (name == "sha512") return OtpAlgorithm::Sha512;
  throw OtpError("The algorithm \"" + value + "\" is not SHA1, SHA256 or SHA512.");
}

OtpSecret ParseAddress(std::string_view text) {
  // Precondition: text starts with the scheme in some case, as LooksLikeOtpAddress checks in
  // ParseOtpSecret.
  std::string_view rest = text.substr(kScheme.size());
  const size_t slash = rest.find('/');
  // The type is whatever lies between the scheme and the first '/', or all of the rest when there
  // is no '/'.
  const std::string type = Lower(rest.substr(0, slash));
  if (type == "hotp") throw OtpError("Counter-based codes (hotp) are not supported; only time-based (totp).");
  if (type != "totp" || slash == std::string_view::npos)
    throw OtpError("The address is not an otpauth://totp/ address.");
  rest.remove_prefix(slash + 1);
  const size_t question = rest.find('?');
  // The label is decoded with plusIsBlank false, so a '+' in it stays a '+'.
  const std::string label = PercentDecode(rest.substr(0, question), false);
  std::map<std::string, std::string> parameters;
  if (question != std::string_view::npos) {
    std::string_view query = rest.substr(question + 1);
    while (!query.empty()) {
      const size_t amp = query.find('&');
      const std::string_view pair = query.substr(0, amp);
      query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
      // Empty pairs from "&&" or a trailing '&' are skipped. A pair without '=' gives the name an
      // empty value.
      if (pair.empty()) continue;
      const size_t equals = pair.find('=');
      const std::string name = Lower(PercentDecode(pair.substr(0, equals), true));
      const std::string value =
          equals == std::string_view::npos ? std::string() : PercentDecode(pair.substr(equals + 1), true);
      // Names are compared after lowering, so "Secret" and "secret" in one address count as given
      // twice.
      if (!parameters.emplace(name, value).second)
        throw OtpError("The address gives \"" + name + "\" twice.");
    }
  }
  const auto secret = parameters.find("secret");
  if (secret == parameters.end()) throw OtpError("The address has no secret.");
  OtpSecret parsed;
  parsed.key = DecodeBase32(secret->second);
  // Zeroes the map's copy of the Base32 text once the key is decoded.
  sodium_memzero(secret->second.data(), secret->second.size());
  // Parameters that are absent keep the defaults of OtpSecret: SHA1, 6 digits, 30 seconds.
  if (const auto it = parameters.find("algorithm"); it != parameters.end())
    parsed.algorithm = ReadAlgorithm(it->second);
  if (const auto it = parameters.find("digits"); it != parameters.end())
    parsed.digits = ReadNumber("number of digits", it->second, 6, 8);
  if (const auto it = parameters.find("period"); it != parameters.end())
    parsed.period = ReadNumber("period", it->second, 1, 3600);
  // The label is "Issuer:account" or "account"; an issuer parameter wins.
  const size_t colon = label.find(':');
  // "Example: alice" gives issuer "Example" and account " alice", whose leading blank the next
  // line removes. An all-blank account becomes empty.
  parsed.account = colon == std::string::npos ? label : label.substr(colon + 1);
  parsed.account.erase(0, std::min(parsed.account.find_first_not_of(' '), parsed.account.size()));
  if (colon != std::string::npos) parsed.issuer = label.substr(0, colon);
  // The parameter replaces the label's issuer even when its value is empty.
  if (const auto it = parameters.find("issuer"); it != parameters.end()) parsed.issuer = it->second;
  return parsed;
}

}  // namespace

OtpSecret ParseOtpSecret(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  if (LooksLikeOtpAddress(text)) return ParseAddress(text);
  if (text.find("://") != std::string_view::npos)
    throw OtpError("The address is not an otpauth://totp/ address.");
  OtpSecret parsed;
  parsed.key = DecodeBase32(text);
  // A bare secret has the default algorithm, digits and period, with no issuer or account.
  return parsed;
}

bool LooksLikeOtpAddress(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  // Only leading blanks are skipped. A text shorter than the scheme yields a shorter prefix and so
  // is false.
  return Lower(text.substr(0, kScheme.size())) == kScheme;
}

OtpCode ComputeOtpCode(const OtpSecret& secret, int64_t unixTime) {
  EnsureOath();
  if (secret.key.empty()) throw OtpError("The secret is empty.");
  // Flags of 0 select liboath's default HMAC-SHA1.
  const int flags = secret.algorithm == OtpAlgorithm::Sha256   ? OATH_TOTP_HMAC_SHA256
                    : secret.algorithm == OtpAlgorithm::Sha512 ? OATH_TOTP_HMAC_SHA512
                                                               : 0;
  // Room for at most 8 digits and the terminator; the zero fill ends the string.
  char digits[16] = {};
  const int rc = oath_totp_generate2(reinterpret_cast<const char*>(secret.key.data()), secret.key.size(),
                                     static_cast<time_t>(unixTime), static_cast<unsigned>(secret.period), 0,
                                     static_cast<unsigned>(secret.digits), flags, digits);
  if (rc != OATH_OK) throw OtpError(std::string("No code: ") + oath_strerror(rc));
  OtpCode code;
  code.code = digits;
  sodium_memzero(digits, sizeof digits);
  // A positive remainder even for times before 1970. With period 30, time 65 gives into 5 and 25
  // seconds left; time 60 gives 30; time -1 gives into 29 and 1 left.
  const int64_t into = ((unixTime % secret.period) + secret.period) % secret.period;
  code.secondsLeft = static_cast<int>(secret.period - into);
  return code;
}

std::string GroupOtpDigits(const std::string& code) {
  // An odd length puts the shorter group first: "1234567" becomes "123 4567". A one-digit or empty
  // code comes back unchanged.
  const size_t first = code.size() / 2;
  return first == 0 ? code : code.substr(0, first) + " " + code.substr(first);
}

}  // namespace keyward
