#include "core/options/backup_copy.h"

#include <cryptopp/sha.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <limits>
#include <system_error>
#include <thread>
#include <tuple>
#include <utility>

#include "core/frame/constants.h"
#include "core/options/option_files.h"
#include "core/options/option_settings.h"
#include "platform/private_file.h"

namespace keyward {

namespace {

namespace fs = std::filesystem;

// Another connection may hold the file locked this long before a copy gives
// up, as every connection of the library waits.
constexpr auto kBusyWait = std::chrono::seconds(60);
constexpr int kBusyTimeoutMs = 60000;
// "yyyy-MM-dd HH-mm-ss": no character a file system refuses.
constexpr char kDateTimeFormat[] = "%Y-%m-%d %H-%M-%S";
constexpr size_t kDateTimeLength = 19;
constexpr int kMostCopiesPerSecond = 1000;

std::string BaseName(const std::string& databasePath) { return fs::path(databasePath).stem().string(); }

std::string Folder(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}

// Closes a connection however the copy ends.
struct Connection {
  sqlite3* db = nullptr;
  ~Connection() { sqlite3_close_v2(db); }
  std::string Error() const { return db != nullptr ? sqlite3_errmsg(db) : "out of memory"; }
};

// Copies every page of the database at source into the empty database file
// at target, in one step under one read lock: the copy is the database as one
// committed transaction left it. Returns "" or the reason it failed.
std::string CopyPages(const std::string& source, const std::string& target) {
  Connection from, to;
  if (sqlite3_open_v2(source.c_str(), &from.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
    return from.Error();
  if (sqlite3_open_v2(target.c_str(), &to.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr) !=
      SQLITE_OK)
    return to.Error();
  sqlite3_busy_timeout(from.db, kBusyTimeoutMs);
  sqlite3_busy_timeout(to.db, kBusyTimeoutMs);
  // The copy's own journal stays in memory: no second file in the folder.
  sqlite3_exec(to.db, "PRAGMA journal_mode=MEMORY;", nullptr, nullptr, nullptr);
  sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
  if (backup == nullptr) return to.Error();
  const auto giveUp = std::chrono::steady_clock::now() + kBusyWait;
  int rc;
  while (true) {
    rc = sqlite3_backup_step(backup, -1);
    if ((rc != SQLITE_BUSY && rc != SQLITE_LOCKED) || std::chrono::steady_clock::now() > giveUp) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  sqlite3_backup_finish(backup);
  if (rc != SQLITE_DONE) {
    // The target's message names the fault where it lies (a full disk), the
    // source's where the database is (not a database).
    const int targetCode = sqlite3_errcode(to.db);
    return targetCode != SQLITE_OK ? to.Error() : std::string(sqlite3_errstr(rc));
  }
  return "";
}

// Whether the copy reads back whole.
std::string CheckCopy(const std::string& path) {
  Connection db;
  if (sqlite3_open_v2(path.c_str(), &db.db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW, nullptr) !=
      SQLITE_OK)
    return db.Error();
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db.db, "PRAGMA quick_check;", -1, &stmt, nullptr) != SQLITE_OK) return db.Error();
  std::string result = sqlite3_step(stmt) == SQLITE_ROW
                           ? std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)))
                           : db.Error();
  sqlite3_finalize(stmt);
  return result == "ok" ? "" : "the copy is damaged (" + result + ")";
}

