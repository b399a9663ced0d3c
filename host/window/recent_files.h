#pragma once
// The files opened last, most recent first, kept in the settings file
// (section "Recent File List", keys "File1".."File8"): the first is what the
// start-up option "open the file used last" reopens.
#include <QStringList>

#include "host/library.h"

namespace host {

class RecentFiles {
 public:
  static constexpr int kKept = 8;

  explicit RecentFiles(const Library& lib) : lib_(lib) {}

  QStringList List() const;
  // Puts path first (moving it up when it is there already).
  void Add(const QString& path);
  void Remove(const QString& path);

 private:
  void Store(const QStringList& files);

  const Library& lib_;
};

// The database the program opens at start: none ("loadfile" 1), the file
// used last (2, the default) or the file "dbpath" names (3); when the option
// names no file, the default database (made when missing: createdDefault
// says so). "" for none.
std::string StartupDatabase(const Library& lib, bool* createdDefault = nullptr);

}  // namespace host
