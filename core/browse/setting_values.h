#pragma once
// Single values of a settings file (INI) for the desktop window: read
// telling a missing key from an empty one, and written so that only the
// file's owner may read it.
#include <string>

namespace keyward {

// True and the value when the key exists; false and "" when it is missing.
bool ReadSettingValue(const std::string& file, const std::string& section, const std::string& key,
                      std::string& value);

// Writes key = value (the file made on first write, mode 0600). False when
// it cannot be written, or the entry does not fit on one line.
bool WriteSettingValue(const std::string& file, const std::string& section, const std::string& key,
                       const std::string& value);

}  // namespace keyward
