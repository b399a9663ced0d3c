#pragma once
// Reading one note out of an ELF file (a program or shared library) without
// loading it: the note sections named by the section headers, or, when the
// file has none, the note segments of the program headers. Damaged or
// truncated files are read as far as they are sound and never trusted:
// every offset and size is checked against the file before it is used.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The descriptor of the first note with this owner name and type; nothing
// when the file is missing, is not ELF, is damaged, or holds no such note.
std::optional<std::string> ReadElfNote(const std::string& path, std::string_view owner, std::uint32_t type);

}  // namespace platform
