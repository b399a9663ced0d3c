// Exports of the library's pictures.
#include <cstring>

#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/resources/pictures.h"
#include "core/resources/strings.h"
#include "keyward/keyward.h"

// Returns a new ImageList that the caller owns and releases with KwImageListFree. Only the three
// names below map to a strip, so OptionsTree cannot be loaded here. A null or unknown name gives
// nullptr.
extern "C" KW_API KwImageList* KwImageListLoad(const char* name) {
  return keyward::GuardExport("KwImageListLoad", static_cast<KwImageList*>(nullptr), [&]() -> KwImageList* {
    const struct {
      const char* name;
      keyward::ImageStrip strip;
    } strips[] = {
        {"BitmapAccountsIco", keyward::ImageStrip::ObjectIcons},
        {"BitmapUsersIco", keyward::ImageStrip::UserPictures},
        {"BitmapStructureIco", keyward::ImageStrip::FolderPictures},
    };
    for (const auto& s : strips) {
      // The null check comes first because strcmp must not be given a null pointer.
      if (name != nullptr && std::strcmp(name, s.name) == 0)
        return new platform::ImageList(keyward::LoadImageStrip(s.strip));
    }
    return nullptr;
  });
}

// A null list counts as empty.
extern "C" KW_API int KwImageListCount(const KwImageList* images) { return images ? images->Count() : 0; }

extern "C" KW_API void KwImageListFree(KwImageList* images) { delete images; }

// An unknown id writes an empty string, because LoadString returns one. The second lambda given to
// the guard also writes an empty string.
extern "C" KW_API void KwLoadString(int id, KwString* text) {
  keyward::GuardVoidExport(
      "KwLoadString", [&] { keyward::Assign(text, keyward::LoadString(id)); },
      [&] { keyward::Assign(text, ""); });
}
