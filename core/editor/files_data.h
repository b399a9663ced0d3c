#pragma once
// What the "Files" page of the object editor reads and writes: files kept
// inside the database, attached to an object, each encrypted with the user
// key (normally inside a ZIP archive of one entry). Each function is one
// operation of the page; the reporting ones show what went wrong and
// return. A file is written back only whole: into a private temporary file
// in the chosen folder, renamed over the target when complete.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/editor/file_archive.h"

namespace keyward {

namespace db {
class Database;
}

// The size as the list shows it: "1000 byte", "2.0 Kb", "3.0 Mb".
std::string FileSizeText(uint64_t size);

// One row of the list.
struct StoredFileRow {
  int fileId = 0;
  std::string name;
  std::string sizeText;
  std::string date;  // local date and time
};

// Asked with the file's name when the target exists; true replaces it.
using MayReplaceFn = std::function<bool(const std::string& fileName)>;

enum class GetFileResult { Written, Declined, Cancelled, Failed };

// The object's files; empty after a reported database error.
std::vector<StoredFileRow> LoadFileList(int objectId);

// Stores the file for the object. nullopt when cancelled (nothing stored) or
// after a reported failure (nothing stored).
std::optional<StoredFileRow> PutObjectFile(int objectId, const std::string& path,
                                           const FileProgressFn& progress);

// Writes the stored file into folder under its stored name.
GetFileResult GetObjectFile(int fileId, const std::string& folder, const MayReplaceFn& mayReplace,
                            const FileProgressFn& progress);

// True when deleted.
bool DeleteObjectFile(int fileId);

// What writes the restored file's bytes (write(2) normally); tests put a
// failing one in. Returns the previous one; an empty function restores write.
using FileWriteFn = std::function<ssize_t(int fd, const void* bytes, size_t size)>;
FileWriteFn SetFileWriteHook(FileWriteFn hook);

namespace db {

// The throwing forms, on an open connection. They throw DbException,
// FileTransferError (text ready to show) and FileTransferCancelled.
std::vector<StoredFileRow> ListFiles(Database& db, int objectId, const std::string& userKey);
// The row is inserted and filled in one transaction of its own: a failure or
// Cancel leaves no row.
StoredFileRow PutFile(Database& db, int objectId, const std::string& path, const std::string& userKey,
                      const FileProgressFn& progress);
// The path written, or "" when mayReplace declined.
std::string GetFile(Database& db, int fileId, const std::string& folder, const std::string& userKey,
                    const MayReplaceFn& mayReplace, const FileProgressFn& progress);
void DeleteFile(Database& db, int fileId);

}  // namespace db
}  // namespace keyward
