#pragma once
// Searching this process's own memory for a secret: every readable mapping,
// read through /proc/self/mem. The secret is given written backwards, so
// that the text searched for never stands in memory itself.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace kwtest {

// The text's bytes in reverse order.
inline std::string Backwards(const std::string& text) { return std::string(text.rbegin(), text.rend()); }

// How many times the text whose reverse is backwards stands in this
// process's readable memory (a place it stands in also names the mapping,
// for the failure message).
inline int CountInOwnMemory(const std::string& backwards, std::string* where = nullptr) {
  const size_t n = backwards.size();
  constexpr size_t kPiece = 1 << 20;
  void* mapped = mmap(nullptr, kPiece, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED || n == 0) return -1;
  auto* piece = static_cast<unsigned char*>(mapped);
  const uintptr_t ownStart = reinterpret_cast<uintptr_t>(piece), ownEnd = ownStart + kPiece;
  const int mem = open("/proc/self/mem", O_RDONLY);
  int found = 0;
  std::ifstream maps("/proc/self/maps");
  for (std::string line; mem >= 0 && std::getline(maps, line);) {
    std::istringstream fields(line);
    std::string range, perms, offset, device, inode, name;
    fields >> range >> perms >> offset >> device >> inode;
    std::getline(fields >> std::ws, name);
    if (perms.empty() || perms[0] != 'r' || name == "[vvar]" || name == "[vsyscall]") continue;
    const auto dash = range.find('-');
    uintptr_t start = std::stoull(range.substr(0, dash), nullptr, 16);
    const uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
    if (start < ownEnd && end > ownStart) continue;
    while (start < end) {
      const size_t want = std::min<uintptr_t>(kPiece, end - start);
      const ssize_t got = pread(mem, piece, want, static_cast<off_t>(start));
      if (got <= 0) break;
      const size_t size = static_cast<size_t>(got);
      for (size_t at = 0; at + n <= size; ++at) {
        if (piece[at] != static_cast<unsigned char>(backwards[n - 1])) continue;
        size_t i = 1;
        while (i < n && piece[at + i] == static_cast<unsigned char>(backwards[n - 1 - i])) ++i;
        if (i == n) {
          ++found;
          if (where != nullptr) *where += name.empty() ? "[anonymous] " : name + " ";
        }
      }
      // The next piece starts early enough to find a text across the seam.
      if (size < want || size <= n) break;
      start += size - (n - 1);
    }
  }
  if (mem >= 0) close(mem);
  munmap(mapped, kPiece);
  return found;
}

}  // namespace kwtest
