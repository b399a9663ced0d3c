#include "host/window/pictures.h"

#include <QFile>
#include <QImage>
#include <QPixmap>

#include "host/library.h"

namespace host {
namespace {

// The library registers its pictures on the first load of a strip; they are
// then read from the resources it shares with this process.
QString LibraryPicture(const Library& lib, const QString& file) {
  static const bool registered = [&lib] {
    KwImageList* list = lib.Find<KwImageListLoadFn>("KwImageListLoad")("BitmapAccountsIco");
    lib.Find<KwImageListFreeFn>("KwImageListFree")(list);
    return true;
  }();
  (void)registered;
  return QStringLiteral(":/keyward/pictures/") + file;
}

}  // namespace

QIcon ObjectIcon(const Library& lib, int index) {
  static const QImage strip(LibraryPicture(lib, QStringLiteral("objects.png")));
  constexpr int kSize = 16;
  if (index < 0 || (index + 1) * kSize > strip.width()) return QIcon();
  return QIcon(QPixmap::fromImage(strip.copy(index * kSize, 0, kSize, kSize)));
}

QIcon LibraryIcon(const Library& lib, int id) {
  QIcon icon;
  for (int size : {16, 32}) {
    const QString file = LibraryPicture(lib, QStringLiteral("icon-%1-%2.png").arg(id).arg(size));
    if (QFile::exists(file)) icon.addFile(file, QSize(size, size));
  }
  return icon;
}

}  // namespace host
