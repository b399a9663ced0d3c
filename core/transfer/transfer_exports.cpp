// Exports of logins moving in from another program's export file, and out
// to the grouped CSV.
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "core/logon/rights.h"
#include "core/resources/strings.h"
#include "core/transfer/export_logins.h"
#include "core/transfer/import_logins.h"
#include "core/transfer/login_file.h"
#include "keyward/keyward.h"
#include "platform/secure_memory.h"

namespace keyward {
namespace {

// The file read and recognised; problem says why nothing can be imported.
LoginFile ReadExportFile(const std::string& path, const std::string& formatKey) {
  // An empty key means the format is recognised from the file; a non-empty key that names no
  // format stops before the file is opened.
  const LoginFormat format = FormatOfKey(formatKey);
  if (!formatKey.empty() && format == LoginFormat::Unknown) {
    LoginFile file;
    file.problem =
        "There is no export format \"" + formatKey + "\": chromium, firefox, grouped-csv or vault-json.";
    return file;
  }
  std::string text;
  if (!ReadExportText(path, text)) {
    LoginFile file;
    file.problem = "The file " + path + " cannot be read.";
    return file;
  }
  LoginFile file = ReadLoginFile(text, format);
  // The raw text also holds passwords, so it is wiped once parsed.
  platform::WipeString(text);
  return file;
}

}  // namespace
}  // namespace keyward

extern "C" {

KW_API int KwImportLogins(const char* database_path, const char* user_key, int user_id, const int* rights,
                          const char* export_file, const char* format, const char* folder_name,
                          KwString* report) {
  return keyward::GuardExport("KwImportLogins", 0, [&] {
    // Importing needs the create right; a null rights array is refused the same as a zero.
    if (rights == nullptr || rights[keyward::kRightCreate] == 0) {
      keyward::ShowMessage(keyward::LoadString(keyward::kMsgNoPrivileges));
      return 0;
    }
    keyward::LoginFile file = keyward::ReadExportFile(keyward::Arg(export_file), keyward::Arg(format));
    // When a problem is set, ReadLoginFile has already wiped and cleared the logins.
    if (!file.problem.empty()) {
      keyward::Assign(report, file.problem + " Nothing was imported.\n");
      return 0;
    }
    int result = 0;
    try {
      keyward::db::Database db(keyward::PathOrCurrent(keyward::Arg(database_path)));
      const keyward::ImportResult imported =
          keyward::db::ImportLogins(db, user_id, keyward::Arg(user_key), file, keyward::Arg(folder_name));
      keyward::Assign(report, keyward::FormatImportReport(imported));
      result = 1;
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwImportLogins.");
      keyward::Assign(report, std::string("Nothing was imported.\n"));
    }
    // Reached on success and on a database error alike, so the secrets are wiped in both cases.
    keyward::WipeLogins(file);
    return result;
  });
}

KW_API int KwPreviewLogins(const char* export_file, const char* format, int max_rows, KwString* report) {
  return keyward::GuardExport("KwPreviewLogins", 0, [&] {
    // Preview opens no database and checks no rights; it only reads and describes the file.
    keyward::LoginFile file = keyward::ReadExportFile(keyward::Arg(export_file), keyward::Arg(format));
    const bool known = file.problem.empty();
    keyward::Assign(report, known ? keyward::FormatImportPreview(file, max_rows) : file.problem + "\n");
    keyward::WipeLogins(file);
    // Returns 1 with the preview as report, or 0 with the problem.
    return known ? 1 : 0;
  });
}

KW_API int KwExportLogins(const char* database_path, const char* user_key, int user_id, const char* out_file,
                          KwString* report) {
  return keyward::GuardExport("KwExportLogins", 0, [&] {
    std::string text;
    std::vector<keyward::ImportedLogin> logins;
    int result = 0;
    try {
      keyward::db::Database db(keyward::PathOrCurrent(keyward::Arg(database_path)));
      // Export is limited to a user with a view of every folder, so no object is left out of the
      // file.
      if (!keyward::db::SeesEveryFolder(db, user_id)) {
        keyward::Assign(report, std::string("Only a user who sees every folder exports the logins.\n"));
        // Nothing secret has been read yet, so nothing needs wiping on this return.
        return 0;
      }
      logins = keyward::db::ReadLoginsForExport(db, user_id, keyward::Arg(user_key));
      text = keyward::FormatGroupedCsv(logins);
      // The file is made only after every login is read and formatted, so a database error leaves
      // no file.
      if (keyward::WriteNewPrivateFile(keyward::Arg(out_file), text)) {
        keyward::Assign(report, "exported " + std::to_string(logins.size()) + "\n");
        result = 1;
      } else {
        keyward::Assign(report, "The file " + keyward::Arg(out_file) +
                                    " cannot be made (an existing file is never replaced).\n");
      }
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwExportLogins.");
    }
    // The logins are moved into a LoginFile only so WipeLogins can wipe them; this runs on
    // success, failure and database error.
    keyward::LoginFile wiped;
    wiped.logins = std::move(logins);
    keyward::WipeLogins(wiped);
    platform::WipeString(text);
    return result;
  });
}

}  // extern "C"
