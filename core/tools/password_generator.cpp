/*
 * Loads and saves the password generator's settings in the PwdGen section of a settings file,
 * builds the character pool from the four selected sets, and draws passwords from that pool with
 * words from a RandomWordSource such as SecureRandomWord. LoadGeneratorSettings leaves the length
 * as plain digits capped at kMaxGeneratorLength and reads each flag leniently, so GeneratorLength
 * and CharacterPool get clean input. GeneratePassword picks each character through UniformIndex,
 * which drops random words that would bias the pick. StrengthBits gives length times log2 of the
 * pool size, rounded down, for generator settings through StrengthText and for any password
 * through PasswordStrengthBits.
 */
#include "core/tools/password_generator.h"

#include <sys/random.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iterator>
#include <system_error>

#include "core/frame/settings.h"

namespace keyward {
namespace {

constexpr char kSection[] = "PwdGen";
constexpr char kKeyLength[] = "m_strLength";
constexpr char kKeyLowerCase[] = "m_bLowerCase";
constexpr char kKeyUpperCase[] = "m_bUpperCase";
constexpr char kKeyNumber[] = "m_bNumber";
constexpr char kKeySpecial[] = "m_bSpecial";

constexpr char kLowerCase[] = "abcdefghijklmnopqrstuvwxyz";
constexpr char kUpperCase[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kNumbers[] = "0123456789";
constexpr char kSpecial[] = "!#$%&()+=?@";

// An empty text is not digits, so an empty setting falls to the default in both callers.
bool IsDigits(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// A flag stored as a whole decimal number (nonzero: selected); anything
// else, and a missing key, gives the default.
bool ReadFlag(const char* key, bool defaultValue) {
  const std::string text = ReadSettingString(kSection, key, "");
  const bool hasSign = !text.empty() && (text[0] == '-' || text[0] == '+');
  const std::string digits = hasSign ? text.substr(1) : text;
  if (!IsDigits(digits)) return defaultValue;
  return digits.find_first_not_of('0') != std::string::npos;
}

}  // namespace

// Reads only the leading digits and stops at the first other character: "12ab" gives 12, "" and
// "abc" give 0; it returns the cap as soon as it is reached, so a long digit string cannot
// overflow value.
int GeneratorLength(const std::string& lengthText) {
  int value = 0;
  for (char c : lengthText) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    if (value >= kMaxGeneratorLength) return kMaxGeneratorLength;
  }
  return value;
}

GeneratorSettings LoadGeneratorSettings(const std::string& settingsPath) {
  // The settings file is set before any read, since the reads below name only a section and key.
  SetSettingsFile(settingsPath);
  const GeneratorSettings defaults;
  GeneratorSettings settings;
  const std::string length = ReadSettingString(kSection, kKeyLength, defaults.length);
  // A stored length that is not all digits (a sign included) falls to the default, one at or above
  // the cap is stored as the cap, so settings.length is always plain digits.
  if (!IsDigits(length)) {
    settings.length = defaults.length;
  } else if (GeneratorLength(length) >= kMaxGeneratorLength) {
    settings.length = std::to_string(kMaxGeneratorLength);
  } else {
    settings.length = length;
  }
  settings.lowerCase = ReadFlag(kKeyLowerCase, defaults.lowerCase);
  settings.upperCase = ReadFlag(kKeyUpperCase, defaults.upperCase);
  settings.numbers = ReadFlag(kKeyNumber, defaults.numbers);
  settings.special = ReadFlag(kKeySpecial, defaults.special);
  return settings;
}

void SaveGeneratorSettings(const std::string& settingsPath, const GeneratorSettings& settings) {
  SetSettingsFile(settingsPath);
  WriteSettingString(kSection, kKeyLength, settings.length);
  // Flags are written as 1 or 0, which ReadFlag reads back as true or false.
  WriteSettingInt(kSection, kKeyLowerCase, settings.lowerCase ? 1 : 0);
  WriteSettingInt(kSection, kKeyUpperCase, settings.upperCase ? 1 : 0);
  WriteSettingInt(kSection, kKeyNumber, settings.numbers ? 1 : 0);
  WriteSettingInt(kSection, kKeySpecial, settings.special ? 1 : 0);
}

// With all four sets the pool is 26 + 26 + 10 + 11 = 73 characters, in the order lower, upper,
// digits, special.
std::string CharacterPool(const GeneratorSettings& settings) {
  std::string pool;
  if (settings.lowerCase) pool += kLowerCase;
  if (settings.upperCase) pool += kUpperCase;
  if (settings.numbers) pool += kNumbers;
  if (settings.special) pool += kSpecial;
  return pool;
}

bool CanGenerate(const GeneratorSettings& settings) {
  // Only the length text "0" counts as zero here; the pool must also have a character.
  return !CharacterPool(settings).empty() && settings.length != "0";
}

// For example all four sets and length "16" give floor(16 × log2 73) = floor(16 × 6.19) = 99,
// shown as "99 bit".
std::string StrengthText(const GeneratorSettings& settings) {
  return std::to_string(StrengthBits(CharacterPool(settings).size(),
                                     static_cast<size_t>(GeneratorLength(settings.length)))) +
         " bit";
}

int StrengthBits(size_t poolSize, size_t length) {
  // No pool size of the generator's, nor of PasswordStrengthBits (sums of
  // 26, 26, 10, 11 and 33), is a power of two, so the product is never an
  // integer that rounding could push below itself.
  if (poolSize == 0 || length == 0) return 0;
  // Either factor zero gives 0 above, which also keeps log2 away from 0.
  return static_cast<int>(std::floor(static_cast<double>(length) * std::log2(static_cast<double>(poolSize))));
}

// Each character class found in the password adds its whole set to the pool: "ab1!" gives 26 + 10
// + 11 = 47 and length 4, so floor(4 × 5.55) = 22 bits.
int PasswordStrengthBits(const std::string& password) {
  bool lower = false, upper = false, digit = false, special = false, other = false;
  size_t length = 0;
  for (const char c : password) {
    const auto byte = static_cast<unsigned char>(c);
    // A UTF-8 continuation byte belongs to the character before it.
    if ((byte & 0xC0) == 0x80) continue;
    ++length;
    if (c >= 'a' && c <= 'z')
      lower = true;
    else if (c >= 'A' && c <= 'Z')
      upper = true;
    else if (c >= '0' && c <= '9')
      digit = true;
    else if (byte < 0x80 && std::strchr(kSpecial, c) != nullptr && c != '\0')
      special = true;
    else
      other = true;
  }
  // std::size of each character array counts its terminating zero, hence the minus one.
  const size_t pool = (lower ? std::size(kLowerCase) - 1 : 0) + (upper ? std::size(kUpperCase) - 1 : 0) +
                      (digit ? std::size(kNumbers) - 1 : 0) + (special ? std::size(kSpecial) - 1 : 0) +
                      (other ? kOtherCharacterPool : 0);
  return StrengthBits(pool, length);
}

uint32_t SecureRandomWord() {
  uint32_t word = 0;
  auto* bytes = reinterpret_cast<unsigned char*>(&word);
  size_t done = 0;
  // getrandom may fill fewer bytes than asked, so the loop carries on from done until all four are
  // filled; EINTR is retried and any other error throws.
  while (done < sizeof word) {
    const ssize_t got = getrandom(bytes + done, sizeof word - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "cannot read the system's random source");
    }
    done += static_cast<size_t>(got);
  }
  return word;
}

// n must be nonzero, since range % 0 is undefined; GeneratePassword calls this only with a
// non-empty pool.
size_t UniformIndex(size_t n, const RandomWordSource& next) {
  const uint64_t range = uint64_t{1} << 32;
  // The largest multiple of n within the range: words at or above it would
  // favour the low indexes.
  const uint64_t limit = range - range % n;
  for (;;) {
    const uint64_t word = next();
    if (word < limit) return static_cast<size_t>(word % n);
  }
}

std::string GeneratePassword(const GeneratorSettings& settings, const RandomWordSource& next) {
  const std::string pool = CharacterPool(settings);
  const int length = GeneratorLength(settings.length);
  std::string password;
  // An empty pool or a length of 0 gives an empty password.
  if (pool.empty() || length <= 0) return password;
  password.reserve(static_cast<size_t>(length));
  for (int i = 0; i < length; ++i) password += pool[UniformIndex(pool.size(), next)];
  return password;
}

}  // namespace keyward
