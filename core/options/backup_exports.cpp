// Exports of the backup copies, for the host program.
#include "core/db/report.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "core/options/backup_copy.h"
#include "keyward/keyward.h"

extern "C" {

// Returns 1 with the copy's path, 2 with "" when the settings ask for no copy (backup off or 0
// copies kept), and 0 with "" after showing the BackupError message.
KW_API int KwBackUpDatabase(const char* database_path, KwString* backup_path) {
  return keyward::GuardExport(
      "KwBackUpDatabase", 0,
      [&] {
        try {
          const auto copy = keyward::BackUpDatabase(keyward::PathOrCurrent(keyward::Arg(database_path)));
          keyward::Assign(backup_path, copy.value_or(""));
          // copy is empty only when BackUpDatabase made no copy, so 2 tells that case apart from a
          // failure, which returns 0.
          return copy ? 1 : 2;
        } catch (const keyward::BackupError& e) {
          keyward::Assign(backup_path, "");
          keyward::ShowMessage(e.what());
          return 0;
        }
      },
      [&] { keyward::Assign(backup_path, std::string()); });
}

// The path is passed as given, not through PathOrCurrent. A copy is made even when backups are
// off, so the body returns only 1, or 0 after showing the error.
KW_API int KwBackUpBeforeChange(const char* database_path, KwString* backup_path) {
  return keyward::GuardExport(
      "KwBackUpBeforeChange", 0,
      [&] {
        try {
          keyward::Assign(backup_path, keyward::BackUpBeforeChange(keyward::Arg(database_path)));
          return 1;
        } catch (const keyward::BackupError& e) {
          keyward::Assign(backup_path, "");
          keyward::ShowMessage(e.what());
          return 0;
        }
      },
      [&] { keyward::Assign(backup_path, std::string()); });
}

// The body returns 1. backup_folder gets the settings' folder even when database_path is empty.
// copies gets one escaped path per line, newest first; for two copies a and b that is "a\nb\n",
// and it is "" when there are none.
KW_API int KwListBackupCopies(const char* database_path, KwString* backup_folder, KwString* copies) {
  return keyward::GuardExport(
      "KwListBackupCopies", 0,
      [&] {
        const std::string folder = keyward::SettingsBackupFolder();
        const std::string database = keyward::Arg(database_path);
        std::string lines;
        if (!database.empty()) {
          for (const std::string& copy : keyward::BackupCopiesOf(database, folder))
            lines += keyward::EscapeLineValue(copy) + "\n";
        }
        keyward::Assign(backup_folder, folder);
        keyward::Assign(copies, lines);
        return 1;
      },
      [&] {
        keyward::Assign(backup_folder, std::string());
        keyward::Assign(copies, std::string());
      });
}

// Returns 1 when the backup was copied to new_path, which must not exist yet, or 0 after showing
// why it was not.
KW_API int KwRestoreBackup(const char* backup_path, const char* new_path) {
  return keyward::GuardExport("KwRestoreBackup", 0, [&] {
    try {
      keyward::RestoreBackup(keyward::Arg(backup_path), keyward::Arg(new_path));
      return 1;
    } catch (const keyward::BackupError& e) {
      keyward::ShowMessage(e.what());
      return 0;
    }
  });
}

}  // extern "C"
