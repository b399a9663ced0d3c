// The password generator's data: settings with their defaults, the pool in
// class order, the Generate rule, the strength and the drawing of
// characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/frame/settings.h"
#include "core/tools/password_generator.h"
#include "tests/support/temp_dir.h"

namespace {

using keyward::GeneratorSettings;

// Exercises the password generator through its public functions. Settings are either loaded from
// an ini file or built with Only. CharacterPool turns them into a pool, CanGenerate checks them,
// StrengthText rates them, and GeneratePassword draws from the pool, with the index choice of
// UniformIndex tested on its own against a scripted word source. Draw and Keys reduce many
// generated passwords to the sorted set of characters seen, which is compared with a Sorted pool
// to prove every character is reachable. The last tests write settings to a temporary ini file and
// read them back, including malformed stored values.
constexpr char kLower[] = "abcdefghijklmnopqrstuvwxyz";
constexpr char kUpper[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr char kDigits[] = "0123456789";
// The four strings are the expected pool pieces in the order CharacterPool joins them, 26 + 26 +
// 10 + 11 = 73 characters in all, the pool size the strength and uniformity cases rely on.
constexpr char kSpecial[] = "!#$%&()+=?@";

// Starts from a default GeneratorSettings and overrides only the class flags and the length. The
// length is text, so cases can pass "", "00" or "007" just as a settings file could hold them.
GeneratorSettings Only(bool lower, bool upper, bool numbers, bool special, const char* length) {
  GeneratorSettings settings;
  settings.lowerCase = lower;
  settings.upperCase = upper;
  settings.numbers = numbers;
  settings.special = special;
  settings.length = length;
  return settings;
}

// Every character of the passwords, counted.
std::map<char, int> Draw(const GeneratorSettings& settings, int passwords) {
  std::map<char, int> counts;
  for (int i = 0; i < passwords; ++i) {
    for (char c : keyward::GeneratePassword(settings)) ++counts[c];
  }
  return counts;
}

// std::map iterates in ascending char order, so this yields the distinct characters drawn, sorted.
// That is why expected pools are passed through Sorted, since the full pool puts lowercase before
// uppercase.
std::string Keys(const std::map<char, int>& counts) {
  std::string keys;
  for (const auto& [c, n] : counts) keys += c;
  return keys;
}

// Takes its argument by value and sorts that copy.
std::string Sorted(std::string text) {
  std::sort(text.begin(), text.end());
  return text;
}

TEST(PasswordGenerator, DefaultsMakeTenLettersAndDigitsOfFiftyNineBits) {
  kwtest::TempDir dir;
  // The fresh temporary directory holds no such file, so every field must come out at its default.
  const GeneratorSettings settings = keyward::LoadGeneratorSettings(dir.File("none.ini"));
  EXPECT_EQ(settings.length, "10");
  EXPECT_TRUE(settings.lowerCase);
  EXPECT_TRUE(settings.upperCase);
  EXPECT_TRUE(settings.numbers);
  EXPECT_FALSE(settings.special);
  EXPECT_TRUE(keyward::CanGenerate(settings));
  // 10 * log2(62) = 59.54.
  EXPECT_EQ(keyward::StrengthText(settings), "59 bit");
  const std::string password = keyward::GeneratePassword(settings);
  ASSERT_EQ(password.size(), 10u);
  // Special is off by default, so any symbol in the password would fail here.
  EXPECT_EQ(password.find_first_not_of(std::string(kLower) + kUpper + kDigits), std::string::npos)
      << password;
}

TEST(PasswordGenerator, PoolHoldsTheSelectedClassesInOrder) {
  EXPECT_EQ(keyward::CharacterPool(Only(true, true, true, true, "1")),
            std::string(kLower) + kUpper + kDigits + kSpecial);
  EXPECT_EQ(keyward::CharacterPool(Only(false, true, false, true, "1")), std::string(kUpper) + kSpecial);
  // With no class chosen the pool is empty whatever the length.
  EXPECT_EQ(keyward::CharacterPool(Only(false, false, false, false, "1")), "");
}

TEST(PasswordGenerator, StrengthIsLengthTimesTheBitsOfThePool) {
  const struct {
    GeneratorSettings settings;
    const char* strength;
  } cases[] = {
      {Only(true, true, true, false, "10"), "59 bit"},       // 10 * 5.954
      {Only(true, true, true, true, "10"), "61 bit"},        // 10 * 6.190
      {Only(false, false, false, true, "5"), "17 bit"},      // 5 * 3.459
      {Only(false, false, true, false, "3"), "9 bit"},       // 3 * 3.322
      {Only(true, true, true, true, "10000"), "61898 bit"},  // the longest
      {Only(true, true, true, false, "0"), "0 bit"},        {Only(true, true, true, false, "00"), "0 bit"},
      {Only(true, true, true, false, ""), "0 bit"},         {Only(false, false, false, false, "10"), "0 bit"},
  };
  for (const auto& row : cases) {
    // The strength is truncated, not rounded. For example, 10 * log2(73) = 61.90 gives "61 bit",
    // and 10000 * 6.190 gives 61898. An empty pool and the lengths "0", "00" and "" all give "0
    // bit".
    EXPECT_EQ(keyward::StrengthText(row.settings), row.strength)
        << row.settings.length << " " << keyward::CharacterPool(row.settings);
  }
}

TEST(PasswordGenerator, AGivenPasswordIsMeasuredOnThePoolOfTheClassesItUses) {
  const struct {
    const char* password;
    int bits;
  } cases[] = {
      {"", 0},
      {"abcdefghijkl", 56},   // 12 * log2(26)
      {"abcdefghijklm", 61},  // 13 * log2(26)
      {"Abcdefgh12", 59},     // 10 * log2(62), as the generator's default
      {"Abcdefgh1!", 61},     // 10 * log2(73), every generator class
      {"a!", 10},             // 2 * log2(26 + 11)
      {"a b", 17},            // the space is another character: 3 * log2(26 + 33)
      {"a\\b~", 23},          // backslash and tilde: one more class, 4 * log2(26 + 33)
      {"\xc3\xa9", 5},        // one character of two bytes: log2(33)
      {"aA1!\x01", 33},       // a control byte counts as another character: 5 * log2(106)
  };
  // The table implies the pool is built from classes: 26 lowercase, 26 uppercase, 10 digits, 11
  // generator symbols, plus one class of 33 that any other character joins, whether a space, a
  // backslash, a tilde, a non-ASCII letter or a control byte. The product is truncated, so 13 *
  // 4.700 = 61.1 gives 61.
  for (const auto& row : cases)
    EXPECT_EQ(keyward::PasswordStrengthBits(row.password), row.bits) << row.password;
}

TEST(PasswordGenerator, AGeneratedPasswordOfEveryClassMeasuresAsTheGeneratorSays) {
  const GeneratorSettings settings = Only(true, true, true, true, "10");
  // This sample holds all four generator classes in 10 characters, so the measured pool of 73 and
  // length of 10 match the generator's own figure.
  EXPECT_EQ(std::to_string(keyward::PasswordStrengthBits("aB3!cD4#eF")) + " bit",
            keyward::StrengthText(settings));
}

TEST(PasswordGenerator, GenerateNeedsAClassAndALengthOtherThanZero) {
  const struct {
    GeneratorSettings settings;
    bool canGenerate;
    size_t length;  // of what Generate makes
  } cases[] = {
      {Only(true, false, false, false, "7"), true, 7},   {Only(true, false, false, false, "0"), false, 0},
      {Only(true, false, false, false, "00"), true, 0},  {Only(true, false, false, false, ""), true, 0},
      {Only(true, false, false, false, "007"), true, 7}, {Only(false, false, false, false, "7"), false, 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE("length \"" + row.settings.length + "\"");
    EXPECT_EQ(keyward::CanGenerate(row.settings), row.canGenerate);
    // In these rows CanGenerate refuses only the literal "0" and an empty pool. "00" and "" pass
    // CanGenerate, yet GeneratePassword makes nothing from them, while "007" reads as 7.
    EXPECT_EQ(keyward::GeneratePassword(row.settings).size(), row.length);
  }
}

TEST(PasswordGenerator, OnlySpecialSymbolsReachesEachOfThem) {
  // 200 passwords of 5: each symbol missing from all 1000 draws has a
  // chance of (10/11)^1000, about 1e-41.
  EXPECT_EQ(Keys(Draw(Only(false, false, false, true, "5"), 200)), Sorted(kSpecial));
  // The digits are already in ascending order, so kDigits is compared as it stands.
  EXPECT_EQ(Keys(Draw(Only(false, false, true, false, "5"), 200)), kDigits);
}

TEST(PasswordGenerator, LargeSampleIsUniformOverThePool) {
  const GeneratorSettings all = Only(true, true, true, true, "10000");
  const std::string pool = keyward::CharacterPool(all);
  const int passwords = 15;  // 150000 characters, about 2055 of each of 73
  const std::map<char, int> counts = Draw(all, passwords);
  // Asserting every pool character appeared fixes the map at 73 entries, which gives the 72
  // degrees of freedom the threshold below assumes.
  ASSERT_EQ(Keys(counts), Sorted(pool));
  // 15 * 10000 / 73 is about 2054.8 expected draws per character.
  const double expected = passwords * 10000.0 / static_cast<double>(pool.size());
  double chiSquare = 0;
  for (const auto& [c, n] : counts) chiSquare += (n - expected) * (n - expected) / expected;
  // 72 degrees of freedom: the mean is 72, and 170 is exceeded by chance
  // in fewer than one run in a billion (6.7e-10).
  EXPECT_LT(chiSquare, 170.0);
}

TEST(PasswordGenerator, UniformIndexDrawsAgainFromTheTopOfTheRange) {
  // 2^32 = 58835168 * 73 + 32: the top 32 words would favour indexes 0..31.
  const uint32_t firstRejected = 4294967264u;
  std::vector<uint32_t> words = {0xFFFFFFFFu, firstRejected, firstRejected - 1};
  size_t drawn = 0;
  // UniformIndex discards any word at or above 73 * 58835168 = 4294967264 and draws again,
  // reducing the first accepted word modulo 73. Here the first two words are thrown away and
  // 4294967263 % 73 = 72. drawn counts the calls, so exactly three words must be consumed.
  const size_t index = keyward::UniformIndex(73, [&] { return words[drawn++]; });
  EXPECT_EQ(drawn, 3u);
  EXPECT_EQ(index, (firstRejected - 1) % 73);
  EXPECT_EQ(index, 72u);
}

TEST(PasswordGenerator, TwoPasswordsInARowDiffer) {
  const GeneratorSettings settings;
  std::set<std::string> passwords;
  for (int i = 0; i < 20; ++i) passwords.insert(keyward::GeneratePassword(settings));
  // Each default password carries about 59 bits, so a repeat among 20 would point to a broken
  // random source rather than chance.
  EXPECT_EQ(passwords.size(), 20u);
}

TEST(PasswordGenerator, SettingsAreWrittenAndReadBack) {
  kwtest::TempDir dir;
  const std::string file = dir.File("Keyward.ini");
  keyward::SaveGeneratorSettings(file, Only(false, true, false, true, "00"));
  keyward::SetSettingsFile(file);
  // SetSettingsFile points the generic readers at this file. A default of 9 cannot be confused
  // with a stored 0 or 1, so each read proves the key was written and holds its flag as 0 or 1.
  EXPECT_EQ(keyward::ReadSettingString("PwdGen", "m_strLength", ""), "00");
  EXPECT_EQ(keyward::ReadSettingInt("PwdGen", "m_bLowerCase", 9), 0);
  EXPECT_EQ(keyward::ReadSettingInt("PwdGen", "m_bUpperCase", 9), 1);
  EXPECT_EQ(keyward::ReadSettingInt("PwdGen", "m_bNumber", 9), 0);
  EXPECT_EQ(keyward::ReadSettingInt("PwdGen", "m_bSpecial", 9), 1);
  const GeneratorSettings back = keyward::LoadGeneratorSettings(file);
  EXPECT_EQ(back.length, "00");
  EXPECT_FALSE(back.lowerCase);
  EXPECT_TRUE(back.upperCase);
  EXPECT_FALSE(back.numbers);
  EXPECT_TRUE(back.special);
}

TEST(PasswordGenerator, BadStoredValuesReadAsTheDefaults) {
  const struct {
    const char* key;
    const char* stored;
    const char* length;  // what is read back
    bool lowerCase;
  } cases[] = {
      {"m_strLength", "-5", "10", true},
      {"m_strLength", "abc", "10", true},
      {"m_strLength", "12abc", "10", true},
      {"m_strLength", "", "10", true},
      {"m_strLength", "4294967296", "10000", true},
      {"m_strLength", "99999", "10000", true},
      {"m_strLength", "0", "0", true},
      {"m_bLowerCase", "yes", "10", true},
      {"m_bLowerCase", "", "10", true},
      {"m_bLowerCase", "0", "10", false},
      {"m_bLowerCase", "-0", "10", false},
      {"m_bLowerCase", "2", "10", true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(std::string(row.key) + "=" + row.stored);
    kwtest::TempDir dir;
    const std::string file = dir.File("Keyward.ini");
    // Each file holds a single key, so every other field must read as its default: upper on and
    // special off.
    kwtest::WriteFileBytes(file, std::string("[PwdGen]\n") + row.key + "=" + row.stored + "\n");
    const GeneratorSettings settings = keyward::LoadGeneratorSettings(file);
    // Per the table, a negative, non-numeric, partly numeric or empty length reads as "10",
    // anything above 10000, even beyond 32 bits, reads as "10000", and "0" is kept. A flag stored
    // as "0" or "-0" reads false, "2" reads true, and "yes" or "" fall back to true.
    EXPECT_EQ(settings.length, row.length);
    EXPECT_EQ(settings.lowerCase, row.lowerCase);
    EXPECT_TRUE(settings.upperCase);
    EXPECT_FALSE(settings.special);
  }
  kwtest::TempDir dir;
  const std::string other = dir.File("other.ini");
  kwtest::WriteFileBytes(other, "[General]\ntheme=2\n");
  // A file whose only section is another one leaves the defaults.
  EXPECT_EQ(keyward::LoadGeneratorSettings(other).length, "10");
  const std::string garbage = dir.File("garbage.ini");
  // The explicit length of 24 keeps the leading NUL byte in the written content. This gives binary
  // bytes and a section header with no closing bracket, which must still yield the defaults.
  kwtest::WriteFileBytes(garbage, std::string("\0\xFF[PwdGen\nm_strLength\n=\n", 24));
  EXPECT_EQ(keyward::LoadGeneratorSettings(garbage).length, "10");
}

}  // namespace
