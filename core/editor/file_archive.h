#pragma once
// ZIP archives of attached files, made and read in memory: the plain bytes
// of a file never pass through a temporary file that others could read or
// that might be left behind.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace keyward {

// The work's progress, 0..1; false when the user cancelled.
using FileProgressFn = std::function<bool(double fraction)>;

// The user cancelled: whatever the work made so far is undone.
struct FileTransferCancelled {};

// A file could not be read or written, or a stored file is damaged. The text
// is ready to be shown.
class FileTransferError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The archive could not be made, or a stored one cannot be read.
class ArchiveError : public FileTransferError {
 public:
  using FileTransferError::FileTransferError;
};

// Bytes in memory that may hold a plain file: grown without copying where
// the allocator can, and wiped when freed.
class MemoryBuffer {
 public:
  MemoryBuffer() = default;
  ~MemoryBuffer();
  MemoryBuffer(const MemoryBuffer&) = delete;
  MemoryBuffer& operator=(const MemoryBuffer&) = delete;

  // Room for capacity bytes; pages not written yet cost no memory.
  void Reserve(size_t capacity);
  // Writes at offset, growing the buffer as needed.
  void WriteAt(size_t offset, const void* bytes, size_t size);
  void Append(const void* bytes, size_t size) { WriteAt(size_, bytes, size); }
  void Clear();

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// True for names whose extension shows that the file is compressed already
// (.Z .zip .zoo .arc .lzh .arj .gz .tgz, any case): stored, not deflated.
bool IsCompressedAlready(const std::string& fileName);

// Reads the next piece of the file into buffer; returns its length, 0 at the
// end. Throws FileTransferError when the file cannot be read.
using ReadPieceFn = std::function<size_t(uint8_t* buffer, size_t size)>;

// Packs a file of fileSize bytes, read piece by piece, into archive as a
// ZIP archive with the one entry entryName (stored or deflated by
// IsCompressedAlready). progress gets the share of the file read.
// Throws ArchiveError, what read throws, or FileTransferCancelled.
void PackIntoArchive(const std::string& entryName, uint64_t fileSize, std::time_t modified,
                     const ReadPieceFn& read, MemoryBuffer& archive, const FileProgressFn& progress);

struct ArchiveEntry {
  std::string name;
  int method;  // 0 stored, 8 deflated
  uint64_t size;
};

// The entries of an archive in memory; throws ArchiveError when the
// bytes are no ZIP archive.
std::vector<ArchiveEntry> ListArchive(const uint8_t* archive, size_t size);

// Unpacks the one entry that holds the file: the entry named fileName, or
// the sole entry of the archive. The entry's own name is never used as a
// path. Pieces go to write; progress gets the share written.
// Throws ArchiveError when no such entry exists or it is damaged.
void UnpackFromArchive(const uint8_t* archive, size_t size, const std::string& fileName,
                       const std::function<void(const uint8_t*, size_t)>& write,
                       const FileProgressFn& progress);

}  // namespace keyward
