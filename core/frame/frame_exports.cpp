// Exports of the library frame.
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/settings.h"
#include "keyward/keyward.h"
#include "platform/folders.h"

extern "C" KW_API void GetFolderPathEx(int folder_id, KwString* path) {
  keyward::GuardVoidExport(
      "GetFolderPathEx", [&] { keyward::Assign(path, platform::SpecialFolderPath(folder_id)); },
      [&] { keyward::Assign(path, ""); });
}

extern "C" KW_API void KwGetSettingsFilePath(KwString* path) {
  keyward::GuardVoidExport(
      "KwGetSettingsFilePath", [&] { keyward::Assign(path, keyward::GetIniFilePath()); },
      [&] { keyward::Assign(path, ""); });
}
