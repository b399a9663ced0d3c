/*
 * Maps image requests to files in the Qt resource folder ":/keyward/pictures/". Every loader
 * registers that resource first. Strips are cut into 16x16 cells, and icons gather whichever of
 * their 16 and 32 pixel files exist.
 */
#include "core/resources/pictures.h"

#include <QFile>

// Registers pictures.qrc: the library is linked from static archives, where
// nothing else would pull the resource's object file in.
static void RegisterPictures() { Q_INIT_RESOURCE(pictures); }

namespace keyward {
namespace {

// The function-local static is initialized once, thread-safely, so Q_INIT_RESOURCE runs only on
// the first call.
void EnsurePictures() {
  static const bool registered = (RegisterPictures(), true);
  (void)registered;
}

QString Picture(const QString& file) { return QStringLiteral(":/keyward/pictures/") + file; }

}  // namespace

platform::ImageList LoadImageStrip(ImageStrip strip) {
  EnsurePictures();
  const QSize size(16, 16);
  switch (strip) {
    case ImageStrip::ObjectIcons:
      return platform::ImageList::LoadStrip(Picture("objects.png"), size);
    case ImageStrip::UserPictures:
      return platform::ImageList::LoadStrip(Picture("users.png"), size);
    case ImageStrip::FolderPictures:
      return platform::ImageList::LoadStrip(Picture("folders.png"), size);
    case ImageStrip::OptionsTree:
      return platform::ImageList::LoadStrip(Picture("options-tree.png"), size);
  }
  // Reached only for a strip value the switch does not list; it yields an empty 16x16 list.
  return platform::ImageList(size);
}

QIcon LoadIconResource(int id) {
  EnsurePictures();
  QIcon icon;
  // For example, id 7 looks for "icon-7-16.png" and "icon-7-32.png". Missing sizes are skipped, so
  // an id with neither file gives a null icon.
  for (int size : {16, 32}) {
    const QString file = Picture(QStringLiteral("icon-%1-%2.png").arg(id).arg(size));
    if (QFile::exists(file)) icon.addFile(file, QSize(size, size));
  }
  return icon;
}

QImage LoadBitmapResource(int id) {
  EnsurePictures();
  switch (id) {
    case kBitmapOptionsTree:
      return QImage(Picture("options-tree.png"));
    case kBitmapLogOnBanner:
      return QImage(Picture("banner-2104.png"));
    // Any other id gives a null image.
    default:
      return QImage();
  }
}

QImage LoadAboutBanner() {
  EnsurePictures();
  return QImage(Picture("banner-about.png"));
}

}  // namespace keyward
