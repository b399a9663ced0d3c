#include "core/options/app_version.h"

#include <cstdio>
#include <cstring>

#include "core/frame/library.h"
#include "core/frame/version_note.h"
#include "platform/elf_note.h"

namespace keyward {

std::optional<FileVersion> ReadFileVersion(const std::string& path) {
  const auto note = platform::ReadElfNote(path, kVersionNoteOwner, kVersionNoteType);
  if (!note || note->size() != 8) return std::nullopt;
  // The numbers are in the file's byte order, which is ours: the library only
  // reads the files of its own build.
  std::uint16_t numbers[4];
  std::memcpy(numbers, note->data(), sizeof numbers);
  return FileVersion{numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::optional<FileVersion> ReadAppVersion(const std::string& fileName) {
  if (fileName.empty() || fileName == "." || fileName == ".." || fileName.find('/') != std::string::npos)
    return std::nullopt;
  return ReadFileVersion(LibraryFolder() + fileName);
}

std::string VersionLine(const FileVersion& version) {
  char line[64];
  if (version.third != 0) {
    std::snprintf(line, sizeof line, "Version %d.%d  Build: %d", version.major, version.minor, version.third);
  } else {
    std::snprintf(line, sizeof line, "Version %d.%d", version.major, version.minor);
  }
  return line;
}

}  // namespace keyward
