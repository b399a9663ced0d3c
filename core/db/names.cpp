/*
 * Looks up decrypted names of fields, templates and users, and counts folders and objects. The
 * name lookups share DecryptedFirstColumn, which decrypts with the data key. The path overloads
 * open their own connection. Each public function catches DbException and returns an empty string
 * or -1 instead.
 */
#include "core/db/names.h"

#include <set>

#include "core/crypto/encryption.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/session.h"

namespace keyward {
namespace {

std::string DecryptedFirstColumn(db::Database& db, const std::string& sql, db::Values values) {
  db::Query q = db.ExecQuery(sql, values);
  // Only the first row is read; no row gives an empty string without decrypting anything.
  return q.Eof() ? std::string() : DataKeyEncryption().Decrypt(q.GetString(0));
}

int Count(const std::string& dbPath, const std::string& sql, const char* suffix) {
  try {
    db::Database db(PathOrCurrent(dbPath));
    return db.ScalarInt(sql);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, suffix);
    return -1;
  }
}

}  // namespace

std::string GetFieldName(int fieldId, db::Database& db) {
  try {
    return DecryptedFirstColumn(db, "SELECT name  FROM field WHERE  field_id = ?", {fieldId});
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in function GetFieldName.");
    return {};
  }
}

std::string GetFieldName(int fieldId, const std::string& dbPath) {
  try {
    db::Database db(PathOrCurrent(dbPath));
    return DecryptedFirstColumn(db, "SELECT name  FROM field WHERE  field_id = ?", {fieldId});
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in function GetFieldName.");
    return {};
  }
}

std::string GetTemplateName(int templateId, const std::string& dbPath) {
  try {
    db::Database db(PathOrCurrent(dbPath));
    return DecryptedFirstColumn(db, "SELECT name  FROM template WHERE  template_id = ?", {templateId});
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function GetTemplateName");
    return {};
  }
}

std::string GetUserNameByID(const std::string& idText, db::Database& db) {
  if (idText.empty()) return {};
  try {
    // The id is bound as the caller's text, and an error is reported as a bare message with no
    // suffix.
    return DecryptedFirstColumn(db, "SELECT name  FROM user WHERE user_id = ?;", {idText});
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::MessageOnly, e, "");
    return {};
  }
}

int WhatFolders(const std::string& dbPath) {
  return Count(dbPath, "SELECT count(*) FROM folder WHERE visible = 1", " in function WhatFolders");
}

int WhatObjects(const std::string& dbPath) {
  return Count(dbPath, "SELECT count(*) FROM object", " in function WhatObjects");
}

int GetFolderLevel(int folderId, const std::string& dbPath) {
  if (dbPath.empty()) return -1;
  try {
    db::Database db(dbPath);
    std::set<int> seen;
    int level = 1;
    // seen stops the walk when a folder comes round again. Example: folder 7 has parent 4, and 4
    // has parent 1; level goes to 2, then 3, and 3 is returned when id reaches 1.
    for (int id = folderId; seen.insert(id).second;) {
      db::Query q = db.ExecQuery(
          "SELECT FOLDER.folder_id, FOLDER.parent_id FROM FOLDER WHERE FOLDER.folder_id=?;", {id});
      // A missing folder row or a null parent_id gives -1.
      if (q.Eof() || q.IsNull(1)) return -1;
      ++level;
      id = q.GetInt(1);
      if (id == 1) return level;
    }
    return -1;
  } catch (const db::DbException&) {
    return -1;
  }
}

}  // namespace keyward
