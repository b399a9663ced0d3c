// Exports of the files kept inside the database, for the host program.
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/editor/files_data.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "core/logon/rights.h"
#include "core/resources/strings.h"
#include "keyward/keyward.h"

namespace {

using keyward::Arg;
using keyward::GuardExport;

// Reports what the throwing forms throw; returns failure.
template <typename Result, typename Body>
Result Reporting(const char* exportName, Result failure, Body&& body) {
  // Only database and transfer errors are shown here; any other exception passes on to the
  // GuardExport around this call.
  try {
    return body();
  } catch (const keyward::db::DbException& e) {
    keyward::ReportDbError(keyward::ReportForm::DatabaseError, e,
                           std::string(" in proc. ") + exportName + ".");
  } catch (const keyward::FileTransferError& e) {
    keyward::ShowMessage(e.what());
  }
  return failure;
}

}  // namespace

extern "C" {

KW_API int KwListObjectFiles(const char* database_path, const char* user_key, int object_id,
                             KwString* lines) {
  return GuardExport("KwListObjectFiles", 0, [&] {
    return Reporting("KwListObjectFiles", 0, [&] {
      keyward::db::Database db(keyward::PathOrCurrent(Arg(database_path)));
      std::string text;
      // Each file becomes one line: its id, escaped name, size text and date, separated by tabs
      // and ended by a newline.
      for (const auto& row : keyward::db::ListFiles(db, object_id, Arg(user_key))) {
        text += std::to_string(row.fileId) + "\t" + keyward::EscapeLineValue(row.name) + "\t" + row.sizeText +
                "\t" + row.date + "\n";
      }
      keyward::Assign(lines, std::move(text));
      return 1;
    });
  });
}

KW_API int KwPutObjectFile(const char* database_path, const char* user_key, const int* rights, int object_id,
                           const char* path) {
  return GuardExport("KwPutObjectFile", -1, [&] {
    // rights must point to the caller's rights array; a null pointer or a zero edit right shows a
    // message and returns -1.
    if (rights == nullptr || rights[keyward::kRightEdit] == 0) {
      keyward::ShowMessage(keyward::LoadString(keyward::kMsgNoPrivileges));
      return -1;
    }
    return Reporting("KwPutObjectFile", -1, [&] {
      keyward::db::Database db(keyward::PathOrCurrent(Arg(database_path)));
      // The object is checked first, so no file is stored under an unknown object id.
      if (db.ScalarInt("SELECT count(*) FROM object WHERE object_id = ?;", {object_id}) == 0) {
        keyward::ShowMessage("There is no object " + std::to_string(object_id) + ".");
        return -1;
      }
      // With no progress function nothing can cancel the work; the result is the new file_id.
      return keyward::db::PutFile(db, object_id, Arg(path), Arg(user_key), nullptr).fileId;
    });
  });
}

KW_API int KwGetObjectFile(const char* database_path, const char* user_key, int file_id, const char* folder,
                           int replace, KwString* target) {
  return GuardExport(
      "KwGetObjectFile", 0,
      [&] {
        return Reporting("KwGetObjectFile", 0, [&] {
          keyward::db::Database db(keyward::PathOrCurrent(Arg(database_path)));
          std::string existing;
          const std::string written = keyward::db::GetFile(
              db, file_id, Arg(folder), Arg(user_key),
              [&](const std::string& name) {
                existing = Arg(folder) + "/" + name;
                return replace != 0;
              },
              nullptr);
          // A declined replace leaves the existing file's path in target and returns 2; a written
          // file returns 1 with the new path.
          keyward::Assign(target, written.empty() ? existing : written);
          return written.empty() ? 2 : 1;
        });
      },
      [&] { keyward::Assign(target, std::string()); });
}

}  // extern "C"
