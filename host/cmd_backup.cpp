// Backup copies of a database, as the desktop program makes them:
//   keyward backup FILE            a copy into the backup folder; prints its path
//   keyward restore BACKUP NEWFILE a backup copied to a new database file
#include <cstdio>

#include "host/commands.h"

namespace host {

int RunBackup(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  OutString copy(lib);
  const int result = lib.Find<KwBackUpDatabaseFn>("KwBackUpDatabase")(file.c_str(), copy.get());
  if (result == 2) {
    std::fprintf(
        stderr,
        "no copy made: backups are off (\"backup\" or \"backupnumber\" is 0 in the BackUp settings)\n");
    return 1;
  }
  if (result != 1 || lib.ReportedAnError()) return 1;
  std::printf("%s\n", copy.str().c_str());
  return 0;
}

int RunRestore(const Library& lib, const Args& args) {
  const std::string& backup = args.Positional(0);
  const std::string& target = args.Positional(1);
  if (lib.Find<KwRestoreBackupFn>("KwRestoreBackup")(backup.c_str(), target.c_str()) != 1 ||
      lib.ReportedAnError()) {
    return 1;
  }
  std::printf("restored %s\n", target.c_str());
  return 0;
}

}  // namespace host
