// Exports of the host program's search box: finding objects and the
// user's search history.
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "core/search/search.h"
#include "keyward/keyward.h"

extern "C" {

// The result lines are assigned only after SearchObjectLines returns; on a database error the
// export reports it, answers 0 and leaves lines as they were.
KW_API int KwSearchObjects(const char* database_path, const char* user_key, int user_id, const char* text,
                           int max_rows, KwString* lines) {
  return keyward::GuardExport("KwSearchObjects", 0, [&] {
    try {
      keyward::Assign(
          lines, keyward::SearchObjectLines(keyward::PathOrCurrent(keyward::Arg(database_path)),
                                            keyward::Arg(user_key), user_id, keyward::Arg(text), max_rows));
      return 1;
    } catch (const keyward::db::DbException& e) {
      // The report names this export, so the message shows which call met the database error; the
      // 0 below matches the value passed to the guard.
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwSearchObjects.");
      return 0;
    }
  });
}

// Takes no file or key, so it works on whatever the search cache holds at the time it is called.
KW_API void KwForgetSearchCache(void) {
  keyward::GuardVoidExport("KwForgetSearchCache", [] { keyward::ForgetSearchCache(); });
}

KW_API int KwAddSearchHistory(const char* database_path, const char* user_key, int user_id,
                              const char* text) {
  return keyward::GuardExport("KwAddSearchHistory", 0, [&] {
    try {
      // Each call opens its own Database for the path, so nothing of the file stays open between
      // one search-box call and the next.
      keyward::db::Database db(keyward::PathOrCurrent(keyward::Arg(database_path)));
      keyward::db::AddSearchHistory(db, keyward::Arg(user_key), user_id, keyward::Arg(text));
      return 1;
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwAddSearchHistory.");
      return 0;
    }
  });
}

KW_API int KwListSearchHistory(const char* database_path, const char* user_key, int user_id,
                               KwString* lines) {
  return keyward::GuardExport("KwListSearchHistory", 0, [&] {
    try {
      keyward::db::Database db(keyward::PathOrCurrent(keyward::Arg(database_path)));
      std::string text;
      // ReadSearchHistory returns the texts newest first, so the lines come out in that order;
      // each text is escaped and ended with a newline, one line per text.
      for (const std::string& value : keyward::db::ReadSearchHistory(db, keyward::Arg(user_key), user_id)) {
        text += keyward::EscapeLineValue(value) + "\n";
      }
      // Assigned even for an empty history, so lines becomes an empty string rather than staying
      // as it was.
      keyward::Assign(lines, std::move(text));
      return 1;
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwListSearchHistory.");
      return 0;
    }
  });
}

}  // extern "C"
