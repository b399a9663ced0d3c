/*
 * Moves attached files between disk and encrypted rows of the files table, and wraps each
 * operation for the page. Storing reads the source through SourceFile and packs it into an
 * in-memory ZIP, or keeps it raw when packing fails. It then turns the result into the user-keyed
 * text form and inserts it with RawStatement inside one transaction. Restoring reads that text in
 * place from SQLite and decodes it either into a MemoryBuffer to be unpacked or straight into a
 * PartialFile, which is renamed over the target only at the end. Progress flows through Stage and
 * Report, where a false answer becomes FileTransferCancelled; the outer functions open a database
 * per call and turn the expected exceptions into a message or a result.
 */
#include "core/editor/files_data.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

#include "core/crypto/encryption.h"
#include "core/crypto/file_text.h"
#include "core/db/dates.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/session.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"

namespace keyward {
namespace {

// ListFiles reads columns 0 to 3: the id, the encrypted name, the size text (custom_1) and the
// stored date (custom_2).
constexpr char kListFiles[] =
    "SELECT file_id, name, custom_1, custom_2, custom_4 FROM files WHERE object_id = ?;";
// PutFile binds the eight values in this order; custom_3 gets 1 when value holds a ZIP archive and
// 0 when it holds the raw file.
constexpr char kInsertFile[] =
    "INSERT INTO files (object_id, name, path,value,custom_1,custom_2,custom_3,custom_4) "
    "VALUES (?,? ,? ,? ,? ,?,?,?);";
// GetFile reads column 1 (name), column 3 (value, the text form) and column 6 (custom_3, the
// archive flag).
constexpr char kReadFile[] =
    "SELECT object_id, name, path, value, custom_1, custom_2, custom_3, custom_4, custom_5 FROM files WHERE  "
    "file_id = ?;";
constexpr char kDeleteFile[] = "DELETE FROM files WHERE  file_id = ?;";

constexpr char kCannotRead[] = "The file \"%s\" cannot be read: %e.";
constexpr char kIsFolder[] = "\"%s\" is a folder, not a file.";
constexpr char kNotAFile[] = "\"%s\" is not a file that can be stored.";
constexpr char kCannotWrite[] = "The file \"%s\" cannot be written: %e.";
constexpr char kGone[] = "The file is no longer in the database.";
constexpr char kDamagedFile[] = "The stored file \"%s\" is damaged and cannot be restored.";

// Pieces of the stored text read at a time.
constexpr size_t kTextPiece = 1 << 20;
// Plain bytes put through the text form at a time: small enough that
// Cancel answers at once.
constexpr size_t kPlainPiece = 256 << 10;

// Fills only the first %s with name and the first %e with strerror(error); a form without %e never
// looks at error.
std::string Message(const char* form, const std::string& name, int error = 0) {
  std::string text = form;
  if (auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  if (auto at = text.find("%e"); at != std::string::npos) text.replace(at, 2, strerror(error));
  return text;
}

// On Linux only "/" separates folders: a backslash is part of the name.
std::string BaseName(const std::string& path) {
  // A path ending in '/' gives an empty name, which GetFile refuses as damaged.
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A function-local static, built on first use; while it is empty, PartialFile calls write(2)
// itself.
FileWriteFn& WriteHook() {
  static FileWriteFn hook;
  return hook;
}

// Carries SQLite's code and the connection's last error text as the DbException that the outer
// functions report.
[[noreturn]] void ThrowSqlite(sqlite3* handle, int rc) { throw db::DbException(rc, sqlite3_errmsg(handle)); }

// A statement of our own, for the one value too large to copy: bound and
// read in place.
class RawStatement {
 public:
  // A failed prepare throws at once, so a built object always holds a statement, and the
  // destructor finalizes it on every way out, throws from Bind and Step included.
  RawStatement(sqlite3* handle, const char* sql) : handle_(handle) {
    const int rc = sqlite3_prepare_v2(handle, sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) ThrowSqlite(handle, rc);
  }
  ~RawStatement() { sqlite3_finalize(stmt_); }
  RawStatement(const RawStatement&) = delete;
  RawStatement& operator=(const RawStatement&) = delete;

  void Check(int rc) const {
    if (rc != SQLITE_OK) ThrowSqlite(handle_, rc);
  }
  void Bind(int index, int value) const { Check(sqlite3_bind_int(stmt_, index, value)); }
  void Bind(int index, const std::string& text) const {
    // SQLITE_STATIC lets SQLite keep only the pointer, so text must stay alive and unchanged until
    // the statement is stepped and finalized; PutFile's strings all outlive its insert block.
    Check(sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8));
  }
  // True with a row, false when done.
  bool Step() const {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    // Busy, constraint and I/O codes all become a DbException here.
    if (rc != SQLITE_DONE) ThrowSqlite(handle_, rc);
    return false;
  }
  std::string Text(int column) const {
    // The text is fetched before its byte count, the order SQLite needs for the count to match the
    // pointer; a NULL column gives an empty string.
    const auto* text = sqlite3_column_text(stmt_, column);
    return text == nullptr ? std::string()
                           : std::string(reinterpret_cast<const char*>(text),
                                         static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
  }
  // Gives GetFile the raw statement for the in-place blob read that this wrapper has no method
  // for.
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3* handle_;
  sqlite3_stmt* stmt_ = nullptr;
};

// The restored file, written into a private temporary file in the target's
// folder and renamed over the target only when whole; removed otherwise.
class PartialFile {
 public:
  // The temporary name sits in the target's own folder, so the rename in CommitAs stays on one
  // file system; on failure path_ is cleared, so the destructor removes nothing.
  PartialFile(const std::string& folder, const std::string& name) : name_(name) {
    path_ = folder + "/.partial-XXXXXX";
    // mkostemp fills the six X with a unique suffix and creates the file exclusively, so an
    // existing file is never opened.
    fd_ = mkostemp(path_.data(), O_CLOEXEC);  // 0600
    if (fd_ < 0) {
      const int error = errno;
      path_.clear();
      throw FileTransferError(Message(kCannotWrite, folder + "/" + name, error));
    }
  }
  // Any exit before CommitAs completes, whether by exception or by return, closes and deletes the
  // temporary file, so a broken restore leaves no partial output.
  ~PartialFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  PartialFile(const PartialFile&) = delete;
  PartialFile& operator=(const PartialFile&) = delete;

  void Write(const uint8_t* bytes, size_t size) {
    while (size > 0) {
      // The hook is looked up on every call, so a test can make a single write fail.
      const ssize_t n = WriteHook() ? WriteHook()(fd_, bytes, size) : write(fd_, bytes, size);
      if (n < 0 && errno == EINTR) continue;
      // A write of zero bytes would loop forever, so it is reported as a full disk.
      if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
      bytes += n;
      size -= static_cast<size_t>(n);
    }
  }
  void CommitAs(const std::string& target) {
    // The fsync comes before the rename, so the target name only ever points at bytes already on
    // disk.
    if (fsync(fd_) != 0) Fail(errno);
    const int rc = close(fd_);
    // fd_ is cleared before the close result is checked, so the destructor never closes the
    // descriptor twice.
    fd_ = -1;
    if (rc != 0) Fail(errno);
    // rename replaces an existing target in one step; the earlier lstat and mayReplace question
    // decide whether that is wanted.
    if (rename(path_.c_str(), target.c_str()) != 0) Fail(errno);
    // After the rename the temporary name no longer exists, so the destructor must not unlink it.
    path_.clear();
  }

 private:
  [[noreturn]] void Fail(int error) { throw FileTransferError(Message(kCannotWrite, name_, error)); }

  std::string name_;
  std::string path_;
  int fd_ = -1;
};

// The source file, open for reading.
class SourceFile {
 public:
  // name_ is the base name only, used in read errors; a failed open shows the whole path.
  explicit SourceFile(const std::string& path) : name_(BaseName(path)) {
    // Not blocking: a named pipe must not hold the window until a writer comes.
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) throw FileTransferError(Message(kCannotRead, path, errno));
    struct stat info {};
    if (fstat(fd_, &info) != 0) Fail(errno);
    // Folders, pipes, devices and sockets are refused before any reading; the descriptor is closed
    // by hand because a throwing constructor skips the destructor.
    if (!S_ISREG(info.st_mode)) {
      close(fd_);
      fd_ = -1;
      throw FileTransferError(Message(S_ISDIR(info.st_mode) ? kIsFolder : kNotAFile, path));
    }
    // Clears O_NONBLOCK again, so later reads of the regular file block as usual.
    fcntl(fd_, F_SETFL, 0);
    size_ = static_cast<uint64_t>(info.st_size);
    modified_ = info.st_mtime;
  }
  ~SourceFile() {
    if (fd_ >= 0) close(fd_);
  }
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  // Returns 0 only at end of file; EINTR retries, and other errors throw with the file's name.
  size_t Read(uint8_t* buffer, size_t size) {
    for (;;) {
      const ssize_t n = read(fd_, buffer, size);
      if (n >= 0) return static_cast<size_t>(n);
      if (errno != EINTR) Fail(errno);
    }
  }
  void Rewind() {
    // Used when packing failed after reading part of the file, so the raw copy starts again at
    // byte 0.
    if (lseek(fd_, 0, SEEK_SET) != 0) Fail(errno);
  }
  uint64_t size() const { return size_; }
  std::time_t modified() const { return modified_; }

 private:
  [[noreturn]] void Fail(int error) { throw FileTransferError(Message(kCannotRead, name_, error)); }

  std::string name_;
  int fd_ = -1;
  uint64_t size_ = 0;
  std::time_t modified_ = 0;
};

// Progress of one stage of a whole: stage fractions mapped into [from, to].
FileProgressFn Stage(const FileProgressFn& progress, double from, double to) {
  // Without a progress function there is no stage function, and Report does nothing. Example:
  // Stage(p, 0.5, 1.0) given 0.4 calls p(0.7).
  if (!progress) return {};
  return [progress, from, to](double f) { return progress(from + (to - from) * f); };
}

void Report(const FileProgressFn& progress, double fraction) {
  // A false answer becomes FileTransferCancelled, which unwinds whatever work is in progress.
  if (progress && !progress(fraction)) throw FileTransferCancelled{};
}

std::string FormatTenths(const std::string& form, double value) {
  char number[64];
  // std::to_chars ignores the locale, so the decimal separator is always a dot.
  const auto end = std::to_chars(number, number + sizeof number, value, std::chars_format::fixed, 1).ptr;
  std::string text = form;
  if (auto at = text.find("%.1f"); at != std::string::npos) text.replace(at, 4, std::string(number, end));
  return text;
}

}  // namespace

std::string FileSizeText(uint64_t size) {
  // Below 1024 the exact byte count replaces %d.
  if (size < 1024) {
    std::string text = LoadString(kStrSizeBytes);
    text.replace(text.find("%d"), 2, std::to_string(size));
    return text;
  }
  // Example: 1536 gives 1.5 Kb; 1048576 gives kb = 1024, which is not below 1024, so 1.0 Mb; there
  // is no larger unit.
  const double kb = static_cast<double>(size) / 1024;
  if (kb < 1024) return FormatTenths(LoadString(kStrSizeKb), kb);
  return FormatTenths(LoadString(kStrSizeMb), kb / 1024);
}

// Swaps the hook in and hands back the old one, so a test can restore it.
FileWriteFn SetFileWriteHook(FileWriteFn hook) { return std::exchange(WriteHook(), std::move(hook)); }

namespace db {

std::vector<StoredFileRow> ListFiles(Database& db, int objectId, const std::string& userKey) {
  CEncryption enc;
  enc.SetKey(userKey);
  std::vector<StoredFileRow> rows;
  for (Query q = db.ExecQuery(kListFiles, {objectId}); !q.Eof(); q.NextRow()) {
    // The name, size text and date are each decrypted, and the date is then turned into local
    // text; the rows keep the database's order, since the page sorts them itself.
    rows.push_back({q.GetInt(0), enc.Decrypt(q.GetString(1)), enc.Decrypt(q.GetString(2)),
                    StoredDateToLocalText(enc.Decrypt(q.GetString(3)), 1)});
  }
  return rows;
}

StoredFileRow PutFile(Database& db, int objectId, const std::string& path, const std::string& userKey,
                      const FileProgressFn& progress) {
  CEncryption enc;
  enc.SetKey(userKey);
  // Opened first, so an unreadable path or a folder fails before any work or database change.
  SourceFile source(path);
  StoredFileRow row;
  row.name = BaseName(path);
  row.sizeText = FileSizeText(source.size());

  // The archive, or the file itself when no archive can be made.
  MemoryBuffer payload;
  // Stored in custom_3, so that GetFile knows whether to unpack.
  int archived = 1;
  try {
    PackIntoArchive(
        row.name, source.size(), source.modified(),
        [&](uint8_t* buffer, size_t size) { return source.Read(buffer, size); }, payload,
        Stage(progress, 0, 0.5));
  } catch (const ArchiveError&) {
    // Packing failed part-way, so the source is read again from its start and kept as it is.
    archived = 0;
    source.Rewind();
    payload.Clear();
    // Reserved at the size from fstat; Append still grows the buffer if the file is larger by now.
    payload.Reserve(static_cast<size_t>(source.size()));
    uint8_t piece[64 << 10];
    while (const size_t n = source.Read(piece, sizeof piece)) payload.Append(piece, n);
    // The stack buffer held plain bytes, so it is wiped before it goes out of scope.
    explicit_bzero(piece, sizeof piece);
  }

  // The text form, made in place in a string of its exact length; the
  // archive is wiped and freed before SQLite makes its own copy of the row.
  std::string text;
  // With the exact length reserved, append never reallocates, so no freed block is left holding
  // part of the text.
  text.reserve(static_cast<size_t>(FileTextEncoder::TextSize(payload.size())));
  {
    FileTextEncoder encoder(userKey, [&](const uint8_t* piece, size_t size) {
      text.append(reinterpret_cast<const char*>(piece), size);
    });
    // An empty payload skips the loop, so there is no division by zero. Example: 1 MiB goes in
    // four 256 KiB pieces that report 0.6125, 0.725, 0.8375 and 0.95.
    for (size_t done = 0; done < payload.size();) {
      const size_t n = std::min(kPlainPiece, payload.size() - done);
      encoder.Put(payload.data() + done, n);
      done += n;
      Report(progress, 0.5 + 0.45 * static_cast<double>(done) / static_cast<double>(payload.size()));
    }
    // Finish hands the encoder's last output to the callback; the block ends the encoder before
    // the payload is wiped.
    encoder.Finish();
  }
  // The plain bytes are wiped as soon as the text exists, before any database step.
  payload.Clear();

  // One date string feeds both the stored row, encrypted, and the row returned to the list.
  const std::string storedDate = FormatStoredDate();
  const std::string name = enc.Encrypt(row.name), fullPath = enc.Encrypt(path),
                    sizeText = enc.Encrypt(row.sizeText), date = enc.Encrypt(storedDate), empty;
  // Everything from the insert to Report(1.0) lies inside the transaction, so a failure or Cancel
  // before Commit leaves no row.
  Transaction transaction(db);
  {
    // The block finalizes the statement before LastRowId and Commit.
    RawStatement insert(db.handle(), kInsertFile);
    insert.Bind(1, objectId);
    insert.Bind(2, name);
    insert.Bind(3, fullPath);
    insert.Bind(4, text);  // bound in place: no copy of ours
    insert.Bind(5, sizeText);
    insert.Bind(6, date);
    insert.Bind(7, archived);
    insert.Bind(8, empty);
    insert.Step();
  }
  // LastRowId is read on the same connection right after the insert, so it is the new file_id.
  row.fileId = static_cast<int>(db.LastRowId());
  // This is the last chance to cancel; a Cancel here still stops the Commit.
  Report(progress, 1.0);
  transaction.Commit();
  row.date = StoredDateToLocalText(storedDate, 1);
  return row;
}

std::string GetFile(Database& db, int fileId, const std::string& folder, const std::string& userKey,
                    const MayReplaceFn& mayReplace, const FileProgressFn& progress) {
  CEncryption enc;
  enc.SetKey(userKey);
  MemoryBuffer archive;
  std::string name;
  bool archived = false;
  // Optional, so the temporary file is made only after the replace question, yet it outlives the
  // statement block for the unpack and the commit.
  std::optional<PartialFile> partial;
  {
    // The statement and its in-place column pointers live only in this block; all that is needed
    // later is copied out or written away first.
    RawStatement read(db.handle(), kReadFile);
    read.Bind(1, fileId);
    if (!read.Step()) throw FileTransferError(kGone);
    // Only the stored name's last part: never a path of its own.
    name = BaseName(enc.Decrypt(read.Text(1)));
    // Example: a stored "docs/../x.txt" gives "x.txt", while a stored "notes/" gives an empty name
    // and is refused, as are "." and "..", so the target stays directly inside folder.
    if (name.empty() || name == "." || name == "..") throw FileTransferError(Message(kDamagedFile, name));
    const std::string target = folder + "/" + name;
    struct stat existing {};
    // lstat sees a symbolic link itself, so a link counts as an existing target. Without
    // mayReplace an existing file is replaced without asking; a declined question returns before
    // any temporary file exists.
    if (lstat(target.c_str(), &existing) == 0 && mayReplace && !mayReplace(name)) return {};
    // Made before decoding, so an unwritable folder fails before the work starts.
    partial.emplace(folder, name);
    archived = sqlite3_column_int(read.get(), 6) != 0;

    // The value is read where SQLite holds it, in pieces.
    const auto* text = static_cast<const uint8_t*>(sqlite3_column_blob(read.get(), 3));
    const size_t textSize = static_cast<size_t>(sqlite3_column_bytes(read.get(), 3));
    // A first size only; Append grows the buffer if the archive turns out larger.
    archive.Reserve(textSize / 2 + 1024);
    // Archived payloads collect in memory for UnpackFromArchive, while a raw payload goes straight
    // to the temporary file.
    FileTextDecoder decoder(userKey, [&](const uint8_t* bytes, size_t size) {
      if (archived) {
        archive.Append(bytes, size);
      } else {
        partial->Write(bytes, size);
      }
    });
    // Decoding fills half the bar when an unpack stage follows, and all of it otherwise. Example:
    // archived with 3 MiB of text, the three pieces report about 0.167, 0.333 and 0.5.
    const double decodeShare = archived ? 0.5 : 1.0;
    // Empty text skips the loop, so there is no division by zero.
    for (size_t done = 0; done < textSize;) {
      const size_t n = std::min(kTextPiece, textSize - done);
      decoder.Put(text + done, n);
      done += n;
      Report(progress, decodeShare * static_cast<double>(done) / static_cast<double>(textSize));
    }
    decoder.Finish();
  }
  if (archived) {
    try {
      // Unpacks into the same temporary file, with progress running from 0.5 to 1.0.
      UnpackFromArchive(
          archive.data(), archive.size(), name,
          [&](const uint8_t* bytes, size_t size) { partial->Write(bytes, size); }, Stage(progress, 0.5, 1.0));
    } catch (const ArchiveError&) {
      // Any archive fault is shown as a damaged stored file; the PartialFile destructor then
      // removes the temporary file.
      throw FileTransferError(Message(kDamagedFile, name));
    }
  }
  const std::string target = folder + "/" + name;
  // Only now does the target change; every earlier throw leaves it untouched.
  partial->CommitAs(target);
  // Never empty here, which is how GetObjectFile tells Written from Declined.
  return target;
}

void DeleteFile(Database& db, int fileId) { db.Execute(kDeleteFile, {fileId}); }

}  // namespace db

std::vector<StoredFileRow> LoadFileList(int objectId) {
  const Session& session = CurrentSession();
  try {
    // Each call opens its own connection on the session's database.
    db::Database db(session.databasePath);
    return db::ListFiles(db, objectId, session.userKey);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, "CTemplatePgFiles::FillFilesListCtrl");
    return {};
  }
}

std::optional<StoredFileRow> PutObjectFile(int objectId, const std::string& path,
                                           const FileProgressFn& progress) {
  const Session& session = CurrentSession();
  try {
    db::Database db(session.databasePath);
    return db::PutFile(db, objectId, path, session.userKey, progress);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function CTemplatePgFiles::PutFile()");
  } catch (const FileTransferError& e) {
    ShowMessage(e.what());
  } catch (const FileTransferCancelled&) {
  } catch (const std::bad_alloc&) {
    // Running out of memory while packing or encoding is shown as a read failure of path.
    ShowMessage(Message(kCannotRead, path, ENOMEM));
  }
  // Reached after every caught failure and after Cancel, which shows nothing.
  return std::nullopt;
}

GetFileResult GetObjectFile(int fileId, const std::string& folder, const MayReplaceFn& mayReplace,
                            const FileProgressFn& progress) {
  const Session& session = CurrentSession();
  try {
    db::Database db(session.databasePath);
    // GetFile returns "" only when mayReplace declined.
    return db::GetFile(db, fileId, folder, session.userKey, mayReplace, progress).empty()
               ? GetFileResult::Declined
               : GetFileResult::Written;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function CTemplatePgFiles::GetFile()");
  } catch (const FileTransferError& e) {
    ShowMessage(e.what());
  } catch (const FileTransferCancelled&) {
    // Cancel is a result of its own, so the caller can tell it from a failure; nothing is shown.
    return GetFileResult::Cancelled;
  } catch (const std::bad_alloc&) {
    ShowMessage(Message(kCannotWrite, folder, ENOMEM));
  }
  return GetFileResult::Failed;
}

bool DeleteObjectFile(int fileId) {
  const Session& session = CurrentSession();
  try {
    db::Database db(session.databasePath);
    // Only database errors are caught here.
    db::DeleteFile(db, fileId);
    return true;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function CTemplatePgFiles::OnBnClickedPwdTmplp3Btn2()");
    return false;
  }
}

}  // namespace keyward
