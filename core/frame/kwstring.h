#pragma once
// The library side of KwString and the argument conventions of the exports.
#include <string>

struct KwString {
  std::string text;
};

namespace keyward {

// A by-value string argument; NULL reads as "".
inline std::string Arg(const char* text) { return text ? std::string(text) : std::string(); }

// Reads an in/out string; NULL reads as "".
inline std::string Read(const KwString* s) { return s ? s->text : std::string(); }

// Assigns an out string; a NULL pointer is skipped.
inline void Assign(KwString* out, std::string value) {
  if (out) out->text = std::move(value);
}

// A value for a line of "name<TAB>value" lists: backslash, tab and line
// feed written \\, \t and \n.
inline std::string EscapeLineValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '\\')
      out += "\\\\";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

// Assigns an int out argument; a NULL pointer is skipped.
inline void Assign(int* out, int value) {
  if (out) *out = value;
}

}  // namespace keyward
