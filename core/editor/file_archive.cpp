/*
 * Packs one file into a zip archive held in memory, and lists or unpacks the entries of such an
 * archive, using minizip with its file callbacks pointed at a MemoryStream. Packing writes into a
 * MemoryBuffer that grows with realloc and zeroes its written bytes when cleared; unpacking reads
 * from a byte range the caller owns. Data moves in 1 MiB pieces through caller callbacks: read
 * while packing, write while unpacking. An optional progress callback cancels by returning false,
 * which throws FileTransferCancelled. Piece buffers are zeroed before they are released, and
 * damaged input or a failed pack raises ArchiveError.
 */
#include "core/editor/file_archive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <string.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <new>

namespace keyward {
namespace {

constexpr size_t kPieceSize = 1 << 20;
constexpr char kDamaged[] = "The stored archive is damaged.";

// ---- minizip's file functions over memory ----------------------------------

// The one open "file" of an archive: a buffer to write (while packing) or
// bytes to read (while unpacking).
struct MemoryStream {
  // Packing sets out; unpacking sets in and inSize. Size() follows whichever is set.
  MemoryBuffer* out = nullptr;
  const uint8_t* in = nullptr;
  size_t inSize = 0;
  size_t position = 0;
  // Set when a write could not allocate; MemoryError reports it to minizip and PackIntoArchive
  // checks it after closing.
  bool failed = false;

  size_t Size() const { return out != nullptr ? out->size() : inSize; }
};

voidpf ZCALLBACK OpenMemory(voidpf opaque, const void* /*name*/, int /*mode*/) {
  // Name and mode are ignored: the stream itself is the handle, rewound to the start, which is why
  // the archive functions pass an empty file name.
  static_cast<MemoryStream*>(opaque)->position = 0;
  return opaque;
}

uLong ZCALLBACK ReadMemory(voidpf /*opaque*/, voidpf stream, void* buffer, uLong size) {
  auto* s = static_cast<MemoryStream*>(stream);
  const uint8_t* bytes = s->out != nullptr ? s->out->data() : s->in;
  // The count is clamped to the bytes left, and the inner min keeps a position past the end from
  // underflowing; with size 100, position 90 and a request of 50, it reads 10.
  const size_t n = std::min<size_t>(size, s->Size() - std::min(s->position, s->Size()));
  if (n > 0) memcpy(buffer, bytes + s->position, n);
  s->position += n;
  return static_cast<uLong>(n);
}

uLong ZCALLBACK WriteMemory(voidpf /*opaque*/, voidpf stream, const void* bytes, uLong size) {
  auto* s = static_cast<MemoryStream*>(stream);
  if (s->out == nullptr) return 0;
  try {
    // Writes at the current position, overwriting bytes already there or extending the buffer.
    s->out->WriteAt(s->position, bytes, size);
  } catch (const std::bad_alloc&) {
    s->failed = true;
    // A short write of 0 bytes, together with failed, lets minizip and the caller see the failure.
    return 0;
  }
  s->position += size;
  return size;
}

ZPOS64_T ZCALLBACK TellMemory(voidpf /*opaque*/, voidpf stream) {
  return static_cast<MemoryStream*>(stream)->position;
}

long ZCALLBACK SeekMemory(voidpf /*opaque*/, voidpf stream, ZPOS64_T offset, int origin) {
  auto* s = static_cast<MemoryStream*>(stream);
  uint64_t base = 0;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_CUR:
      base = s->position;
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      base = s->Size();
      break;
    case ZLIB_FILEFUNC_SEEK_SET:
      break;
    default:
      return -1;
  }
  // A target beyond the current size is refused with -1; a target equal to the size is allowed.
  if (base + offset > s->Size()) return -1;
  s->position = static_cast<size_t>(base + offset);
  return 0;
}

// Nothing to free: the stream belongs to the caller.
int ZCALLBACK CloseMemory(voidpf /*opaque*/, voidpf /*stream*/) { return 0; }

int ZCALLBACK MemoryError(voidpf /*opaque*/, voidpf stream) {
  return static_cast<MemoryStream*>(stream)->failed ? 1 : 0;
}

zlib_filefunc64_def MemoryFunctions(MemoryStream& stream) {
  zlib_filefunc64_def functions{};
  functions.zopen64_file = OpenMemory;
  functions.zread_file = ReadMemory;
  functions.zwrite_file = WriteMemory;
  functions.ztell64_file = TellMemory;
  functions.zseek64_file = SeekMemory;
  functions.zclose_file = CloseMemory;
  functions.zerror_file = MemoryError;
  // opaque is the stream, handed back to OpenMemory as the handle.
  functions.opaque = &stream;
  return functions;
}

// Closes an open archive on every path out.
struct ZipCloser {
  zipFile zip;
  ~ZipCloser() {
    // A null handle means it was already closed or never opened.
    if (zip != nullptr) zipClose(zip, nullptr);
  }
};
struct UnzipCloser {
  unzFile unzip;
  ~UnzipCloser() {
    if (unzip != nullptr) unzClose(unzip);
  }
};

tm_zip ZipDate(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  tm_zip date{};
  date.tm_sec = static_cast<uInt>(local.tm_sec);
  date.tm_min = static_cast<uInt>(local.tm_min);
  date.tm_hour = static_cast<uInt>(local.tm_hour);
  date.tm_mday = static_cast<uInt>(local.tm_mday);
  date.tm_mon = static_cast<uInt>(local.tm_mon);
  // zip dates keep std::tm's 0-based month but use the full year.
  date.tm_year = static_cast<uInt>(local.tm_year + 1900);
  return date;
}

// Opens an archive held in memory for reading through stream, which must
// outlive the handle.
unzFile OpenArchive(MemoryStream& stream, const uint8_t* archive, size_t size) {
  stream.in = archive;
  stream.inSize = size;
  zlib_filefunc64_def functions = MemoryFunctions(stream);
  unzFile unzip = unzOpen2_64("", &functions);
  // minizip could not read the archive's directory.
  if (unzip == nullptr) throw ArchiveError(kDamaged);
  return unzip;
}

void ThrowPackFailed() { throw ArchiveError("The file could not be packed into an archive."); }

}  // namespace

