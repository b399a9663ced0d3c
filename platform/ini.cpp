/*
 * Reads and edits INI files line by line. Each call reads the whole file, and Find locates the
 * first matching section and the first matching key inside it, comparing names without regard to
 * case. Writes change the line list and replace the file through a temporary owner-only copy.
 * Carriage returns are dropped on reading, and every line is written back ending in "\n".
 */
#include "platform/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace platform {
namespace {

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Case is folded byte by byte, so "Options" matches "OPTIONS".
bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> ReadLines(const std::string& file) {
  std::vector<std::string> lines;
  // A missing or unreadable file reads as no lines, so reads return defaults and writes start a
  // new file.
  std::ifstream in(file, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
  }
  return lines;
}

// The section name of a "[name]" line.
std::optional<std::string> SectionOf(const std::string& line) {
  const std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  const auto close = t.find(']');
  if (close == std::string::npos) return std::nullopt;
  // Text after the first "]" is ignored: "[main] x" names "main", and "[]" names the empty
  // section.
  return Trim(t.substr(1, close - 1));
}

// The key of a "key = value" line (not a comment).
std::optional<std::string> KeyOf(const std::string& line) {
  const std::string t = Trim(line);
  // Lines starting with ";" are comments, and a line without "=" has no key.
  if (t.empty() || t.front() == ';') return std::nullopt;
  const auto eq = line.find('=');
  if (eq == std::string::npos) return std::nullopt;
  return Trim(line.substr(0, eq));
}

struct Location {
  std::optional<size_t> sectionLine;  // the first matching section header
  size_t sectionEnd = 0;              // one past its last line
  std::optional<size_t> keyLine;      // the first matching key inside it
};

Location Find(const std::vector<std::string>& lines, const std::string& section, const std::string& key) {
  Location at;
  at.sectionEnd = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    const auto name = SectionOf(lines[i]);
    if (!name) continue;
    // The next header after the match ends the section, so later sections of the same name are
    // never searched, and lines before the first header belong to no section.
    if (at.sectionLine) {
      at.sectionEnd = i;
      break;
    }
    if (SameName(*name, Trim(section))) at.sectionLine = i;
  }
  if (!at.sectionLine) return at;
  for (size_t i = *at.sectionLine + 1; i < at.sectionEnd; ++i) {
    const auto k = KeyOf(lines[i]);
    // Only the first matching key counts; a duplicate further down is neither read nor changed.
    if (k && SameName(*k, Trim(key))) {
      at.keyLine = i;
      break;
    }
  }
  return at;
}

// Writes the whole text to a new file that only its owner may read (the
// settings name the user's databases and folders).
bool WriteOwnerOnlyFile(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // An existing file keeps its old mode under O_TRUNC, and the umask can narrow the create mode,
  // so the mode is set again here.
  bool ok = fchmod(fd, 0600) == 0;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    // A write interrupted by a signal is retried, and a zero count ends the loop as a failure
    // instead of spinning.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  return close(fd) == 0 && ok;
}

// Replaces the file whole, so a reader never sees it half written.
bool WriteLines(const std::vector<std::string>& lines, const std::string& file) {
  std::error_code ec;
  const auto parent = std::filesystem::path(file).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  // The temporary file sits beside the target, so the rename stays on one file system and replaces
  // the target in one step; the process id keeps two processes from sharing a temporary name.
  const std::string temp = file + ".tmp" + std::to_string(getpid());
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  if (!WriteOwnerOnlyFile(temp, text)) {
    std::remove(temp.c_str());
    return false;
  }
  std::filesystem::rename(temp, file, ec);
  // A failed rename removes the temporary copy and leaves the old file in place.
  if (ec) std::remove(temp.c_str());
  return !ec;
}

