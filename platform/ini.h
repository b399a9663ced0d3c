#pragma once
// INI files with the Windows private-profile behaviour: section and key
// names compare case-insensitively, the first match wins, blanks around names
// and values are trimmed, integers read as the leading decimal number, lines
// the reader does not understand are kept, and a write makes the file, the
// section and any missing folder. Nothing is cached: every call reads or
// rewrites the file.
#include <string>

namespace platform {

// The value, at most bufferSize - 1 bytes of it; the default when the file,
// section or key is missing.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& file,
                                    size_t bufferSize = 4096);

// The value's leading decimal number (optional sign; 0 without digits); the
// default when the key is missing.
int GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                         const std::string& file);

// Writes key = value. False when the file cannot be written, and for an
// entry that does not fit on one line (a CR, LF or NUL anywhere, an "=" in
// the key, a "]" in the section name): nothing is written then.
bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file);

// Removes a key (false when the file cannot be written).
bool DeletePrivateProfileKey(const std::string& section, const std::string& key, const std::string& file);

}  // namespace platform
