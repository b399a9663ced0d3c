/*
 * Keeps the recent list in the settings keys File1 to File8 through ReadSetting and WriteSetting.
 * Add and Remove read the whole list, change it, and Store writes it back. StartupDatabase chooses
 * the file to open at start from the "loadfile" option.
 */
#include "host/window/recent_files.h"

#include <QFile>

#include "host/database_file.h"
#include "host/window/settings.h"
#include "host/window/view_support.h"

namespace host {
namespace {

// Index 0 gives "File1", index 7 gives "File8".
std::string FileKey(int index) { return "File" + std::to_string(index + 1); }

}  // namespace

QStringList RecentFiles::List() const {
  QStringList files;
  for (int i = 0; i < kKept; ++i) {
    const std::string path = ReadSetting(lib_, kRecentFilesSection, FileKey(i).c_str(), "");
    // Empty keys are skipped and repeated paths are kept once, so the list can be shorter than
    // kKept.
    if (!path.empty() && !files.contains(QFile::decodeName(path.c_str())))
      files << QFile::decodeName(path.c_str());
  }
  return files;
}

void RecentFiles::Add(const QString& path) {
  QStringList files = List();
  files.removeAll(path);
  // After prepending, the list can hold nine paths; Store writes only the first kKept, so the
  // oldest one falls off.
  files.prepend(path);
  Store(files);
}

void RecentFiles::Remove(const QString& path) {
  QStringList files = List();
  if (files.removeAll(path) > 0) Store(files);
}

void RecentFiles::Store(const QStringList& files) {
  // Every key is written, so a file dropped from the list leaves no stale
  // key behind.
  for (int i = 0; i < kKept; ++i) {
    const std::string path = i < files.size() ? QFile::encodeName(files[i]).toStdString() : std::string();
    WriteSetting(lib_, kRecentFilesSection, FileKey(i).c_str(), path);
  }
}

std::string StartupDatabase(const Library& lib, bool* createdDefault) {
  if (createdDefault != nullptr) *createdDefault = false;
  std::string named;
  switch (ReadIntSetting(lib, kOptionsSection, "loadfile", 2)) {
    case 1:
      return "";
    case 3:
      named = ReadSetting(lib, kOptionsSection, "dbpath", "");
      break;
    default: {
      const QStringList recent = RecentFiles(lib).List();
      if (!recent.isEmpty()) named = QFile::encodeName(recent.first()).toStdString();
      break;
    }
  }
  // Both "loadfile" 3 with an empty "dbpath" and an empty recent list end up at the default
  // database.
  return named.empty() ? DefaultDatabase(lib, createdDefault) : named;
}

}  // namespace host
