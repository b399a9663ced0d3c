// Exports of the desktop window's folder tree and object lists.
#include <string>
#include <utility>
#include <vector>

#include "core/browse/browse_rules.h"
#include "core/browse/copy_values.h"
#include "core/browse/folder_tree.h"
#include "core/browse/object_moves.h"
#include "core/browse/object_rows.h"
#include "core/browse/setting_values.h"
#include "core/db/event_log.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "core/frame/settings.h"
#include "keyward/keyward.h"

namespace {

using keyward::Arg;
using keyward::GuardExport;

// Reports what the throwing forms throw: a refusal by rule returns refused,
// anything else failure.
template <typename Body>
int Reporting(const char* exportName, int failure, int refused, Body&& body) {
  // The body runs inside the try so that each exception kind maps to its own result. RuleRefusal
  // derives from BrowseError, so its handler must come first. Otherwise a refusal would be caught
  // as a BrowseError and return failure instead of refused.
  try {
    return body();
  } catch (const keyward::RuleRefusal& e) {
    keyward::ShowMessage(e.what());
    // A refusal still shows its text, but the caller can tell it apart from a failure by the
    // return value.
    return refused;
  } catch (const keyward::BrowseError& e) {
    // Browse errors and database errors both fall through to return failure; they differ only in
    // how they are shown. Exceptions of any other type are not caught here and reach the
    // GuardExport around each call.
    keyward::ShowMessage(e.what());
  } catch (const keyward::db::DbException& e) {
    // The suffix names the export, e.g. " in proc. KwListFolders.", so the report shows which call
    // failed.
    keyward::ReportDbError(keyward::ReportForm::DatabaseError, e,
                           std::string(" in proc. ") + exportName + ".");
  }
  return failure;
}

// Form for exports with no separate refusal code: a refusal returns the same value as a failure.
template <typename Body>
int Reporting(const char* exportName, int failure, Body&& body) {
  return Reporting(exportName, failure, failure, std::forward<Body>(body));
}

// Used by the exports that move, duplicate or delete objects and by folder deletion; it takes the
// key, user and rights that Open does not.
keyward::db::Database OpenRecording(const char* database_path, const char* user_key, int user_id,
                                    const int* rights) {
  return keyward::OpenRecording(Arg(database_path), Arg(user_key), user_id, rights);
}

// The path goes through PathOrCurrent before opening; no key, user or rights are involved.
keyward::db::Database Open(const char* database_path) {
  return keyward::db::Database(keyward::PathOrCurrent(Arg(database_path)));
}

// A null array or a count of zero or less gives an empty list rather than reading from the
// pointer, e.g. count -1 gives no ids.
std::vector<int> Ids(const int* ids, int count) {
  return ids != nullptr && count > 0 ? std::vector<int>(ids, ids + count) : std::vector<int>();
}

}  // namespace

