#include "platform/elf_note.h"

#include <elf.h>

#include <filesystem>
#include <fstream>

namespace platform {
namespace {

// Notes larger than this are not ours: a damaged size never makes us read
// the whole file.
constexpr std::uint64_t kMaxNoteArea = 1 << 20;
constexpr std::uint64_t kMaxHeaders = 1 << 16;

class ElfFile {
 public:
  explicit ElfFile(const std::string& path) : in_(path, std::ios::binary) {
    if (!in_) return;
    in_.seekg(0, std::ios::end);
    const std::streamoff end = in_.tellg();
    if (end > 0) size_ = static_cast<std::uint64_t>(end);
  }

  // Whether [offset, offset + length) lies inside the file.
  bool Holds(std::uint64_t offset, std::uint64_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }

  // The bytes at [offset, offset + length); nothing when they lie (even in
  // part) outside the file.
  std::optional<std::string> Read(std::uint64_t offset, std::uint64_t length) {
    if (!Holds(offset, length)) return std::nullopt;
    std::string bytes(static_cast<size_t>(length), '\0');
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(offset));
    if (!in_.read(bytes.data(), static_cast<std::streamsize>(length))) return std::nullopt;
    return bytes;
  }

 private:
  std::ifstream in_;
  std::uint64_t size_ = 0;
};

// Integers in the file's byte order.
class Decoder {
 public:
  explicit Decoder(bool bigEndian) : bigEndian_(bigEndian) {}

  std::uint64_t Get(std::string_view bytes, size_t at, size_t width) const {
    std::uint64_t value = 0;
    for (size_t i = 0; i < width; ++i) {
      const auto byte = static_cast<unsigned char>(bytes[at + (bigEndian_ ? i : width - 1 - i)]);
      value = (value << 8) | byte;
    }
    return value;
  }

