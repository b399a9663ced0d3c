/*
 * Checks DecodeText and EncodeText. Decoding reads UTF-8 and takes each byte outside a valid UTF-8
 * sequence as a Windows-1251 character on its own. Encoding writes plain UTF-8.
 */
#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  QString shown;
};

TEST(DecodeText, Utf8WithWindows1251FallbackPerByte) {
  // Overlong forms, encoded surrogates and lone lead bytes are not valid UTF-8, so each of their
  // bytes is decoded alone; 0x98, unassigned in 1251, keeps its value as U+0098.
  const DecodeCase cases[] = {
      {"ascii", "abc", "abc"},
      {"empty", "", ""},
      {"utf8 cyrillic", "\xD0\x9F\xD0\xB0\xD1\x80", QString::fromUtf8("Пар")},
      {"number sign byte", "Error \xB9 5", QString::fromUtf8("Error № 5")},
      {"utf8 and 1251 mixed", "\xE2\x84\x96 \xB9", QString::fromUtf8("№ №")},
      {"lone lead byte at end", "x\xD0", QString::fromUtf8("xР")},
      {"overlong slash", "\xC0\xAF", QString::fromUtf8("АЇ")},
      {"surrogate encoded", "\xED\xA0\x80", QString::fromUtf8("нGЂ").replace('G', QChar(0x00A0))},
      {"four-byte emoji", "\xF0\x9F\x94\x91", QString::fromUtf8("🔑")},
      {"unassigned 0x98", "\x98", QString(QChar(0x0098))},
      {"lead byte then ascii", "\xC3(", QString::fromUtf8("Г(")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(platform::DecodeText(c.bytes), c.shown) << c.name;
  }
}

TEST(EncodeText, IsUtf8AndRoundTripsValidText) {
  const QString text = QString::fromUtf8("Пароль № 1 🔑");
  EXPECT_EQ(platform::EncodeText(text), text.toUtf8().toStdString());
  // Decoding what was encoded gives the text back.
  EXPECT_EQ(platform::DecodeText(platform::EncodeText(text)), text);
}

}  // namespace
