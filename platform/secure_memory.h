#pragma once
// Clearing secrets before their memory is released.
#include <string.h>

#include <string>

namespace platform {

// Overwrites the text's bytes with zeros (a store the compiler keeps).
inline void WipeString(std::string& text) {
  if (!text.empty()) explicit_bzero(text.data(), text.size());
}

}  // namespace platform
