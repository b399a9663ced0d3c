#pragma once
// Text as the system stores it (8-bit bytes) and as widgets show it.
// New text is UTF-8; older byte texts such as the "No." sign 0xB9 of the
// Windows Cyrillic code page stay byte for byte and are decoded per byte.
#include <QString>
#include <string>
#include <string_view>

namespace platform {

// UTF-8, with every byte that is not part of a valid UTF-8 sequence read as
// Windows-1251.
QString DecodeText(std::string_view bytes);

// The bytes of a widget's text: UTF-8.
std::string EncodeText(const QString& text);

}  // namespace platform
