/*
 * Keeps every picture in ARGB32 at the list's size: strips are cut into equal tiles and added
 * pictures are scaled to fit. A read outside the range yields a null image, which Pixmap and Icon
 * pass on as null.
 */
#include "platform/gui/image_list.h"

namespace platform {

ImageList ImageList::FromStrip(const QImage& strip, QSize imageSize) {
  ImageList list(imageSize);
  if (strip.isNull() || imageSize.isEmpty()) return list;
  const QImage source = strip.convertToFormat(QImage::Format_ARGB32);
  // A 50-pixel-wide strip with 16-pixel pictures gives tiles at x 0, 16 and 32; the last 2 columns
  // are dropped.
  for (int x = 0; x + imageSize.width() <= source.width(); x += imageSize.width()) {
    list.images_.push_back(source.copy(x, 0, imageSize.width(), imageSize.height()));
  }
  return list;
}

ImageList ImageList::LoadStrip(const QString& path, QSize imageSize) {
  return FromStrip(QImage(path), imageSize);
}

QImage ImageList::Image(int index) const {
  return index >= 0 && index < Count() ? images_[static_cast<size_t>(index)] : QImage();
}

QPixmap ImageList::Pixmap(int index) const {
  const QImage image = Image(index);
  return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QIcon ImageList::Icon(int index) const {
  const QPixmap pixmap = Pixmap(index);
  return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

int ImageList::Add(const QImage& image) {
  QImage picture = image.convertToFormat(QImage::Format_ARGB32);
  if (picture.size() != size_) {
    // The aspect ratio is ignored, so a 32x16 picture is squeezed into a 16x16 slot.
    picture = picture.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  images_.push_back(std::move(picture));
  return Count() - 1;
}

void ImageList::Append(const ImageList& other) {
  // Pictures from a list of another size are rescaled to this one.
  for (const QImage& image : other.images_) Add(image);
}

}  // namespace platform
