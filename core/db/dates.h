#pragma once
// Stored dates: UTC text "%m/%d/%Y %H:%M:%S", encrypted where stored.
#include <ctime>
#include <string>

namespace keyward {

// The given moment (default: now) as a stored date text.
std::string FormatStoredDate(std::time_t when = std::time(nullptr));

// Parses a stored date (month/day/year, optionally with a 24-hour time) as
// UTC; false when the text is not a valid date.
bool ParseStoredDate(const std::string& text, std::time_t& when);

// The stored date in local time, formatted for the user's locale, with or
// without the time; "" for an empty or unreadable text.
std::string StoredDateToLocalText(const std::string& stored, int withTime);

}  // namespace keyward