// A folder of the owner alone (mkdtemp), inside the folder a copy goes to,
// for the copy on its way: nobody else can put or swap anything in it.
// Removed with what is left in it however the copy ends.
class PrivateFolder {
 public:
  explicit PrivateFolder(const std::string& folder) : path_(Folder(folder) + ".backup-XXXXXX") {
    if (mkdtemp(path_.data()) == nullptr) throw std::system_error(errno, std::generic_category());
  }
  ~PrivateFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

// The date and time and the copy number of a copy's name, when it is one of
// databasePath's copies.
std::optional<std::pair<std::string, int>> ParseCopyName(const std::string& name, const std::string& base) {
  const std::string prefix = base + " ";
  const std::string extension = kBackupExtension;
  if (name.size() < prefix.size() + kDateTimeLength + extension.size() || name.rfind(prefix, 0) != 0 ||
      name.compare(name.size() - extension.size(), extension.size(), extension) != 0) {
    return std::nullopt;
  }
  const std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
  const std::string dateTime = middle.substr(0, kDateTimeLength);
  for (size_t i = 0; i < kDateTimeLength; ++i) {
    const bool separator = i == 4 || i == 7 || i == 13 || i == 16 || i == 10;
    const char expected = i == 10 ? ' ' : '-';
    if (separator ? dateTime[i] != expected : !std::isdigit(static_cast<unsigned char>(dateTime[i]))) {
      return std::nullopt;
    }
  }
  const std::string rest = middle.substr(kDateTimeLength);
  if (rest.empty()) return std::make_pair(dateTime, 1);
  if (rest.size() < 4 || rest.compare(0, 2, " (") != 0 || rest.back() != ')') return std::nullopt;
  const std::string digits = rest.substr(2, rest.size() - 3);
  if (digits.size() > 4 || !std::all_of(digits.begin(), digits.end(),
                                        [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    return std::nullopt;
  }
  return std::make_pair(dateTime, std::stoi(digits));
}

// Writes a copy of source as a new file at one of the paths of nameFor(1),
// nameFor(2), ...; returns the one written.
template <typename NameFor>
std::string WriteCopy(const std::string& source, const std::string& folder, NameFor&& nameFor, int tries,
                      const std::string& failure) {
  std::optional<PrivateFolder> privateFolder;
  std::optional<platform::PrivateFile> copy;
  try {
    privateFolder.emplace(folder);
    copy.emplace(privateFolder->path(), nameFor(1));
  } catch (const std::system_error& e) {
    throw BackupError(failure + "the folder " + Quoted(folder) + " cannot be written: " + e.code().message() +
                      ".");
  }
  std::string error = CopyPages(source, copy->path());
  if (error.empty()) error = CheckCopy(copy->path());
  if (!error.empty()) throw BackupError(failure + error + ".");
  for (int number = 1; number <= tries; ++number) {
    const std::string path = Folder(folder) + nameFor(number);
    try {
      // Checks that the file SQLite wrote by name is still the one made.
      if (copy->MoveTo(path, false)) return path;
    } catch (const std::system_error& e) {
      throw BackupError(failure + e.code().message() + ".");
    }
  }
  throw BackupError(failure + Quoted(Folder(folder) + nameFor(1)) + " already exists.");
}

// Why another user could change what is in folder, or put something in its
// place: "" when nobody but us (and root above it) can. Every folder on the
// way down belongs to us or root and is writable by nobody else (unless
// sticky, as /tmp is: then nobody else may move what is ours in it); the
// folder itself is ours and writable by us alone.
std::string OpenToOthers(const fs::path& folder) {
  fs::path step;
  for (const fs::path& part : folder) {
    step /= part;
    struct stat st {};
    if (lstat(step.c_str(), &st) != 0) return Quoted(step.string()) + " cannot be read";
    const bool last = step == folder;
    const bool owner = st.st_uid == geteuid() || (!last && st.st_uid == 0);
    const bool othersWrite = (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (!S_ISDIR(st.st_mode) || !owner || (othersWrite && (last || (st.st_mode & S_ISVTX) == 0))) {
      return Quoted(step.string()) + " can be changed by another user";
    }
  }
  return "";
}

// Makes folder and the folders above it that are missing, each of its owner
// alone; returns its real path (links resolved) after checking that no one
// else can change it. Throws BackupError, naming the folder as shown.
fs::path PrivateBackupFolder(const std::string& folder, const std::string& shown,
                             const std::string& failure) {
  std::error_code error;
  fs::path path = fs::absolute(folder, error).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();
  fs::path step;
  for (const fs::path& part : path) {
    step /= part;
    if (mkdir(step.c_str(), 0700) != 0 && errno != EEXIST) {
      throw BackupError(failure + "the folder " + Quoted(shown) + " cannot be written: " +
                        std::error_code(errno, std::generic_category()).message() + ".");
    }
  }
  const fs::path real = fs::canonical(path, error);
  if (error) {
    throw BackupError(failure + "the folder " + Quoted(shown) + " cannot be made: " + error.message() + ".");
  }
  if (const std::string why = OpenToOthers(real); !why.empty()) throw BackupError(failure + why + ".");
  return real;
}

// The folder of databasePath's own copies inside the backup folder: its file
// name and a tag of its full path, so that two databases of one name never
// share copies (nor rotate each other's away).
std::string CopiesFolderName(const std::string& databasePath) {
  std::error_code error;
  const std::string full = fs::weakly_canonical(fs::absolute(databasePath, error), error).string();
  CryptoPP::byte digest[CryptoPP::SHA256::DIGESTSIZE];
  CryptoPP::SHA256().CalculateDigest(digest, reinterpret_cast<const CryptoPP::byte*>(full.data()),
                                     full.size());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string tag;
  for (int i = 0; i < 4; ++i) {
    tag += kHex[digest[i] >> 4];
    tag += kHex[digest[i] & 15];
  }
  return fs::path(databasePath).filename().string() + " " + tag;
}

}  // namespace

std::string BackupFileName(const std::string& databasePath, std::time_t when, int copyNumber) {
  std::tm local{};
  localtime_r(&when, &local);
  char dateTime[32];
  std::strftime(dateTime, sizeof dateTime, kDateTimeFormat, &local);
  std::string name = BaseName(databasePath) + " " + dateTime;
  if (copyNumber > 1) name += " (" + std::to_string(copyNumber) + ")";
  return name + kBackupExtension;
}

std::string BackupCopiesFolder(const std::string& databasePath, const std::string& backupFolder) {
  return Folder(backupFolder) + CopiesFolderName(databasePath) + "/";
}

std::vector<std::string> BackupCopiesOf(const std::string& databasePath, const std::string& backupFolder) {
  const std::string base = BaseName(databasePath);
  const std::string folder = BackupCopiesFolder(databasePath, backupFolder);
  struct Copy {
    std::string dateTime;
    int number;
    std::string path;
  };
  std::vector<Copy> copies;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    const auto parsed = ParseCopyName(name, base);
    if (parsed && entry.is_regular_file(error))
      copies.push_back({parsed->first, parsed->second, entry.path().string()});
  }
  std::sort(copies.begin(), copies.end(), [](const Copy& a, const Copy& b) {
    return std::tie(a.dateTime, a.number) > std::tie(b.dateTime, b.number);
  });
  std::vector<std::string> paths;
  for (Copy& copy : copies) paths.push_back(std::move(copy.path));
  return paths;
}

std::string WriteBackupCopy(const std::string& databasePath, const std::string& folder, int keep,
                            std::time_t when) {
  const std::string failure = "The database " + Quoted(databasePath) + " was not backed up: ";
  std::error_code error;
  if (!fs::is_regular_file(databasePath, error)) throw BackupError(failure + "there is no such file.");
  // Each check runs on the real path, which then no one else can change.
  const std::string backupFolder = PrivateBackupFolder(folder, folder, failure).string();
  const std::string copiesFolder =
      PrivateBackupFolder(BackupCopiesFolder(databasePath, backupFolder), folder, failure).string();
  std::string copy;
  try {
    copy = WriteCopy(
        databasePath, copiesFolder, [&](int number) { return BackupFileName(databasePath, when, number); },
        kMostCopiesPerSecond, failure);
  } catch (const BackupError&) {
    // A first copy that failed leaves no folder of its own behind.
    rmdir(copiesFolder.c_str());
    throw;
  }
  const std::vector<std::string> copies = BackupCopiesOf(databasePath, backupFolder);
  for (size_t i = static_cast<size_t>(std::max(keep, 1)); i < copies.size(); ++i) {
    if (copies[i] != copy) fs::remove(copies[i], error);
  }
  return copy;
}

std::string SettingsBackupFolder() {
  const BackupOptions settings = ReadBackupOptions();
  return settings.path.empty() ? DefaultBackupFolder() : settings.path;
}

std::optional<std::string> BackUpDatabase(const std::string& databasePath) {
  const BackupOptions settings = ReadBackupOptions();
  if (!settings.enabled || settings.copies <= 0) return std::nullopt;
  return WriteBackupCopy(databasePath, SettingsBackupFolder(), settings.copies);
}

std::string BackUpBeforeChange(const std::string& databasePath) {
  if (auto copy = BackUpDatabase(databasePath)) return *copy;
  return WriteBackupCopy(databasePath, SettingsBackupFolder(), std::numeric_limits<int>::max());
}

void RestoreBackup(const std::string& backupPath, const std::string& newPath) {
  const std::string failure = "The backup " + Quoted(backupPath) + " was not restored: ";
  std::error_code error;
  if (!fs::is_regular_file(backupPath, error)) throw BackupError(failure + "there is no such file.");
  if (fs::exists(fs::symlink_status(newPath, error))) {
    throw BackupError(failure + Quoted(newPath) +
                      " already exists; a backup is restored to a new file only.");
  }
  const fs::path target = fs::absolute(newPath, error);
  const std::string folder = target.parent_path().string();
  const std::string name = target.filename().string();
  WriteCopy(
      backupPath, folder, [&](int) { return name; }, 1, failure);
}

}  // namespace keyward
