// Exports that read an object's fields for the host program.
#include "core/db/object_fields.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "keyward/keyward.h"

extern "C" {

KW_API int KwListObjectFields(const char* database_path, const char* user_key, int object_id, int reveal,
                              KwString* lines) {
  return keyward::GuardExport("KwListObjectFields", 0, [&] {
    try {
      keyward::db::Database db(keyward::PathOrCurrent(keyward::Arg(database_path)));
      // ReadObjectFields uses an inner join on object_data, so an object with no value rows also
      // counts as missing below.
      const auto fields = keyward::db::ReadObjectFields(db, object_id, keyward::Arg(user_key));
      if (fields.empty()) {
        keyward::ShowMessage("There is no object " + std::to_string(object_id) + ".");
        return 0;
      }
      // Secrets are masked unless reveal is nonzero; lines are assigned only on success, so a 0
      // return leaves the host's string as it was.
      keyward::Assign(lines, keyward::FormatObjectFieldLines(fields, reveal != 0));
      return 1;
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwListObjectFields.");
      // A database error is reported and gives 0, the same result as a missing object.
      return 0;
    }
  });
}

}  // extern "C"
