// Exports of one-time codes: the code of an object's secret now.
#include <ctime>

#include "core/db/object_fields.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "core/totp/one_time_code.h"
#include "keyward/keyward.h"
#include "platform/secure_memory.h"

namespace keyward {
namespace {

enum class CodeLookup { Found, NoField, Unusable };

// The code of the object's first one-time code field; problem says why
// there is none. Throws DbException.
CodeLookup FindObjectCode(const char* databasePath, const char* userKey, int objectId, long long unixTime,
                          OtpCode& code, std::string& problem) {
  db::Database db(PathOrCurrent(Arg(databasePath)));
  auto fields = db::ReadObjectFields(db, objectId, Arg(userKey));
  CodeLookup result = CodeLookup::NoField;
  problem = "Object " + std::to_string(objectId) + " has no one-time code secret.";
  for (auto& field : fields) {
    if (field.type != kFieldTypeOneTimeCode || field.value.empty()) continue;
    try {
      code = ComputeOtpCode(ParseOtpSecret(field.value), unixTime > 0 ? unixTime : std::time(nullptr));
      result = CodeLookup::Found;
    } catch (const OtpError& e) {
      problem = "The one-time code secret of \"" + field.name + "\" cannot be used: " + e.what();
      result = CodeLookup::Unusable;
    }
    break;
  }
  for (auto& field : fields) platform::WipeString(field.value);
  return result;
}

}  // namespace
}  // namespace keyward

extern "C" {

KW_API int KwObjectOneTimeCode(const char* database_path, const char* user_key, int object_id,
                               long long unix_time, KwString* code, int* seconds_left) {
  return keyward::GuardExport("KwObjectOneTimeCode", 0, [&] {
    try {
      keyward::OtpCode now;
      std::string problem;
      if (keyward::FindObjectCode(database_path, user_key, object_id, unix_time, now, problem) !=
          keyward::CodeLookup::Found) {
        keyward::ShowMessage(problem);
        return 0;
      }
      keyward::Assign(code, now.code);
      keyward::Assign(seconds_left, now.secondsLeft);
      return 1;
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwObjectOneTimeCode.");
      return 0;
    }
  });
}

KW_API int KwFindObjectOneTimeCode(const char* database_path, const char* user_key, int object_id,
                                   long long unix_time, KwString* code, int* seconds_left) {
  return keyward::GuardExport("KwFindObjectOneTimeCode", 0, [&] {
    try {
      keyward::OtpCode now;
      std::string problem;
      switch (keyward::FindObjectCode(database_path, user_key, object_id, unix_time, now, problem)) {
        case keyward::CodeLookup::Found:
          keyward::Assign(code, now.code);
          keyward::Assign(seconds_left, now.secondsLeft);
          return 1;
        case keyward::CodeLookup::NoField:
          keyward::Assign(code, "");
          return 2;
        case keyward::CodeLookup::Unusable:
          keyward::Assign(code, problem);
          return 3;
      }
      return 0;
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwFindObjectOneTimeCode.");
      return 0;
    }
  });
}

}  // extern "C"
