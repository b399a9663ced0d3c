#pragma once
// The password generator's data: its settings (section "PwdGen" of the
// caller's settings file), the character pool, when Generate is allowed, the
// strength text and the drawing of passwords from the system's secure random
// source. The dialog (password_generator_dlg.h) only shows and edits these.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace keyward {

// The longest password the length box and its arrows allow.
inline constexpr int kMaxGeneratorLength = 10000;

struct GeneratorSettings {
  std::string length = "10";  // the length box's text, as typed
  bool lowerCase = true;
  bool upperCase = true;
  bool numbers = true;
  bool special = false;
};

// Reads "PwdGen" from the settings file. A missing file, section or key
// gives its default; so does a value that is not a number (a length with
// anything but digits, a flag that is not a whole number). A length above
// kMaxGeneratorLength reads as kMaxGeneratorLength.
GeneratorSettings LoadGeneratorSettings(const std::string& settingsPath);

// Writes the five keys (flags as 0 or 1).
void SaveGeneratorSettings(const std::string& settingsPath, const GeneratorSettings& settings);

// The length text as a number: its leading decimal digits (none give 0),
// at most kMaxGeneratorLength.
int GeneratorLength(const std::string& lengthText);

// The characters of the selected classes, in this order: a-z, A-Z, 0-9,
// then the special symbols ! # $ % & ( ) + = ? @.
std::string CharacterPool(const GeneratorSettings& settings);

// Generate is allowed when a class is selected and the length is not "0"
// ("00" and "" are allowed and make an empty password).
bool CanGenerate(const GeneratorSettings& settings);

// "<n> bit": the length times log2 of the pool size, rounded down; 0 when
// the pool or the length is empty.
std::string StrengthText(const GeneratorSettings& settings);

// The measure behind StrengthText: length times log2 of the pool size,
// rounded down; 0 when either is 0.
int StrengthBits(size_t poolSize, size_t length);

// Characters outside the generator's four classes (other ASCII symbols and
// the space, control bytes, anything beyond ASCII) count as one more class
// of this size: the 33 printable ASCII characters that are neither letters
// nor digits.
inline constexpr size_t kOtherCharacterPool = 33;

// A given password measured as the generator measures its own: the pool is
// the sum of the classes its characters come from (a-z 26, A-Z 26, 0-9 10,
// the special symbols 11, anything else kOtherCharacterPool), the length
// its count of characters (a UTF-8 sequence counts once).
int PasswordStrengthBits(const std::string& password);

// A source of uniformly random 32-bit words.
using RandomWordSource = std::function<uint32_t()>;

// A word from the kernel's random source (getrandom); throws
// std::system_error when it cannot be read.
uint32_t SecureRandomWord();

// A uniform index from 0 to n - 1 (n > 0): words from the top, incomplete
// stretch of the 32-bit range are drawn again, so no index is likelier than
// another.
size_t UniformIndex(size_t n, const RandomWordSource& next);

// A password of GeneratorLength(settings.length) characters, each drawn
// independently from the pool; "" when nothing is selected or the length is
// 0.
std::string GeneratePassword(const GeneratorSettings& settings,
                             const RandomWordSource& next = SecureRandomWord);

}  // namespace keyward
