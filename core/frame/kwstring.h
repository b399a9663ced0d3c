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

// Assigns an int out argument; a NULL pointer is skipped.
inline void Assign(int* out, int value) {
  if (out) *out = value;
}

}  // namespace keyward
