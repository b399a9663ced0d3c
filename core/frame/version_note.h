#pragma once
// The version note that the library and the host program carry: an ELF note
// of owner "Keyward" and type 1 whose descriptor is the four version numbers
// (major, minor, third, fourth) as 16-bit integers in the file's byte order,
// in the section ".note.keyward.version". `readelf -n` shows it; the numbers
// come from the project version of the build.
#include <cstdint>

namespace keyward {

inline constexpr char kVersionNoteOwner[] = "Keyward";
inline constexpr std::uint32_t kVersionNoteType = 1;

}  // namespace keyward
