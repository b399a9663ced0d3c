// Exports of the database subsystem.
#include "core/db/field_names.h"
#include "core/db/names.h"
#include "core/db/params.h"
#include "core/db/report.h"
#include "core/frame/app.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "keyward/keyward.h"

extern "C" {

KW_API void UpdateFieldsName(int language_id, const char* database_path) {
  CPasswordManagerDLLApp::Instance();
  keyward::UpdateFieldsName(language_id, keyward::Arg(database_path));
}

KW_API int KwCountFolders(const char* database_path) {
  CPasswordManagerDLLApp::Instance();
  return keyward::WhatFolders(keyward::Arg(database_path));
}

KW_API int KwCountObjects(const char* database_path) {
  CPasswordManagerDLLApp::Instance();
  return keyward::WhatObjects(keyward::Arg(database_path));
}

KW_API int KwListDatabaseParams(const char* database_path, KwString* lines) {
  CPasswordManagerDLLApp::Instance();
  try {
    keyward::db::Database db(keyward::PathOrCurrent(keyward::Arg(database_path)));
    std::string text;
    for (const auto& [name, value] : keyward::db::ReadDataKeyParams(db)) {
      const std::string shown = name == "ddp" ? (value.empty() ? "" : "(set)") : keyward::EscapeLineValue(value);
      text += name + "\t" + shown + "\n";
    }
    keyward::Assign(lines, text);
    return 1;
  } catch (const keyward::db::DbException& e) {
    keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwListDatabaseParams.");
    return 0;
  }
}

}  // extern "C"
