// Exports of the database subsystem.
#include "core/db/field_names.h"
#include "core/db/names.h"
#include "core/db/params.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "keyward/keyward.h"

extern "C" {

// The language id is passed straight through; only 1036 and 1049 lead to any change in the
// database, and the guard wraps the call under the export's name.
KW_API void UpdateFieldsName(int language_id, const char* database_path) {
  keyward::GuardVoidExport("UpdateFieldsName",
                           [&] { keyward::UpdateFieldsName(language_id, keyward::Arg(database_path)); });
}

// The -1 handed to GuardExport matches the -1 that WhatFolders itself returns after a database
// error, so the host sees one failure value either way.
KW_API int KwCountFolders(const char* database_path) {
  return keyward::GuardExport("KwCountFolders", -1,
                              [&] { return keyward::WhatFolders(keyward::Arg(database_path)); });
}

KW_API int KwCountObjects(const char* database_path) {
  return keyward::GuardExport("KwCountObjects", -1,
                              [&] { return keyward::WhatObjects(keyward::Arg(database_path)); });
}

KW_API int KwListDatabaseParams(const char* database_path, KwString* lines) {
  return keyward::GuardExport("KwListDatabaseParams", 0, [&] {
    try {
      keyward::db::Database db(keyward::PathOrCurrent(keyward::Arg(database_path)));
      std::string text;
      for (const auto& [name, value] : keyward::db::ReadDataKeyParams(db)) {
        // The ddp parameter never leaves as its value: the host only learns whether it is empty or
        // "(set)".
        const std::string shown =
            name == "ddp" ? (value.empty() ? "" : "(set)") : keyward::EscapeLineValue(value);
        text += name + "\t" + shown + "\n";
      }
      // Lines are assigned only after the whole text is built, so a DbException leaves the host's
      // string untouched and the export returns 0.
      keyward::Assign(lines, text);
      return 1;
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwListDatabaseParams.");
      return 0;
    }
  });
}

// Errors reported since the last call: the host's exit status.
KW_API int KwTakeReportedErrors(void) {
  return keyward::GuardExport("KwTakeReportedErrors", 0, [] { return keyward::TakeReportedErrorCount(); });
}

}  // extern "C"
