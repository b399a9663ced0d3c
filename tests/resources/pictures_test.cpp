/*
 * Checks the picture resources. Each image strip loads as a list of 16x16 images, each non-blank
 * and unlike the others. Icons and bitmaps load by id, and unknown ids give null results. Blank
 * and Fingerprint are the helpers ExpectDistinctPictures uses to judge each picture.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QSet>

#include "core/db/database_image.h"
#include "core/resources/pictures.h"

namespace {

using namespace keyward;

// A picture counts as blank only if every pixel is fully transparent; one pixel with any alpha
// makes it show something.
bool Blank(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) != 0) return false;
  return true;
}

QByteArray Fingerprint(const QImage& image) {
  // Converting to ARGB32 first makes equal pictures stored in different formats hash alike.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  // The SHA-1 of the pixel bytes serves as the key for comparing pictures.
  return QCryptographicHash::hash(
      QByteArray(reinterpret_cast<const char*>(argb.constBits()), argb.sizeInBytes()),
      QCryptographicHash::Sha1);
}

// Every picture is there, shows something and differs from the others.
void ExpectDistinctPictures(const platform::ImageList& list, const char* what) {
  QSet<QByteArray> seen;
  for (int i = 0; i < list.Count(); ++i) {
    const QImage image = list.Image(i);
    EXPECT_EQ(image.size(), QSize(16, 16)) << what << " " << i;
    EXPECT_FALSE(Blank(image)) << what << " " << i;
    const QByteArray print = Fingerprint(image);
    // Each picture is checked against all earlier ones through its fingerprint.
    EXPECT_FALSE(seen.contains(print)) << what << " " << i << " repeats an earlier picture";
    seen.insert(print);
  }
}

TEST(Pictures, ObjectIconStripHas196DistinctPictures) {
  const platform::ImageList icons = LoadImageStrip(ImageStrip::ObjectIcons);
  EXPECT_EQ(icons.Count(), kObjectIconCount);
  EXPECT_EQ(icons.ImageSize(), QSize(16, 16));
  ExpectDistinctPictures(icons, "object icon");
}

TEST(Pictures, FolderStripCoversTheDefaultFolders) {
  const platform::ImageList folders = LoadImageStrip(ImageStrip::FolderPictures);
  // Folder pictures come in closed and open pairs, so the count is even.
  EXPECT_EQ(folders.Count() % 2, 0);  // closed and open pairs
  for (const DefaultFolder& folder : DefaultFolders()) {
    // Each default folder's closed and open indices must fall inside the strip.
    EXPECT_LT(folder.iconClosed, folders.Count()) << folder.name;
    EXPECT_LT(folder.iconOpen, folders.Count()) << folder.name;
  }
  ExpectDistinctPictures(folders, "folder picture");
}

TEST(Pictures, UserAndOptionsTreeStrips) {
  const platform::ImageList users = LoadImageStrip(ImageStrip::UserPictures);
  EXPECT_GE(users.Count(), 8);
  ExpectDistinctPictures(users, "user picture");
  const platform::ImageList tree = LoadImageStrip(ImageStrip::OptionsTree);
  EXPECT_EQ(tree.Count(), 8);
  ExpectDistinctPictures(tree, "options tree picture");
  // The same pictures as the bitmap resource cut into 16x16.
  EXPECT_EQ(LoadBitmapResource(kBitmapOptionsTree).size(), QSize(16 * 8, 16));
}

TEST(Pictures, IconsAndBitmapsById) {
  for (int id :
       {kIconOptions, kIconCopy, kIconHelp, kIconComments, kIconWebForm, kIconContact, kIconDatabase}) {
    const QIcon icon = LoadIconResource(id);
    ASSERT_FALSE(icon.isNull()) << id;
    EXPECT_FALSE(icon.pixmap(16, 16).isNull()) << id;
  }
  // Window icons come in a large size too.
  for (int id : {kIconWebForm, kIconContact, kIconDatabase, kIconComments}) {
    // Only these window icons must offer 32x32; the others need only a 16x16 pixmap.
    EXPECT_TRUE(LoadIconResource(id).availableSizes().contains(QSize(32, 32))) << id;
  }
  // An unknown id gives a null icon or image rather than failing.
  EXPECT_TRUE(LoadIconResource(12345).isNull());

  const QImage banner = LoadBitmapResource(kBitmapLogOnBanner);
  ASSERT_FALSE(banner.isNull());
  // The banner is more than four times as wide as it is tall.
  EXPECT_GT(banner.width(), 4 * banner.height());
  EXPECT_TRUE(LoadBitmapResource(999).isNull());
  EXPECT_FALSE(LoadAboutBanner().isNull());
}

}  // namespace
