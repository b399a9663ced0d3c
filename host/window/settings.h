#pragma once
// The library's settings file, read and written through its exports, and the
// keys the window acts on.
#include <string>
#include <vector>

#include "host/library.h"

namespace host {

inline constexpr char kOptionsSection[] = "Options";
inline constexpr char kRecentFilesSection[] = "Recent File List";

// The value of section/key, or fallback when the key is missing.
std::string ReadSetting(const Library& lib, const char* section, const char* key,
                        const std::string& fallback);
// The leading decimal number of the value, or fallback when the key is
// missing or holds no number.
int ReadIntSetting(const Library& lib, const char* section, const char* key, int fallback);
// False when the library could not write it (reported).
bool WriteSetting(const Library& lib, const char* section, const char* key, const std::string& value);

// The records of an export's lines: one per line, fields split at tabs,
// "\\", "\t" and "\n" escapes undone.
std::vector<std::vector<std::string>> SplitExportLines(const std::string& lines);

}  // namespace host