 private:
  bool bigEndian_;
};

std::uint64_t AlignUp(std::uint64_t value, std::uint64_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

// Walks the notes of one note area.
std::optional<std::string> FindNote(std::string_view area, std::uint64_t alignment, const Decoder& d,
                                    std::string_view owner, std::uint32_t type) {
  std::uint64_t at = 0;
  while (area.size() >= 12 && at <= area.size() - 12) {
    const std::uint64_t nameSize = d.Get(area, at, 4);
    const std::uint64_t descSize = d.Get(area, at + 4, 4);
    const std::uint64_t noteType = d.Get(area, at + 8, 4);
    const std::uint64_t nameAt = at + 12;
    const std::uint64_t descAt = AlignUp(nameAt + nameSize, alignment);
    const std::uint64_t next = AlignUp(descAt + descSize, alignment);
    if (descAt > area.size() || descSize > area.size() - descAt) return std::nullopt;
    // The name is stored with its terminating zero.
    const std::string_view name = area.substr(nameAt, nameSize);
    if (noteType == type && name.size() == owner.size() + 1 && name.substr(0, owner.size()) == owner &&
        name.back() == '\0') {
      return std::string(area.substr(descAt, descSize));
    }
    at = next;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadElfNote(const std::string& path, std::string_view owner, std::uint32_t type) {
  // Only regular files: a pipe or device would block or never end.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  ElfFile file(path);
  const auto ident = file.Read(0, EI_NIDENT);
  if (!ident || ident->compare(0, SELFMAG, ELFMAG) != 0) return std::nullopt;
  const unsigned char elfClass = static_cast<unsigned char>((*ident)[EI_CLASS]);
  const unsigned char encoding = static_cast<unsigned char>((*ident)[EI_DATA]);
  if ((elfClass != ELFCLASS32 && elfClass != ELFCLASS64) ||
      (encoding != ELFDATA2LSB && encoding != ELFDATA2MSB))
    return std::nullopt;
  const bool is64 = elfClass == ELFCLASS64;
  const Decoder d(encoding == ELFDATA2MSB);
  const size_t word = is64 ? 8 : 4;  // addresses, offsets and sizes
  const auto header = file.Read(0, is64 ? sizeof(Elf64_Ehdr) : sizeof(Elf32_Ehdr));
  if (!header) return std::nullopt;

  // Field offsets of the file header past e_ident, e_type, e_machine, e_version.
  const size_t entryAt = 24;
  const std::uint64_t programOffset = d.Get(*header, entryAt + word, word);
  const std::uint64_t sectionOffset = d.Get(*header, entryAt + 2 * word, word);
  const size_t sizesAt = entryAt + 3 * word + 4 + 2;  // past e_flags, e_ehsize
  const std::uint64_t programEntrySize = d.Get(*header, sizesAt, 2);
  const std::uint64_t programCount = d.Get(*header, sizesAt + 2, 2);
  const std::uint64_t sectionEntrySize = d.Get(*header, sizesAt + 4, 2);
  std::uint64_t sectionCount = d.Get(*header, sizesAt + 6, 2);

  // Section headers: sh_name, sh_type (4 each), sh_flags, sh_addr, sh_offset,
  // sh_size (a word each), sh_link, sh_info (4 each), sh_addralign. A file
  // that claims them must hold them whole.
  const size_t minSectionEntry = is64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr);
  if (sectionOffset != 0) {
    if (sectionEntrySize < minSectionEntry) return std::nullopt;
    if (sectionCount == 0) {
      // Many sections: the count lies in the first header's sh_size.
      const auto first = file.Read(sectionOffset, sectionEntrySize);
      if (!first) return std::nullopt;
      sectionCount = d.Get(*first, 8 + 3 * word, word);
    }
    if (sectionCount > kMaxHeaders || !file.Holds(sectionOffset, sectionCount * sectionEntrySize))
      return std::nullopt;
    for (std::uint64_t i = 0; i < sectionCount; ++i) {
      const auto entry = file.Read(sectionOffset + i * sectionEntrySize, sectionEntrySize);
      if (!entry) return std::nullopt;
      if (d.Get(*entry, 4, 4) != SHT_NOTE) continue;
      const std::uint64_t offset = d.Get(*entry, 8 + 2 * word, word);
      const std::uint64_t size = d.Get(*entry, 8 + 3 * word, word);
      const std::uint64_t alignment = d.Get(*entry, 16 + 4 * word, word) == 8 ? 8 : 4;
      if (size > kMaxNoteArea) continue;
      const auto area = file.Read(offset, size);
      if (!area) continue;
      if (auto note = FindNote(*area, alignment, d, owner, type)) return note;
    }
    if (sectionCount > 0) return std::nullopt;
  }

  // No section headers: the PT_NOTE segments. Program headers: p_type, then
  // (64-bit) p_flags, p_offset, p_vaddr, p_paddr, p_filesz, p_memsz, p_align
  // or (32-bit) p_offset, p_vaddr, p_paddr, p_filesz, p_memsz, p_flags, p_align.
  const size_t minProgramEntry = is64 ? sizeof(Elf64_Phdr) : sizeof(Elf32_Phdr);
  if (programOffset == 0 || programEntrySize < minProgramEntry || programCount > kMaxHeaders ||
      !file.Holds(programOffset, programCount * programEntrySize))
    return std::nullopt;
  const size_t offsetAt = is64 ? 8 : 4;
  for (std::uint64_t i = 0; i < programCount; ++i) {
    const auto entry = file.Read(programOffset + i * programEntrySize, programEntrySize);
    if (!entry) return std::nullopt;
    if (d.Get(*entry, 0, 4) != PT_NOTE) continue;
    const std::uint64_t offset = d.Get(*entry, offsetAt, word);
    const std::uint64_t size = d.Get(*entry, offsetAt + 3 * word, word);
    const std::uint64_t alignment = d.Get(*entry, is64 ? 48 : 28, word) == 8 ? 8 : 4;
    if (size > kMaxNoteArea) continue;
    const auto area = file.Read(offset, size);
    if (!area) continue;
    if (auto note = FindNote(*area, alignment, d, owner, type)) return note;
  }
  return std::nullopt;
}

}  // namespace platform
