#pragma once
// Backup copies of a password database: consistent copies made through
// SQLite's online backup (never a copy of the file's bytes, which another
// connection may be changing), named "<name> <yyyy-MM-dd HH-mm-ss>.bzorvik"
// after the database file, readable by their owner only, and rotated so that
// the newest ones stay. A copy is written under a hidden temporary name and
// renamed when complete: a failed copy leaves nothing behind, and the
// database itself is only read.
//
// Each database keeps its copies in a folder of its own inside the backup
// folder, named after its file and a tag of its full path
// ("Passwords.zorvik 1f0c9a2e/"): two databases of one file name never
// rotate each other's copies away. Copies made before sit in the backup
// folder itself and are left as they are.
//
// Another user must not be able to read or replace a copy: a backup folder
// (or a folder above it) that another user can change is refused, and the
// copy is written inside a private mkdtemp folder, opened without following
// links and checked to be the same file before it is renamed into place.
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace keyward {

// Why a copy failed; what() is the message to show.
class BackupError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The name of a copy of databasePath made at when (local time): the file's
// name without its extension, a blank, the date and time, and for the second
// and later copy of the same second " (2)", " (3)", ...
std::string BackupFileName(const std::string& databasePath, std::time_t when, int copyNumber = 1);

// The folder of databasePath's copies inside backupFolder, ending in "/".
std::string BackupCopiesFolder(const std::string& databasePath, const std::string& backupFolder);

// The copies of databasePath in its folder inside backupFolder (their full
// paths), newest first. Only names of the form BackupFileName makes for this
// database count.
std::vector<std::string> BackupCopiesOf(const std::string& databasePath, const std::string& backupFolder);

// Writes a copy of databasePath into its folder inside folder (both made,
// private, when missing), then removes its copies beyond the newest keep
// (the new copy always stays). Returns the copy's path. Throws BackupError,
// also when another user can change folder.
std::string WriteBackupCopy(const std::string& databasePath, const std::string& folder, int keep,
                            std::time_t when = std::time(nullptr));

// The backup folder the settings of section "BackUp" name: "path", or the
// default backup folder when it is empty.
std::string SettingsBackupFolder();

// The backup the settings of section "BackUp" ask for: a copy into "path"
// (the default backup folder when empty), keeping "backupnumber" copies.
// Nothing when "backup" is off, or when "backupnumber" is 0: keeping no
// copies means making none, and the copies already there stay. Throws
// BackupError.
std::optional<std::string> BackUpDatabase(const std::string& databasePath);

// A copy before a change that cannot be undone (a move to another
// encryption): as BackUpDatabase, and made also when backups are off, then
// without removing any older copy. Throws BackupError.
std::string BackUpBeforeChange(const std::string& databasePath);

// Copies a backup to newPath, which must not exist yet (an existing file is
// never replaced), after checking that the backup is a whole database.
// Throws BackupError.
void RestoreBackup(const std::string& backupPath, const std::string& newPath);

}  // namespace keyward