// ---- MemoryBuffer -----------------------------------------------------------

MemoryBuffer::~MemoryBuffer() { Clear(); }

void MemoryBuffer::Reserve(size_t capacity) {
  // The buffer never shrinks.
  if (capacity <= capacity_) return;
  // realloc moves large blocks by remapping their pages: no second copy.
  auto* grown = static_cast<uint8_t*>(std::realloc(data_, capacity));
  // On failure realloc leaves the old block intact, so data_ and capacity_ stay valid.
  if (grown == nullptr) throw std::bad_alloc();
  data_ = grown;
  capacity_ = capacity;
}

void MemoryBuffer::WriteAt(size_t offset, const void* bytes, size_t size) {
  // A write starting past the end would leave a gap; it is refused with bad_alloc, which
  // WriteMemory catches.
  if (offset > size_) throw std::bad_alloc();
  const size_t end = offset + size;
  // Growth is at least half the capacity again: capacity 1000 and a write ending at 1200 reserve
  // 1500.
  if (end > capacity_) Reserve(std::max(end, capacity_ + capacity_ / 2));
  if (size > 0) memcpy(data_ + offset, bytes, size);
  // Overwriting inside the buffer keeps its size; only writes past the end extend it.
  size_ = std::max(size_, end);
}

void MemoryBuffer::Clear() {
  if (data_ != nullptr) {
    // The written bytes are zeroed before the block is freed.
    explicit_bzero(data_, size_);
    std::free(data_);
  }
  data_ = nullptr;
  size_ = capacity_ = 0;
}

// ---- Packing and unpacking --------------------------------------------------

bool IsCompressedAlready(const std::string& fileName) {
  // The extension after the last dot is compared without case, so "file.ZIP" counts; a name
  // without a dot never does.
  const auto dot = fileName.rfind('.');
  if (dot == std::string::npos) return false;
  std::string extension = fileName.substr(dot + 1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {"z", "zip", "zoo", "arc", "lzh", "arj", "gz", "tgz"}) {
    if (extension == known) return true;
  }
  return false;
}

