#include "host/window/pictures.h"

#include <QFile>

#include "host/library.h"
#include "host/window/view_support.h"

namespace host {
namespace {

// The library registers its pictures on the first load of a strip; they are
// then read from the resources it shares with this process.
QString LibraryPicture(const Library& lib, const QString& file) {
  static const bool registered = (LoadLibraryStrip(lib, "BitmapAccountsIco"), true);
  (void)registered;
  return QStringLiteral(":/keyward/pictures/") + file;
}

}  // namespace

QIcon LibraryIcon(const Library& lib, int id) {
  QIcon icon;
  for (int size : {16, 32}) {
    const QString file = LibraryPicture(lib, QStringLiteral("icon-%1-%2.png").arg(id).arg(size));
    if (QFile::exists(file)) icon.addFile(file, QSize(size, size));
  }
  return icon;
}

}  // namespace host
