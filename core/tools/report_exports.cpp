// The export of the password health report.
#include <ctime>

#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "core/tools/password_report.h"
#include "keyward/keyward.h"

extern "C" KW_API int KwReadPasswordReport(const char* database_path, const char* user_key, int user_id,
                                           long long now, KwString* report) {
  return keyward::GuardExport("KwReadPasswordReport", 0, [&] {
    try {
      keyward::db::Database db(keyward::PathOrCurrent(keyward::Arg(database_path)));
      // A now of zero or below means the current time.
      const std::time_t when = now > 0 ? static_cast<std::time_t>(now) : std::time(nullptr);
      keyward::Assign(report, keyward::FormatPasswordReportLines(keyward::db::ReadPasswordReport(
                                  db, user_id, keyward::Arg(user_key), when)));
      // Returns 1 once the report text is assigned, and 0 after a database error has been
      // reported, with report left unassigned in that case.
      return 1;
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwReadPasswordReport.");
      return 0;
    }
  });
}
