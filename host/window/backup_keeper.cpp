#include "host/window/backup_keeper.h"

#include <QFile>
#include <QFileInfo>

namespace host {

BackupKeeper::FileStamp BackupKeeper::StampOf(const std::string& path) {
  QFile file(QFile::decodeName(path.c_str()));
  const QFileInfo info(file);
  if (!info.exists()) return {};
  FileStamp stamp{0, info.lastModified(), info.size()};
  // The big-endian file change counter at offset 24 of the header.
  if (file.open(QIODevice::ReadOnly) && file.seek(24)) {
    const QByteArray bytes = file.read(4);
    for (const char byte : bytes) stamp.changeCounter = (stamp.changeCounter << 8) | quint8(byte);
  }
  return stamp;
}

void BackupKeeper::LoggingOn(const std::string& path) {
  unchangedBeforeLogOn_ = path == path_ && StampOf(path) == stamp_;
}

void BackupKeeper::Opened(const std::string& path) {
  if (path == path_) {
    if (unchangedBeforeLogOn_) stamp_ = StampOf(path);
    return;
  }
  Closing();
  path_ = path;
  BackUp();
}

void BackupKeeper::Closing() {
  if (path_.empty()) return;
  if (StampOf(path_) != stamp_) BackUp();
  path_.clear();
}

void BackupKeeper::BackUp() {
  OutString copy(lib_);
  // 2: backups are off. A failure was reported by the library, which left
  // the database alone; the window works on either way.
  if (lib_.Find<KwBackUpDatabaseFn>("KwBackUpDatabase")(path_.c_str(), copy.get()) == 1)
    lastCopy_ = copy.str();
  lib_.ReportedAnError();
  stamp_ = StampOf(path_);
}

}  // namespace host
