#pragma once
// The version of the product's files, read from the version note each one
// carries (core/frame/version_note.h).
#include <cstdint>
#include <optional>
#include <string>

namespace keyward {

struct FileVersion {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t third = 0;  // shown as the build
  std::uint16_t fourth = 0;

  bool operator==(const FileVersion&) const = default;
};

// The version note of the file at path; nothing for a missing file, a file
// that is not ELF or is damaged, or one without the note.
std::optional<FileVersion> ReadFileVersion(const std::string& path);

// The version of a file in the library's folder, by its bare name; nothing
// for a name with a folder part.
std::optional<FileVersion> ReadAppVersion(const std::string& fileName);

// "Version %d.%d  Build: %d" when the third number is not 0, else
// "Version %d.%d".
std::string VersionLine(const FileVersion& version);

}  // namespace keyward
