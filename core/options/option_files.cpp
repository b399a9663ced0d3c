/*
 * Manages the files behind the Startup and BackUp options: a desktop autostart entry written or
 * removed on request, the backup folder's path as shown and as stored, and the emptying of that
 * folder into the desktop trash. Each function works only on the paths it is given or computes,
 * and none keeps state between calls.
 */
#include "core/options/option_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/frame/constants.h"
#include "platform/folders.h"

namespace keyward {

namespace {

// A desktop entry's Exec value: the program quoted, with the characters that
// are special inside quotes escaped, and "%" doubled (field codes).
QString ExecValue(const QString& program) {
  QString quoted;
  for (const QChar c : program) {
    // Each such character gets two backslash characters before it, so /opt/a$b is written as
    // "/opt/a\\$b".
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') quoted += QStringLiteral("\\\\");
    // Doubling keeps a percent sign from being read as a field code, so 100%dir becomes
    // "100%%dir".
    if (c == u'%') quoted += u'%';
    quoted += c;
  }
  return u'"' + quoted + u'"';
}

}  // namespace

std::string AutostartFilePath() {
  return platform::SpecialFolderPath(platform::kFolderLocalAppData) + "autostart/" + kHostProgramFileName +
         ".desktop";
}

bool SetStartAtLogIn(bool on, const std::string& executable) {
  const QString path = QString::fromStdString(AutostartFilePath());
  // Switching off also succeeds when there is no entry to remove.
  if (!on) return !QFileInfo::exists(path) || QFile::remove(path);
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  // QSaveFile writes to a temporary file and replaces the entry only at commit, so a failed write
  // leaves any old entry as it was.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=") +
                        QString::fromUtf8(kShortProductName) + QStringLiteral("\nExec=") +
                        ExecValue(QString::fromStdString(executable)) + QStringLiteral("\nTerminal=false\n");
  file.write(entry.toUtf8());
  return file.commit();
}

std::string DefaultBackupFolder() {
  return platform::SpecialFolderPath(platform::kFolderDocuments) + kProductName + " BackUp/";
}

std::string BackupFolderToShow(const std::string& path) {
  if (!path.empty() && QFileInfo(QString::fromStdString(path)).isDir()) return path;
  const std::string folder = DefaultBackupFolder();
  QDir().mkpath(QString::fromStdString(folder));
  return folder;
}

std::string BackupFolderOfChoice(const std::string& chosen) {
  // "" stays "", "/" stays "/", and "/home/u/bk" becomes "/home/u/bk/".
  if (chosen.empty() || chosen.back() == '/') return chosen;
  return chosen + "/";
}

ClearFolderResult MoveFolderContentsToTrash(const std::string& folder) {
  ClearFolderResult result;
  const QDir dir(QString::fromStdString(folder));
  // An empty folder string is refused here, because QDir would take it for the working directory.
  if (folder.empty() || !dir.exists() || !dir.isReadable()) {
    result.readable = false;
    return result;
  }
  // Without the data home's folder, moveToTrash falls back to a "files"
  // folder below the working directory: make sure the trash can be made.
  const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (dataHome.isEmpty() || !QDir().mkpath(dataHome)) {
    result.trashAvailable = false;
    return result;
  }
  const QFileInfoList entries =
      dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  // Only top-level entries are moved, so a subfolder goes to the trash whole; an entry that fails
  // does not stop the rest.
  for (const QFileInfo& entry : entries) {
    if (QFile::moveToTrash(entry.absoluteFilePath()))
      ++result.moved;
    else
      ++result.failed;
  }
  return result;
}

}  // namespace keyward