void PackIntoArchive(const std::string& entryName, uint64_t fileSize, std::time_t modified,
                     const ReadPieceFn& read, MemoryBuffer& archive, const FileProgressFn& progress) {
  // Clearing zeroes the previous contents.
  archive.Clear();
  // Deflate never grows data by more than a few bytes per 16 KB block; with
  // room for the headers, the archive is made without moving.
  archive.Reserve(static_cast<size_t>(fileSize + fileSize / 1000 + 2 * entryName.size() + 4096));
  MemoryStream stream;
  stream.out = &archive;
  zlib_filefunc64_def functions = MemoryFunctions(stream);
  ZipCloser zip{zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &functions)};
  if (zip.zip == nullptr) ThrowPackFailed();

  zip_fileinfo info{};
  info.tmz_date = ZipDate(modified);
  // Already compressed files are stored (method 0, level 0) instead of deflated.
  const bool stored = IsCompressedAlready(entryName);
  // Files of 4 GiB minus one byte or more get zip64 records.
  const int zip64 = fileSize >= 0xFFFFFFFFull ? 1 : 0;
  // -MAX_WBITS asks for raw deflate data without a zlib header, as zip entries hold.
  if (zipOpenNewFileInZip3_64(zip.zip, entryName.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                              stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
                              DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, zip64) != ZIP_OK) {
    ThrowPackFailed();
  }
  std::vector<uint8_t> piece(kPieceSize);
  uint64_t done = 0;
  for (;;) {
    const size_t n = read(piece.data(), piece.size());
    // A read of 0 bytes ends the input.
    if (n == 0) break;
    if (zipWriteInFileInZip(zip.zip, piece.data(), static_cast<unsigned>(n)) != ZIP_OK) ThrowPackFailed();
    done += n;
    // An empty file reports 1.0. On cancel the piece is zeroed, and ZipCloser closes the archive
    // as the exception leaves.
    if (progress && !progress(fileSize == 0 ? 1.0 : static_cast<double>(done) / fileSize)) {
      explicit_bzero(piece.data(), piece.size());
      throw FileTransferCancelled{};
    }
  }
  explicit_bzero(piece.data(), piece.size());
  if (zipCloseFileInZip(zip.zip) != ZIP_OK) ThrowPackFailed();
  const int closed = zipClose(zip.zip, nullptr);
  // Closed here so its result can be checked; clearing the handle stops ZipCloser from closing it
  // a second time.
  zip.zip = nullptr;
  // failed catches an allocation failure that minizip's own result may not show.
  if (closed != ZIP_OK || stream.failed) ThrowPackFailed();
}

std::vector<ArchiveEntry> ListArchive(const uint8_t* archive, size_t size) {
  MemoryStream stream;
  UnzipCloser unzip{OpenArchive(stream, archive, size)};
  std::vector<ArchiveEntry> entries;
  for (int rc = unzGoToFirstFile(unzip.unzip); rc == UNZ_OK; rc = unzGoToNextFile(unzip.unzip)) {
    unz_file_info64 info{};
    char name[1024] = {};
    // Passing size - 1 keeps the name terminated; longer names are cut short.
    if (unzGetCurrentFileInfo64(unzip.unzip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
      throw ArchiveError(kDamaged);
    entries.push_back({name, static_cast<int>(info.compression_method), info.uncompressed_size});
  }
  return entries;
}

void UnpackFromArchive(const uint8_t* archive, size_t size, const std::string& fileName,
                       const std::function<void(const uint8_t*, size_t)>& write,
                       const FileProgressFn& progress) {
  const std::vector<ArchiveEntry> entries = ListArchive(archive, size);
  const ArchiveEntry* entry = nullptr;
  // A single entry is taken whatever its name; otherwise the loop keeps going, so the last entry
  // with a matching name wins.
  if (entries.size() == 1) {
    entry = &entries.front();
  } else {
    for (const auto& e : entries) {
      if (e.name == fileName) entry = &e;
    }
  }
  if (entry == nullptr) throw ArchiveError(kDamaged);

  MemoryStream stream;
  // A second handle is opened because ListArchive's handle is already closed.
  UnzipCloser unzip{OpenArchive(stream, archive, size)};
  // Found by position, not by name: names need not be unique.
  int rc = unzGoToFirstFile(unzip.unzip);
  // Steps through entries in step with the archive until reaching the chosen entry's position.
  for (const ArchiveEntry* e = entries.data(); rc == UNZ_OK && e != entry; ++e)
    rc = unzGoToNextFile(unzip.unzip);
  if (rc != UNZ_OK || unzOpenCurrentFile(unzip.unzip) != UNZ_OK) throw ArchiveError(kDamaged);

  std::vector<uint8_t> piece(kPieceSize);
  uint64_t done = 0;
  auto wipe = [&] { explicit_bzero(piece.data(), piece.size()); };
  try {
    for (;;) {
      const int n = unzReadCurrentFile(unzip.unzip, piece.data(), static_cast<unsigned>(piece.size()));
      // A negative result means the data could not be read or inflated.
      if (n < 0) throw ArchiveError(kDamaged);
      if (n == 0) break;
      write(piece.data(), static_cast<size_t>(n));
      done += static_cast<size_t>(n);
      if (progress &&
          !progress(entry->size == 0 ? 1.0 : std::min(1.0, static_cast<double>(done) / entry->size)))
        throw FileTransferCancelled{};
    }
  } catch (...) {
    // Any exception, including one from write or a cancel, zeroes the piece and closes the entry
    // before it is rethrown.
    wipe();
    unzCloseCurrentFile(unzip.unzip);
    throw;
  }
  wipe();
  // Checks the entry's CRC.
  if (unzCloseCurrentFile(unzip.unzip) != UNZ_OK) throw ArchiveError(kDamaged);
}

}  // namespace keyward
