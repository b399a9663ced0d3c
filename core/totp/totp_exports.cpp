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

extern "C" {

KW_API int KwObjectOneTimeCode(const char* database_path, const char* user_key, int object_id,
                               long long unix_time, KwString* code, int* seconds_left) {
  return keyward::GuardExport("KwObjectOneTimeCode", 0, [&] {
    try {
      keyward::db::Database db(keyward::PathOrCurrent(keyward::Arg(database_path)));
      auto fields = keyward::db::ReadObjectFields(db, object_id, keyward::Arg(user_key));
      int result = 0;
      std::string message = "Object " + std::to_string(object_id) + " has no one-time code secret.";
      for (auto& field : fields) {
        if (field.type != keyward::kFieldTypeOneTimeCode || field.value.empty()) continue;
        try {
          const auto now = keyward::ComputeOtpCode(keyward::ParseOtpSecret(field.value),
                                                   unix_time > 0 ? unix_time : std::time(nullptr));
          keyward::Assign(code, now.code);
          keyward::Assign(seconds_left, now.secondsLeft);
          result = 1;
        } catch (const keyward::OtpError& e) {
          message = "The one-time code secret of \"" + field.name + "\" cannot be used: " + e.what();
        }
        break;
      }
      for (auto& field : fields) platform::WipeString(field.value);
      if (result == 0) keyward::ShowMessage(message);
      return result;
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwObjectOneTimeCode.");
      return 0;
    }
  });
}

}  // extern "C"
