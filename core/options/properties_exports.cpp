// Export of the database properties dialog.
#include "core/db/dates.h"
#include "core/db/params.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/options/db_properties_dlg.h"
#include "keyward/keyward.h"

extern "C" KW_API void RunDBPropertiesDlg(int* result, int read_only, const char* database_path,
                                          const char* user_key) {
  keyward::GuardVoidExport(
      "RunDBPropertiesDlg",
      [&] {
        // Both strings pass through Arg before use. Any non-zero read_only means read-only.
        const std::string dbPath = keyward::Arg(database_path);
        const std::string userKey = keyward::Arg(user_key);
        keyward::Assign(result, keyward::RunDBProperties(dbPath, userKey, read_only != 0));
      },
      [&] { keyward::Assign(result, 2); });
}

extern "C" KW_API int KwStampDatabaseCreated(const char* database_path) {
  return keyward::GuardExport("KwStampDatabaseCreated", 0, [&] {
    // An empty path returns 0 without writing anything. Otherwise the current date from
    // FormatStoredDate is stored as the "created" parameter, and SetDBParam's result is returned.
    const std::string dbPath = keyward::Arg(database_path);
    // The parameter is stored under the built-in data key: no user key.
    return dbPath.empty() ? 0 : keyward::SetDBParam("created", keyward::FormatStoredDate(), dbPath, "");
  });
}
