// The version note of the product's files: written by the build, read back
// from the file by the library (also through GetAppVersion), and never
// trusted: a damaged or truncated file reads as "no version", never crashes.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>

#include "core/frame/version_note.h"
#include "core/options/app_version.h"
#include "keyward/keyward.h"
#include "keyward_version.h"
#include "platform/elf_note.h"
#include "tests/support/temp_dir.h"

namespace {

using keyward::FileVersion;

const FileVersion kProjectVersion{KW_VERSION_MAJOR, KW_VERSION_MINOR, KW_VERSION_THIRD, KW_VERSION_FOURTH};

// A small ELF file of this machine's kind: the file header, one note area
// (our version note, then an ELF note of another owner), a program header
// for it and the section headers (null, the note section, the names).
struct ElfImage {
  // The whole file, sized to end with the third section header.
  std::string bytes;
  size_t noteAt;             // our note's header
  size_t sectionHeadersAt;   // e_shoff
  size_t noteSectionHeader;  // the note section's header
  size_t programHeaderAt;    // e_phoff
};

// Copies the value's bytes in host order to the given offset; the write is not bounds-checked, so
// the caller keeps it inside the string.
template <typename T>
void Put(std::string& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

ElfImage MakeElf(std::uint16_t major, std::uint16_t minor, std::uint16_t third, std::uint16_t fourth) {
  ElfImage image;
  std::string notes;
  // Each note is a 12-byte header (name size including the NUL, descriptor size, type), then the
  // name padded to a multiple of 4, then the descriptor; the descriptors used here are 4 and 8
  // bytes, so they need no padding.
  auto addNote = [&](const char* owner, std::uint32_t type, const std::string& descriptor) {
    std::string note(12, '\0');
    Put<std::uint32_t>(note, 0, static_cast<std::uint32_t>(std::strlen(owner) + 1));
    Put<std::uint32_t>(note, 4, static_cast<std::uint32_t>(descriptor.size()));
    Put<std::uint32_t>(note, 8, type);
    std::string name(owner, std::strlen(owner) + 1);
    name.resize((name.size() + 3) / 4 * 4, '\0');
    notes += note + name + descriptor;
  };
  // A note with the same type but another owner comes first, so a reader must match the owner as
  // well as the type to find ours.
  addNote("Other", keyward::kVersionNoteType, std::string(4, 'x'));
  // The other note takes 12 + 8 + 4 = 24 bytes ("Other" plus its NUL is 6, padded to 8), so our
  // note starts 24 bytes into the area.
  const size_t ourNote = notes.size();
  // Four 16-bit numbers give an 8-byte descriptor.
  std::uint16_t numbers[4] = {major, minor, third, fourth};
  addNote(keyward::kVersionNoteOwner, keyward::kVersionNoteType,
          std::string(reinterpret_cast<const char*>(numbers), sizeof numbers));

  // The explicit length 34 keeps the embedded NULs and the trailing one; ".note.keyward.version"
  // starts at offset 1 and ".shstrtab" at 23, the sh_name values used below.
  const std::string names = std::string("\0.note.keyward.version\0.shstrtab\0", 34);
  // The notes follow the 64-byte file header and the single 56-byte program header, at offset 120,
  // so our note starts at 144.
  const size_t notesAt = sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr);
  const size_t namesAt = notesAt + notes.size();
  image.noteAt = notesAt + ourNote;
  image.programHeaderAt = sizeof(Elf64_Ehdr);
  // The section headers go at the next multiple of 8 after the names, and the file ends after
  // three of them: null, notes, names.
  image.sectionHeadersAt = (namesAt + names.size() + 7) / 8 * 8;
  image.noteSectionHeader = image.sectionHeadersAt + sizeof(Elf64_Shdr);
  image.bytes.assign(image.sectionHeadersAt + 3 * sizeof(Elf64_Shdr), '\0');
  std::string& b = image.bytes;

  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_ident[EI_VERSION] = EV_CURRENT;
  header.e_type = ET_DYN;
  header.e_machine = EM_X86_64;
  header.e_version = EV_CURRENT;
  header.e_phoff = image.programHeaderAt;
  header.e_shoff = image.sectionHeadersAt;
  header.e_ehsize = sizeof(Elf64_Ehdr);
  header.e_phentsize = sizeof(Elf64_Phdr);
  header.e_phnum = 1;
  header.e_shentsize = sizeof(Elf64_Shdr);
  header.e_shnum = 3;
  // Index 2 is the names section, the third header.
  header.e_shstrndx = 2;
  Put(b, 0, header);

  Elf64_Phdr segment{};
  // The PT_NOTE segment covers the same bytes as the note section, so a reader can still find the
  // note when the section headers are gone.
  segment.p_type = PT_NOTE;
  segment.p_offset = notesAt;
  segment.p_filesz = segment.p_memsz = notes.size();
  segment.p_align = 4;
  Put(b, image.programHeaderAt, segment);

  b.replace(notesAt, notes.size(), notes);
  b.replace(namesAt, names.size(), names);

  Elf64_Shdr noteSection{};
  noteSection.sh_name = 1;
  noteSection.sh_type = SHT_NOTE;
  noteSection.sh_flags = SHF_ALLOC;
  noteSection.sh_offset = notesAt;
  noteSection.sh_size = notes.size();
  noteSection.sh_addralign = 4;
  Put(b, image.noteSectionHeader, noteSection);
  Elf64_Shdr namesSection{};
  namesSection.sh_name = 23;
  namesSection.sh_type = SHT_STRTAB;
  namesSection.sh_offset = namesAt;
  namesSection.sh_size = names.size();
  namesSection.sh_addralign = 1;
  Put(b, image.noteSectionHeader + sizeof(Elf64_Shdr), namesSection);
  return image;
}

std::optional<FileVersion> VersionOfBytes(const std::string& bytes) {
  kwtest::TempDir dir;
  kwtest::WriteFileBytes(dir.File("file"), bytes);
  // Each call writes to its own temp folder and reads the version back by path.
  return keyward::ReadFileVersion(dir.File("file"));
}

TEST(AppVersion, ProductFilesCarryTheProjectVersion) {
  // By full path, both the library and the program carry the build's version.
  EXPECT_EQ(keyward::ReadFileVersion(KW_BIN_DIR "/libkeyward.so"), kProjectVersion);
  EXPECT_EQ(keyward::ReadFileVersion(KW_BIN_DIR "/keyward"), kProjectVersion);
  // By bare name, in the library's folder.
  EXPECT_EQ(keyward::ReadAppVersion("libkeyward.so"), kProjectVersion);
}

TEST(AppVersion, FilesWithoutAVersion) {
  kwtest::TempDir dir;
  kwtest::WriteFileBytes(dir.File("text"),
                         "just some text, long enough to hold an ELF header if it were one\n");
  kwtest::WriteFileBytes(dir.File("empty"), "");
  EXPECT_EQ(keyward::ReadFileVersion(dir.File("missing")), std::nullopt);
  EXPECT_EQ(keyward::ReadFileVersion(dir.File("text")), std::nullopt);
  EXPECT_EQ(keyward::ReadFileVersion(dir.File("empty")), std::nullopt);
  EXPECT_EQ(keyward::ReadFileVersion(dir.path()), std::nullopt);   // a folder
  EXPECT_EQ(keyward::ReadFileVersion("/dev/zero"), std::nullopt);  // never ends
  // An ELF file without the note: this test program.
  EXPECT_EQ(keyward::ReadFileVersion("/proc/self/exe"), std::nullopt);
  // Names outside the library's folder.
  EXPECT_EQ(keyward::ReadAppVersion("no-such-file"), std::nullopt);
  // ReadAppVersion accepts only a bare name: a relative path, an absolute path to an existing
  // product file and an empty name all give no version.
  EXPECT_EQ(keyward::ReadAppVersion("../bin/libkeyward.so"), std::nullopt);
  EXPECT_EQ(keyward::ReadAppVersion(KW_BIN_DIR "/libkeyward.so"), std::nullopt);
  EXPECT_EQ(keyward::ReadAppVersion(""), std::nullopt);
}

TEST(AppVersion, ReadsTheNoteBySectionsOrSegments) {
  // 65535 in the fourth field checks that the top of the 16-bit range survives the round trip.
  const ElfImage image = MakeElf(3, 0, 7, 65535);
  EXPECT_EQ(VersionOfBytes(image.bytes), (FileVersion{3, 0, 7, 65535}));
  // Section headers stripped: the note segment still holds it.
  std::string stripped = image.bytes;
  // Zeroing e_shoff and e_shnum hides the section headers, leaving only the program header's note
  // segment.
  Put<std::uint64_t>(stripped, offsetof(Elf64_Ehdr, e_shoff), 0);
  Put<std::uint16_t>(stripped, offsetof(Elf64_Ehdr, e_shnum), 0);
  EXPECT_EQ(VersionOfBytes(stripped), (FileVersion{3, 0, 7, 65535}));
}

struct Damage {
  const char* name;
  // Writes one damaging change into a copy of the image's bytes.
  std::function<void(const ElfImage& image, std::string& bytes)> apply;
};

template <typename T>
std::function<void(const ElfImage&, std::string&)> At(size_t (*where)(const ElfImage&), T value) {
  return [where, value](const ElfImage& image, std::string& bytes) { Put<T>(bytes, where(image), value); };
}

#define HEADER(field) [](const ElfImage&) { return offsetof(Elf64_Ehdr, field); }
#define SECTION(field) [](const ElfImage& i) { return i.noteSectionHeader + offsetof(Elf64_Shdr, field); }
// Each macro builds a captureless lambda giving an offset into the file header, the note section's
// header or our note; in our note, 0 is the name size, 4 the descriptor size, 8 the type, and 18
// lies 6 bytes into the owner name past the 12-byte header.
#define NOTE(at) [](const ElfImage& i) { return i.noteAt + (at); }

// Each leaves the section headers in place (so the segment is not used) and
// makes our note unreadable.
const Damage kDamages[] = {
    {"bad magic", At<std::uint8_t>(HEADER(e_ident), 0x7e)},
    {"unknown class", At<std::uint8_t>([](const ElfImage&) -> size_t { return EI_CLASS; }, 7)},
    {"unknown byte order", At<std::uint8_t>([](const ElfImage&) -> size_t { return EI_DATA; }, 0)},
    {"section headers past the end", At<std::uint64_t>(HEADER(e_shoff), 1u << 30)},
    {"section headers at the last offset", At<std::uint64_t>(HEADER(e_shoff), UINT64_MAX - 8)},
    {"section header too small", At<std::uint16_t>(HEADER(e_shentsize), 12)},
    {"too many section headers", At<std::uint16_t>(HEADER(e_shnum), 0xffff)},
    {"note area past the end", At<std::uint64_t>(SECTION(sh_offset), 1u << 30)},
    {"note area at the last offset", At<std::uint64_t>(SECTION(sh_offset), UINT64_MAX)},
    {"note area larger than the file", At<std::uint64_t>(SECTION(sh_size), UINT64_MAX)},
    {"note area cut short", At<std::uint64_t>(SECTION(sh_size), 40)},
    {"huge name size", At<std::uint32_t>(NOTE(0), 0xffffffff)},
    {"huge descriptor size", At<std::uint32_t>(NOTE(4), 0xfffffffc)},
    {"name without its end", At<std::uint32_t>(NOTE(0), 7)},
    {"short descriptor", At<std::uint32_t>(NOTE(4), 6)},
    {"long descriptor", At<std::uint32_t>(NOTE(4), 12)},
    {"other type", At<std::uint32_t>(NOTE(8), 2)},
    {"other owner", At<std::uint8_t>(NOTE(18), 'X')},
    {"not a note section", At<std::uint32_t>(SECTION(sh_type), SHT_PROGBITS)},
};

// GoogleTest prints the parameter with this, by its name, instead of dumping the bytes of a struct
// that holds a std::function.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.name; }

class DamagedElf : public testing::TestWithParam<Damage> {};

// Examples: a note area of 40 bytes leaves 16 for our note after the other's 24, only its header
// and 4 bytes; descriptor sizes 6 and 12 differ from the 8 the version needs; e_shoff of
// UINT64_MAX - 8 wraps when a 64-byte header is added.
TEST_P(DamagedElf, ReadsAsNoVersion) {
  const ElfImage image = MakeElf(1, 2, 3, 4);
  std::string bytes = image.bytes;
  // The change goes into a copy, so the image's offsets still describe the bytes being changed.
  GetParam().apply(image, bytes);
  EXPECT_EQ(VersionOfBytes(bytes), std::nullopt);
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_':
// "bad magic" becomes bad_magic.
INSTANTIATE_TEST_SUITE_P(Cases, DamagedElf, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                           std::string name = info.param.name;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST(AppVersion, TruncatedFilesReadAsNoVersion) {
  const ElfImage image = MakeElf(1, 2, 3, 4);
  kwtest::TempDir dir;
  // Every length from 0 to one byte short of the whole file; the last bytes are section headers,
  // so each cut leaves a header declared but not fully present, and even cuts that keep the whole
  // note segment must read as no version.
  for (size_t size = 0; size < image.bytes.size(); ++size) {
    kwtest::WriteFileBytes(dir.File("file"), image.bytes.substr(0, size));
    EXPECT_EQ(keyward::ReadFileVersion(dir.File("file")), std::nullopt) << "cut at " << size;
  }
}

TEST(AppVersion, RandomDamageNeverCrashes) {
  const ElfImage image = MakeElf(1, 2, 3, 4);
  // A fixed seed makes the 400 rounds repeat the same changes on every run.
  std::mt19937 random(20261213);
  kwtest::TempDir dir;
  for (int round = 0; round < 400; ++round) {
    std::string bytes = image.bytes;
    // Each round starts from the clean image and overwrites 1 to 4 random bytes, the count cycling
    // with round % 4.
    for (int flips = 1 + round % 4; flips > 0; --flips) {
      bytes[random() % bytes.size()] = static_cast<char>(random());
    }
    kwtest::WriteFileBytes(dir.File("file"), bytes);
    // Whatever it reads, it reads without harm.
    (void)platform::ReadElfNote(dir.File("file"), keyward::kVersionNoteOwner, keyward::kVersionNoteType);
  }
}

TEST(AppVersion, VersionLines) {
  struct Case {
    FileVersion version;
    const char* line;
  };
  // The third field appears as a build only when it is non-zero, and the fourth never appears: {1,
  // 12, 0, 9} prints as "Version 1.12".
  const Case cases[] = {
      {{3, 0, 0, 0}, "Version 3.0"},
      {{3, 0, 7, 0}, "Version 3.0  Build: 7"},
      {{1, 12, 0, 9}, "Version 1.12"},
      {{65535, 65535, 65535, 65535}, "Version 65535.65535  Build: 65535"},
  };
  for (const Case& c : cases) EXPECT_EQ(keyward::VersionLine(c.version), c.line);
}

// GetAppVersion as callers see it: the library loaded by path.
TEST(AppVersion, ExportReadsFilesBesideTheLibrary) {
  // RTLD_NODELETE keeps the library mapped after the dlclose below.
  void* library = dlopen(KW_BIN_DIR "/libkeyward.so", RTLD_NOW | RTLD_NODELETE);
  ASSERT_NE(library, nullptr) << dlerror();
  auto getAppVersion = reinterpret_cast<KwGetAppVersionFn>(dlsym(library, "GetAppVersion"));
  ASSERT_NE(getAppVersion, nullptr);
  // Each bare name resolves in the library's folder; a success returns 1 and fills all four
  // numbers.
  for (const char* name : {"libkeyward.so", "keyward", "formtab"}) {
    std::uint16_t major = 0, minor = 0, third = 0, fourth = 0;
    EXPECT_EQ(getAppVersion(&major, &minor, &third, &fourth, name), 1) << name;
    EXPECT_EQ((FileVersion{major, minor, third, fourth}), kProjectVersion) << name;
  }
  // A failure returns 0 and leaves the outputs as they were, so the 9s remain; the absolute path
  // of this test program gives no version, the same as a missing file.
  for (const char* name : {"no-such-file", "", "/proc/self/exe"}) {
    std::uint16_t major = 9, minor = 9, third = 9, fourth = 9;
    EXPECT_EQ(getAppVersion(&major, &minor, &third, &fourth, name), 0) << name;
    EXPECT_EQ((FileVersion{major, minor, third, fourth}), (FileVersion{9, 9, 9, 9})) << name;
  }
  // All-null arguments return 0.
  EXPECT_EQ(getAppVersion(nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  dlclose(library);
}

}  // namespace
