// Exports of one-time codes: the code of an object's secret now, and storing
// a secret.
#include <ctime>

#include "core/db/object_fields.h"
#include "core/db/objects.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "core/logon/rights.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"
#include "core/totp/one_time_code.h"
#include "keyward/keyward.h"
#include "platform/secure_memory.h"

namespace keyward {
namespace {

// Found gives a code. NoField means no one-time code field with a value. Unusable means the first
// such field's secret failed to parse or compute.
enum class CodeLookup { Found, NoField, Unusable };

// The code of the object's first one-time code field; problem says why
// there is none. Throws DbException.
CodeLookup FindObjectCode(const char* databasePath, const char* userKey, int objectId, long long unixTime,
                          OtpCode& code, std::string& problem) {
  db::Database db(PathOrCurrent(Arg(databasePath)));
  auto fields = db::ReadObjectFields(db, objectId, Arg(userKey));
  CodeLookup result = CodeLookup::NoField;
  // The message stays this one unless a field is found; an Unusable case replaces it with the
  // OtpError text.
  problem = "Object " + std::to_string(objectId) + " has no one-time code secret.";
  for (auto& field : fields) {
    // Fields of other types and empty one-time code fields are skipped.
    if (field.type != kFieldTypeOneTimeCode || field.value.empty()) continue;
    try {
      // A unixTime of 0 or less means the current time.
      code = ComputeOtpCode(ParseOtpSecret(field.value), unixTime > 0 ? unixTime : std::time(nullptr));
      result = CodeLookup::Found;
    } catch (const OtpError& e) {
      problem = "The one-time code secret of \"" + field.name + "\" cannot be used: " + e.what();
      result = CodeLookup::Unusable;
    }
    // Only the first non-empty one-time code field is tried; a later one is not used even when
    // this one is unusable.
    break;
  }
  // Wipes every field's value on the normal return; the secret text is no longer needed once the
  // code is made.
  for (auto& field : fields) platform::WipeString(field.value);
  return result;
}

}  // namespace
}  // namespace keyward

extern "C" {

// Returns 1 and fills code and seconds_left. On a missing or unusable secret it shows the problem
// in a message and returns 0. A database error is reported and also gives 0.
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

KW_API int KwSetObjectOneTimeCode(const char* database_path, const char* user_key, int user_id,
                                  const int* rights, int object_id, const char* secret) {
  return keyward::GuardExport("KwSetObjectOneTimeCode", 0, [&] {
    std::string text = keyward::Arg(secret);
    try {
      // Only checks the secret, and does so before the rights check. The original text, not a
      // normalised form, is what gets stored.
      keyward::ParseOtpSecret(text);
    } catch (const keyward::OtpError& e) {
      platform::WipeString(text);
      keyward::ShowMessage(std::string("The one-time code secret cannot be used: ") + e.what());
      return 0;
    }
    // A null rights array counts as having no edit right.
    if (rights == nullptr || rights[keyward::kRightEdit] == 0) {
      platform::WipeString(text);
      keyward::ShowMessage(keyward::LoadString(keyward::kMsgNoPrivileges));
      return 0;
    }
    const std::string key = keyward::Arg(user_key);
    int result = 0;
    try {
      keyward::db::Database db(keyward::PathOrCurrent(keyward::Arg(database_path)));
      keyward::db::Transaction transaction(db);
      // The existence check runs inside the transaction, so a missing object ends without any
      // write.
      if (db.ScalarInt("SELECT count(*) FROM object WHERE object_id = ?;", {object_id}) == 0) {
        keyward::ShowMessage("There is no object " + std::to_string(object_id) + ".");
      } else {
        auto fields = keyward::db::ReadObjectFields(db, object_id, key);
        // The name of the object's first one-time code field is reused, with "One-time code" when
        // there is none.
        std::string name = "One-time code";
        for (const auto& field : fields) {
          if (field.type == keyward::kFieldTypeOneTimeCode) {
            name = field.name;
            break;
          }
        }
        for (auto& field : fields) platform::WipeString(field.value);
        keyward::db::WriteCustomField(db, object_id, text, name, keyward::kFieldTypeOneTimeCode, 0, 0, key);
        keyward::db::StampModified(db, object_id, user_id, key);
        // Commit is reached only after both the field write and the modified stamp succeed.
        transaction.Commit();
        result = 1;
      }
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwSetObjectOneTimeCode.");
    }
    // Wipes the secret on every path that gets here, including a database error.
    platform::WipeString(text);
    return result;
  });
}

KW_API int KwFindObjectOneTimeCode(const char* database_path, const char* user_key, int object_id,
                                   long long unix_time, KwString* code, int* seconds_left) {
  // The quiet variant shows no message. It returns 1 with the code, 2 with an empty code when
  // there is no field, 3 with the problem text in code, and 0 on a database error.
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
