#pragma once
// The library's settings file, read and written through its exports, and the
// keys the window acts on (numbers: ReadIntSetting of view_support.h).
#include <string>

#include "host/library.h"

namespace host {

inline constexpr char kOptionsSection[] = "Options";
inline constexpr char kRecentFilesSection[] = "Recent File List";

// Where the window keeps its own look (QSettings): placement, list columns.
inline constexpr char kWindowSettingsCompany[] = "Zorvik Software";
inline constexpr char kWindowSettingsProduct[] = "Password Manager";
inline constexpr char kWindowSettingsGroup[] = "Keyward/MainWindow";

// The value of section/key, or fallback when the key is missing.
std::string ReadSetting(const Library& lib, const char* section, const char* key,
                        const std::string& fallback);
// False when the library could not write it (reported).
bool WriteSetting(const Library& lib, const char* section, const char* key, const std::string& value);

}  // namespace host
