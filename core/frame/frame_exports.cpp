// Exports of the library frame.
#include "core/db/sqlite.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "core/frame/settings.h"
#include "core/search/search.h"
#include "keyward/keyward.h"
#include "platform/folders.h"

extern "C" KW_API void GetFolderPathEx(int folder_id, KwString* path) {
  // The failure path writes "" so the caller never reads a stale path. folder_id goes to the
  // platform lookup unchanged.
  keyward::GuardVoidExport(
      "GetFolderPathEx", [&] { keyward::Assign(path, platform::SpecialFolderPath(folder_id)); },
      [&] { keyward::Assign(path, ""); });
}

extern "C" KW_API void KwForgetSession(void) {
  // Clears what earlier calls left behind: the session's key, user and rights, the cached search
  // results, and the reused database connection.
  keyward::GuardVoidExport("KwForgetSession", [] {
    keyward::ForgetCallSession();
    keyward::ForgetSearchCache();
    keyward::db::Database::CloseReused();
  });
}

extern "C" KW_API void KwGetSettingsFilePath(KwString* path) {
  // Always hands back the library's own settings file, not the one last set with SetSettingsFile.
  keyward::GuardVoidExport(
      "KwGetSettingsFilePath", [&] { keyward::Assign(path, keyward::GetIniFilePath()); },
      [&] { keyward::Assign(path, ""); });
}