// A line break in a value would start lines of its own (a new section, a
// new key); an "=" in a key or a "]" in a section name would be read back
// as another name. Such entries are refused whole.
bool FitsOnOneLine(const std::string& section, const std::string& key, const std::string& value) {
  auto breaks = [](const std::string& text) {
    // The length 3 puts the NUL byte into the pattern, where a plain literal would end.
    return text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos;
  };
  return !breaks(section) && !breaks(key) && !breaks(value) && key.find('=') == std::string::npos &&
         section.find(']') == std::string::npos;
}

bool Writable(const std::string& file) {
  // A missing file counts as writable because it will be created; an existing one must be writable
  // itself, since replacing it by rename needs only the directory's permission.
  if (access(file.c_str(), F_OK) == 0) return access(file.c_str(), W_OK) == 0;
  return true;
}

}  // namespace

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& file,
                                    size_t bufferSize) {
  const auto lines = ReadLines(file);
  const Location at = Find(lines, section, key);
  std::string value = defaultValue;
  if (at.keyLine) {
    const std::string& line = lines[*at.keyLine];
    // The value is everything after the first "=", trimmed, so "k = a=b " reads as "a=b".
    value = Trim(line.substr(line.find('=') + 1));
  }
  if (bufferSize == 0) return {};
  // bufferSize leaves room for a terminating byte: 4 keeps at most 3 characters, so "hello"
  // becomes "hel", and the default is cut the same way.
  if (value.size() > bufferSize - 1) value.resize(bufferSize - 1);
  return value;
}

int GetPrivateProfileInt(const std::string& section, const std::string& key, int defaultValue,
                         const std::string& file) {
  const auto lines = ReadLines(file);
  const Location at = Find(lines, section, key);
  if (!at.keyLine) return defaultValue;
  const std::string& line = lines[*at.keyLine];
  const std::string value = Trim(line.substr(line.find('=') + 1));
  size_t i = 0;
  bool negative = false;
  // Only an optional sign and then decimal digits are read, stopping at the first other character:
  // "-12px" gives -12, and a value with no digits gives 0, not the default.
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  long long n = 0;
  for (; i < value.size() && std::isdigit(static_cast<unsigned char>(value[i])); ++i) {
    n = n * 10 + (value[i] - '0');
    // Stopping once past INT_MAX + 1 keeps the long long from overflowing; the clamp below gives
    // INT_MAX or INT_MIN, while "-2147483648" still reads exactly.
    if (n > static_cast<long long>(INT_MAX) + 1) break;
  }
  n = negative ? -n : n;
  return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : static_cast<int>(n);
}

bool WritePrivateProfileString(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& file) {
  if (!FitsOnOneLine(section, key, value) || !Writable(file)) return false;
  auto lines = ReadLines(file);
  const Location at = Find(lines, section, key);
  // Spacing around "=" in this line is not kept.
  const std::string entry = Trim(key) + "=" + Trim(value);
  if (at.keyLine) {
    lines[*at.keyLine] = entry;
  } else if (at.sectionLine) {
    // After the section's last non-blank line.
    size_t insert = at.sectionEnd;
    while (insert > *at.sectionLine + 1 && Trim(lines[insert - 1]).empty()) --insert;
    // With the header at 0, keys at 1 and 2, a blank line at 3 and the next header at 4, insert
    // steps back from 4 to 3, so the blank line stays between the sections.
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert), entry);
  } else {
    // A missing section is appended at the end of the file, with the entry below it.
    lines.push_back("[" + Trim(section) + "]");
    lines.push_back(entry);
  }
  return WriteLines(lines, file);
}

bool DeletePrivateProfileKey(const std::string& section, const std::string& key, const std::string& file) {
  auto lines = ReadLines(file);
  const Location at = Find(lines, section, key);
  // A missing key counts as success without any write, even when the file is read-only.
  if (!at.keyLine) return true;
  if (!Writable(file)) return false;
  // Only the first matching line is removed; later duplicates remain.
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(*at.keyLine));
  return WriteLines(lines, file);
}

}  // namespace platform
