#pragma once
// The core library's pictures: image strips, icons and bitmaps by the
// system's resource ids, compiled in from pictures.qrc (PICTURES.md tells
// where each comes from).
#include <QIcon>
#include <QImage>

#include "platform/gui/image_list.h"

namespace keyward {

// The image strips, of 16 by 16 pictures each.
enum class ImageStrip {
  // object.icon and template.icon index it; 196 pictures.
  ObjectIcons,
  // user.icon indexes it: the log-on dialog's user list. 0 is the
  // administrator.
  UserPictures,
  // folder_param.icon_close and icon_open index it: pairs of a closed
  // (even index) and an open folder; 0..13 are the default folders
  // (passwords, internet, e-mail, banking, contacts, work, web forms).
  FolderPictures,
  // The options sheet's tree (bitmap 124): 0 General Preferences, 1 General,
  // 2 Startup, 3 BackUp, 4 Keyboard, 5 Global Hotkeys, 6 Security, 7 User
  // Management.
  OptionsTree,
};

inline constexpr int kObjectIconCount = 196;

platform::ImageList LoadImageStrip(ImageStrip strip);

// Icon resources.
inline constexpr int kIconOptions = 168;   // the log-on dialog's options button
inline constexpr int kIconComments = 371;  // comments button, comments editor window
inline constexpr int kIconDatabase = 355;  // database properties window
inline constexpr int kIconCopy = 2002;     // copy buttons
inline constexpr int kIconHelp = 2004;     // help buttons
inline constexpr int kIconWebForm = 2009;  // web form windows
inline constexpr int kIconContact = 2106;  // contact editor window

// The icon with every size the library has of it (16, and 32 for window
// icons); a null icon for an id it lacks. Needs a QGuiApplication.
QIcon LoadIconResource(int id);

// Bitmap resources.
inline constexpr int kBitmapOptionsTree = 124;   // the OptionsTree strip in one image
inline constexpr int kBitmapLogOnBanner = 2104;  // top of the log-on dialog

// The bitmap; a null image for an id the library lacks.
QImage LoadBitmapResource(int id);

// The banner at the top of the About box.
QImage LoadAboutBanner();

}  // namespace keyward