extern "C" {

// Returns 1 with lines and detached filled, or 0; both outputs are assigned only after the whole
// tree has been read, so a failure never leaves them half written.
KW_API int KwListFolders(const char* database_path, const char* user_key, int user_id, KwString* lines,
                         int* detached) {
  // Reporting handles the expected exceptions and GuardExport the rest, both with the same failure
  // value 0.
  return GuardExport("KwListFolders", 0, [&] {
    return Reporting("KwListFolders", 0, [&] {
      keyward::db::Database db = Open(database_path);
      const keyward::FolderTree tree = keyward::db::ReadFolderTree(db, user_id, Arg(user_key));
      keyward::Assign(lines, keyward::FormatFolderLines(tree.rows));
      keyward::Assign(detached, tree.detached);
      return 1;
    });
  });
}

// On success returns whatever AddFolder returns; -1 is this export's failure value.
KW_API int KwAddFolder(const char* database_path, const char* user_key, int user_id, const int* rights,
                       int parent_id, const char* name) {
  return GuardExport("KwAddFolder", -1, [&] {
    return Reporting("KwAddFolder", -1, [&] {
      keyward::db::Database db = Open(database_path);
      return keyward::db::AddFolder(db, user_id, Arg(user_key), rights, parent_id, Arg(name));
    });
  });
}

KW_API int KwRenameFolder(const char* database_path, const char* user_key, int user_id, const int* rights,
                          int folder_id, const char* name) {
  (void)user_id;  // a folder's name is the same for every user
  return GuardExport("KwRenameFolder", 0, [&] {
    return Reporting("KwRenameFolder", 0, [&] {
      keyward::db::Database db = Open(database_path);
      return keyward::db::RenameFolder(db, Arg(user_key), rights, folder_id, Arg(name));
    });
  });
}

KW_API int KwDeleteFolder(const char* database_path, const char* user_key, int user_id, const int* rights,
                          int folder_id) {
  return GuardExport("KwDeleteFolder", 0, [&] {
    // A rule refusal returns 2, apart from the failure value 0, so the window can tell a refused
    // delete from a failed one.
    return Reporting("KwDeleteFolder", 0, 2, [&] {
      keyward::db::Database db = OpenRecording(database_path, user_key, user_id, rights);
      return keyward::db::DeleteFolder(db, user_id, Arg(user_key), rights, folder_id);
    });
  });
}

KW_API int KwMoveFolder(const char* database_path, int user_id, const int* rights, int folder_id,
                        int new_parent_id) {
  (void)user_id;  // the tree is the same for every user
  return GuardExport("KwMoveFolder", 0, [&] {
    // As with deletion, a refused move returns 2 and any other failure 0.
    return Reporting("KwMoveFolder", 0, 2, [&] {
      keyward::db::Database db = Open(database_path);
      return keyward::db::MoveFolder(db, rights, folder_id, new_parent_id);
    });
  });
}

KW_API int KwSetFolderExpanded(const char* database_path, int user_id, int folder_id, int expanded) {
  return GuardExport("KwSetFolderExpanded", 0, [&] {
    return Reporting("KwSetFolderExpanded", 0, [&] {
      keyward::db::Database db = Open(database_path);
      // Any nonzero value counts as expanded.
      keyward::db::SetFolderExpanded(db, user_id, folder_id, expanded != 0);
      return 1;
    });
  });
}

KW_API int KwListFolderColumns(const char* database_path, int user_id, int folder_id, KwString* lines) {
  return GuardExport("KwListFolderColumns", 0, [&] {
    return Reporting("KwListFolderColumns", 0, [&] {
      keyward::db::Database db = Open(database_path);
      // Lines are assigned only after the columns have been read and formatted.
      keyward::Assign(lines,
                      keyward::FormatColumnLines(keyward::db::ReadFolderColumns(db, user_id, folder_id)));
      return 1;
    });
  });
}

KW_API int KwSetColumnWidth(const char* database_path, int user_id, int folder_id, int field_id, int width) {
  return GuardExport("KwSetColumnWidth", 0, [&] {
    return Reporting("KwSetColumnWidth", 0, [&] {
      keyward::db::Database db = Open(database_path);
      keyward::db::SetColumnWidth(db, user_id, folder_id, field_id, width);
      return 1;
    });
  });
}

KW_API int KwSetFolderSort(const char* database_path, int user_id, int folder_id, int field_id,
                           int ascending) {
  return GuardExport("KwSetFolderSort", 0, [&] {
    return Reporting("KwSetFolderSort", 0, [&] {
      keyward::db::Database db = Open(database_path);
      // Any nonzero value means ascending.
      keyward::db::SetFolderSort(db, user_id, folder_id, field_id, ascending != 0);
      return 1;
    });
  });
}

KW_API int KwListFolderObjects(const char* database_path, const char* user_key, int user_id, int folder_id,
                               KwString* lines) {
  return GuardExport("KwListFolderObjects", 0, [&] {
    return Reporting("KwListFolderObjects", 0, [&] {
      keyward::db::Database db = Open(database_path);
      // The columns are read first because the object rows are read for exactly these columns of
      // this user and folder.
      const auto columns = keyward::db::ReadFolderColumns(db, user_id, folder_id);
      keyward::Assign(lines, keyward::FormatObjectLines(keyward::db::ReadFolderObjects(
                                 db, Arg(user_key), user_id, folder_id, columns)));
      return 1;
    });
  });
}

KW_API int KwListObjectSummaries(const char* database_path, const char* user_key, int user_id, int folder_id,
                                 KwString* lines) {
  return GuardExport("KwListObjectSummaries", 0, [&] {
    return Reporting("KwListObjectSummaries", 0, [&] {
      keyward::db::Database db = Open(database_path);
      keyward::Assign(lines, keyward::FormatSummaryLines(
                                 keyward::db::ReadObjectSummaries(db, Arg(user_key), user_id, folder_id)));
      return 1;
    });
  });
}

KW_API int KwMoveObjects(const char* database_path, const char* user_key, int user_id, const int* rights,
                         const int* object_ids, int count, int folder_id) {
  return GuardExport("KwMoveObjects", 0, [&] {
    return Reporting("KwMoveObjects", 0, [&] {
      keyward::db::Database db = OpenRecording(database_path, user_key, user_id, rights);
      // A null ids pointer or a non-positive count becomes an empty list through Ids.
      return keyward::db::MoveObjects(db, user_id, Arg(user_key), rights, Ids(object_ids, count), folder_id);
    });
  });
}

KW_API int KwDuplicateObject(const char* database_path, const char* user_key, int user_id, const int* rights,
                             int object_id) {
  return GuardExport("KwDuplicateObject", -1, [&] {
    return Reporting("KwDuplicateObject", -1, [&] {
      keyward::db::Database db = OpenRecording(database_path, user_key, user_id, rights);
      // On success returns whatever DuplicateObject returns; -1 is this export's failure value.
      return keyward::db::DuplicateObject(db, user_id, Arg(user_key), rights, object_id);
    });
  });
}

KW_API int KwDeleteObjects(const char* database_path, const char* user_key, int user_id, const int* rights,
                           const int* object_ids, int count) {
  return GuardExport("KwDeleteObjects", 0, [&] {
    return Reporting("KwDeleteObjects", 0, [&] {
      keyward::db::Database db = OpenRecording(database_path, user_key, user_id, rights);
      return keyward::db::DeleteObjects(db, user_id, Arg(user_key), rights, Ids(object_ids, count));
    });
  });
}

KW_API int KwListTemplates(const char* database_path, KwString* lines) {
  return GuardExport("KwListTemplates", 0, [&] {
    return Reporting("KwListTemplates", 0, [&] {
      // Templates are read without a user key or user id.
      keyward::db::Database db = Open(database_path);
      keyward::Assign(lines, keyward::FormatTemplateLines(keyward::db::ReadTemplates(db)));
      return 1;
    });
  });
}

KW_API int KwGetObjectCopyValue(const char* database_path, const char* user_key, int object_id, int kind,
                                KwString* value) {
  return GuardExport(
      "KwGetObjectCopyValue", 0,
      [&] {
        // The output is cleared before any work, so every path that does not assign a found value
        // leaves it empty. The second lambda given to GuardExport assigns an empty string as well.
        keyward::Assign(value, std::string());
        return Reporting("KwGetObjectCopyValue", 0, [&] {
          keyward::db::Database db = Open(database_path);
          std::string found = keyward::db::ReadCopyValue(db, Arg(user_key), object_id, kind);
          // An empty value, e.g. an object with none of the wanted fields, returns 2 rather than
          // 1; 0 stays for failure.
          const int result = found.empty() ? 2 : 1;
          keyward::Assign(value, std::move(found));
          return result;
        });
      },
      [&] { keyward::Assign(value, std::string()); });
}

KW_API int KwReadSetting(const char* section, const char* key, KwString* value) {
  return GuardExport(
      "KwReadSetting", 0,
      [&] {
        std::string text;
        // The text is assigned whether or not the key was found. 1 means found, 2 means not found,
        // and 0 is left for failure.
        const bool found = keyward::ReadSettingValue(keyward::GetIniFilePath(), Arg(section), Arg(key), text);
        keyward::Assign(value, std::move(text));
        return found ? 1 : 2;
      },
      [&] { keyward::Assign(value, std::string()); });
}

KW_API int KwWriteSetting(const char* section, const char* key, const char* value) {
  return GuardExport("KwWriteSetting", 0, [&] {
    const std::string file = keyward::GetIniFilePath();
    // A failed write is reported here with the file's path and returns 0; no Reporting wrapper is
    // involved.
    if (keyward::WriteSettingValue(file, Arg(section), Arg(key), Arg(value))) return 1;
    keyward::ShowMessage("The setting could not be written to " + file + ".");
    return 0;
  });
}

}  // extern "C"
