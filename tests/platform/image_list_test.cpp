/*
 * Tests ImageList, which cuts a strip into square pictures of a given size. Strip builds a strip
 * in which picture i is filled with grey level i, so reading the red channel at any pixel tells
 * which picture it came from. The tests cover cutting left to right with a partial picture at the
 * end dropped, indexes out of range giving null images, missing or broken files giving an empty
 * list that keeps its size, Add scaling a larger image down to the list's size and returning its
 * index, and Append joining two lists in order.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "platform/gui/image_list.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::ImageList;

// A strip of count pictures of 16x16, picture i filled with grey level i.
QImage Strip(int count, int extraWidth = 0) {
  // The width can be extraWidth pixels longer than count pictures, which tests a leftover that is
  // narrower than one picture.
  QImage strip(16 * count + extraWidth, 16, QImage::Format_ARGB32);
  for (int i = 0; i < count; ++i) {
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) strip.setPixel(16 * i + x, y, qRgb(i, i, i));
  }
  return strip;
}

TEST(ImageList, StripIsCutLeftToRight) {
  // The strip is 16*5+9 = 89 pixels wide; it gives five whole pictures, and the last 9 columns are
  // dropped.
  const ImageList list = ImageList::FromStrip(Strip(5, 9), QSize(16, 16));
  ASSERT_EQ(list.Count(), 5);  // the 9 pixels left over make no picture
  EXPECT_EQ(list.ImageSize(), QSize(16, 16));
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list.Image(i).size(), QSize(16, 16));
    EXPECT_EQ(qRed(list.Image(i).pixel(7, 7)), i);
  }
  // Both -1 and Count() are out of range, so each gives a null image rather than a crash.
  EXPECT_TRUE(list.Image(-1).isNull());
  EXPECT_TRUE(list.Image(5).isNull());
}

TEST(ImageList, UnreadableStripGivesAnEmptyList) {
  kwtest::TempDir dir;
  kwtest::WriteFileBytes(dir.File("broken.png"), "not a picture");
  for (const std::string& path : {dir.File("missing.png"), dir.File("broken.png")}) {
    // A missing file and a file that is not a picture give the same result: zero pictures, but
    // still the requested picture size.
    const ImageList list = ImageList::LoadStrip(QString::fromStdString(path), QSize(16, 16));
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ImageSize(), QSize(16, 16));
  }
  ASSERT_TRUE(Strip(3).save(QString::fromStdString(dir.File("three.png"))));
  EXPECT_EQ(ImageList::LoadStrip(QString::fromStdString(dir.File("three.png")), QSize(16, 16)).Count(), 3);
}

TEST(ImageList, AddScalesAndAppendJoins) {
  ImageList folders = ImageList::FromStrip(Strip(2), QSize(16, 16));
  QImage big(32, 32, QImage::Format_ARGB32);
  big.fill(Qt::red);
  // The list held pictures 0 and 1, so the added picture gets index 2. It is 32x32 and is scaled
  // to 16x16, and the solid red survives the scaling.
  EXPECT_EQ(folders.Add(big), 2);
  EXPECT_EQ(folders.Image(2).size(), QSize(16, 16));
  EXPECT_EQ(folders.Image(2).pixel(3, 3), qRgb(255, 0, 0));

  // A combined list, as the folder box uses: one strip after the other.
  folders.Append(ImageList::FromStrip(Strip(4), QSize(16, 16)));
  ASSERT_EQ(folders.Count(), 7);
  EXPECT_EQ(qRed(folders.Image(6).pixel(0, 0)), 3);
  EXPECT_FALSE(folders.Icon(6).isNull());
  // Index 7 is past the end, so its icon is null, as Image is for out-of-range indexes.
  EXPECT_TRUE(folders.Icon(7).isNull());
}

}  // namespace
