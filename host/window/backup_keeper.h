#pragma once
// Backup copies the desktop program makes on its own: one when it opens a
// database, and one when it closes a database that changed since. Copies
// go through the library (a consistent online copy into the backup folder,
// rotated there); whether they are made at all is the BackUp settings'
// call.
#include <QDateTime>
#include <string>

#include "host/library.h"

namespace host {

class BackupKeeper {
 public:
  explicit BackupKeeper(const Library& lib) : lib_(lib) {}

  // Called before a log-on to path; the log-on itself writes to the file
  // (its event record), which is no change of the user's.
  void LoggingOn(const std::string& path);
  // A database was opened: copies it and remembers how the file looked
  // after. Opening the file already watched (unlocking) copies nothing.
  void Opened(const std::string& path);
  // The database watched is closing: copies it when the file changed since
  // it was opened (or last copied), then stops watching.
  void Closing();

  // The path of the last copy made ("" before the first).
  const std::string& LastCopy() const { return lastCopy_; }

 private:
  // What tells a changed file: SQLite counts every write transaction in
  // the file's header; time and size back that up.
  struct FileStamp {
    quint32 changeCounter = 0;
    QDateTime modified;
    qint64 size = -1;
    bool operator==(const FileStamp&) const = default;
  };
  static FileStamp StampOf(const std::string& path);
  void BackUp();

  const Library& lib_;
  std::string path_;  // the database watched; "" for none
  FileStamp stamp_;
  bool unchangedBeforeLogOn_ = false;
  std::string lastCopy_;
};

}  // namespace host
