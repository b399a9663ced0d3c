#pragma once
// An image list: a row of pictures of one size, addressed by index, as list
// views, combo boxes and icon buttons use them. Pictures are kept as QImage,
// so a list can be made and read before any QApplication exists; Icon() and
// Pixmap() need one.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <vector>

namespace platform {

class ImageList {
 public:
  ImageList() = default;
  explicit ImageList(QSize imageSize) : size_(imageSize) {}

  // Cuts a horizontal strip into pictures of imageSize, left to right; a
  // part narrower than one picture at the end is dropped.
  static ImageList FromStrip(const QImage& strip, QSize imageSize);
  // The same from an image file or Qt resource (":/..."); an empty list of
  // that size when it cannot be read.
  static ImageList LoadStrip(const QString& path, QSize imageSize);

  int Count() const { return static_cast<int>(images_.size()); }
  QSize ImageSize() const { return size_; }

  // The picture at index; a null image outside 0..Count()-1.
  QImage Image(int index) const;
  QPixmap Pixmap(int index) const;
  QIcon Icon(int index) const;

  // Appends a picture (scaled to the list's size when it differs) and
  // returns its index.
  int Add(const QImage& image);
  // Appends every picture of another list.
  void Append(const ImageList& other);

 private:
  QSize size_{16, 16};
  std::vector<QImage> images_;
};

}  // namespace platform
