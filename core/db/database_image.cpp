/*
 * Writes the starting contents of a new database in one transaction: the schema, the built-in
 * fields and templates, the administrator, the default folders with their per-user view rows, and
 * the database parameters, after which the file is vacuumed. Names and other text values are
 * encrypted with the data key from DataKeyEncryption. The administrator's user parameters are
 * encrypted under the empty administrator key, and the database parameters are written with that
 * same key. The fixed tables in this file are the rows those steps insert.
 */
#include "core/db/database_image.h"

#include "core/crypto/encryption.h"
#include "core/db/dates.h"
#include "core/db/params.h"
#include "core/db/schema.h"
#include "core/db/sqlite.h"

namespace keyward {
namespace {

// The administrator's user key: the empty password of authentication version 1.
const std::string kAdminKey;

// Pairs of parameter name and initial text; only dbversion and created vary, the first following
// the schema version and the second formatted from the creation time.
std::vector<std::pair<const char*, std::string>> DatabaseParams(std::time_t created) {
  return {
      {"dbversion", std::to_string(schema::kCurrentVersion)},
      {"autversion", "1"},
      {"testwrite", ""},
      {"log", "1"},
      {"logday", "7"},
      {"logpar1", "0"},
      {"logpar2", "0"},
      {"logpar3", "0"},
      {"logpar4", "0"},
      {"logpar5", "1"},
      {"logpar6", "1"},
      {"logpar7", "1"},
      {"logpar8", "0"},
      {"logpar9", "0"},
      {"title", ""},
      {"subject", ""},
      {"autor", ""},
      {"company", ""},
      {"manager", ""},
      {"category", ""},
      {"comments", ""},
      {"created", FormatStoredDate(created)},
      {"ciphername", "AES (Rijndael) 256-bit, CFB"},
      {"bu_path", ""},
      {"bu_date", ""},
      {"recyclebin", "0"},
      {"folderper", "0"},
      {"ddp", ""},
      {"ddsdbf", "0"},
      {"ddotf", "0"},
      {"ddsdof", "0"},
      {"ddofpath", ""},
  };
}

// Initial settings of user 1, each stored encrypted under the administrator's own key.
const std::vector<std::pair<const char*, int>> kUserParams = {
    {"customcols", 0},     {"customasc", 1},      {"customcol1w", 150},  {"customcol2w", 200},
    {"filescols", 0},      {"filesasc", 1},       {"filecol1w", 150},    {"filecol2w", 100},
    {"filecol3w", 200},    {"wbfscol1w", 150},    {"wbfscol2w", 230},    {"m_strLength", 12},
    {"m_bLowerCase", 1},   {"m_bUpperCase", 1},   {"m_bNumber", 1},      {"m_bSpecial", 0},
    {"autogpassword", 0},  {"umcol1w", 150},      {"umcol2w", 150},      {"umcol3w", 150},
    {"umcols", 0},         {"umasc", 1},          {"suppcol1w", 150},    {"suppcol2w", 150},
    {"folderhd", 1},       {"historycol1w", 150}, {"historycol2w", 200}, {"panecomments", 1},
    {"paneobjectdata", 1}, {"findexpcols", 0},    {"findexpasc", 1},
};

void WriteFieldsAndTemplates(db::Database& db, const CEncryption& data) {
  // Each field's name is encrypted with the data key; format is empty, and the custom and web
  // flags are 0 for every built-in field.
  for (const auto& f : schema::BuiltinFields()) {
    db.Execute(
        "INSERT INTO field (field_id, name, type, format, is_custom, is_web, icon, is_list, listorder, "
        "is_encrypted, is_popupmenu) VALUES (?, ?, ?, '', 0, 0, ?, ?, ?, ?, ?)",
        {f.id, data.Encrypt(f.name), f.type, f.icon, f.isList, f.listOrder, f.isEncrypted, f.isPopupMenu});
  }
  for (const auto& t : schema::BuiltinTemplates()) {
    // Templates with export switches get 1 in all three custom columns; the others get NULL in all
    // three.
    const db::Value exportSwitch = t.exportSwitches ? db::Value(1) : db::Value(nullptr);
    db.Execute(
        "INSERT INTO template (template_id, name, icon, is_enable, custom_1, custom_2, custom_3) "
        "VALUES (?, ?, ?, 1, ?, ?, ?)",
        {t.id, data.Encrypt(t.name), t.icon, exportSwitch, exportSwitch, exportSwitch});
    int position = 0;
    for (int fieldId : t.fields) {
      // Numbered fields get 1, 2, 3, and so on in their template's field order, the same number
      // serving as the HTML, text and XML export order; otherwise all three are NULL.
      const db::Value sorte = t.numberedFields ? db::Value(++position) : db::Value(nullptr);
      db.Execute(
          "INSERT INTO template_fields (template_id, field_id, exphtmlsorte, exptxtsorte, expxmlsorte) "
          "VALUES (?, ?, ?, ?, ?)",
          {t.id, fieldId, sorte, sorte, sorte});
    }
  }
}

void WriteAdministrator(db::Database& db, const CEncryption& data) {
  db.Execute(
      "INSERT INTO user (user_id, name, check_string, computer, is_registered, custom_1, custom_2, "
      "custom_3, custom_4, custom_5, icon) VALUES (1, ?, ?, '', 0, 0, ?, '', '', '', 0)",
      {data.Encrypt("Administrator"), MakeCheckString(kAdminKey), data.Encrypt(schema::kDefaultRights)});
  // User parameters use a separate CEncryption keyed with the administrator's own key, not with
  // the data key.
  CEncryption admin;
  admin.SetKey(kAdminKey);
  for (const auto& [param, value] : kUserParams) {
    db.Execute("INSERT INTO user_param (user_id, param_id, value, is_encrypted) VALUES (1, ?, ?, 1)",
               {param, admin.EncryptInt(value)});
  }
}

void WriteFolders(db::Database& db, const CEncryption& data) {
  // Gives each folder its sort place in DefaultFolders order: 0 for the root, up to 6 for the last
  // folder.
  int position = 0;
  for (const auto& folder : DefaultFolders()) {
    db.Execute(
        "INSERT INTO folder (folder_id, name, parent_id, type, no_move, sorte, description, visible) "
        "VALUES (?, ?, ?, 0, ?, ?, ?, 1)",
        {folder.id, data.Encrypt(folder.name),
         folder.parentId ? db::Value(folder.parentId) : db::Value(nullptr), folder.parentId ? 0 : 1,
         position++, data.Encrypt("")});
    db.Execute(
        "INSERT INTO folder_param (folder_id, user_id, icon_open, icon_close, expand, custom_1) "
        "VALUES (?, 1, ?, ?, 1, 1)",
        {folder.id, folder.iconOpen, folder.iconClosed});
    // Every folder gets all eight columns for user 1, with fieldId also serving as forder.
    for (const DefaultListColumn& column : DefaultListColumns()) {
      db.Execute(
          "INSERT INTO list_field (folder_id, user_id, field_id, forder, sorte, asc, custom_1, custom_2, "
          "custom_3, custom_4, custom_5, width, visible, align, disablesizing, is_bitmap) "
          "VALUES (?, 1, ?, ?, 0, 1, '', '', '', '', '', ?, ?, 0, 0, 1)",
          {folder.id, column.fieldId, column.fieldId, column.width, column.visible});
    }
  }
}

}  // namespace

const std::vector<DefaultFolder>& DefaultFolders() {
  static const std::vector<DefaultFolder> folders = {
      {1, 0, "Passwords", 0, 1},   {2, 1, "Internet", 2, 3}, {3, 1, "E-mail", 4, 5},
      {4, 1, "Banking", 6, 7},     {5, 1, "Contacts", 8, 9}, {6, 1, "Work", 10, 11},
      {7, 1, "Web Forms", 12, 13},
  };
  return folders;
}

const std::vector<DefaultListColumn>& DefaultListColumns() {
  static const std::vector<DefaultListColumn> columns = {
      {1, 200, 1}, {2, 120, 1}, {3, 120, 1}, {4, 120, 1}, {5, 100, 0}, {6, 100, 0}, {7, 100, 0}, {8, 100, 0},
  };
  return columns;
}

void WriteDatabaseImage(const std::string& path, std::time_t created) {
  db::Database db = db::Database::Create(path);
  // A file that already has tables is refused instead of being written over.
  if (db.ScalarInt("SELECT count(*) FROM sqlite_master") != 0) {
    throw db::DbException(db::kWrapperError, "The file is not empty: " + path);
  }
  const CEncryption data = DataKeyEncryption();
  {
    // The schema and every row go into one transaction, which commits only after the last insert.
    db::Transaction transaction(db);
    for (const auto& ddl : schema::CurrentSchema()) db.Execute(ddl);
    WriteFieldsAndTemplates(db, data);
    WriteAdministrator(db, data);
    WriteFolders(db, data);
    for (const auto& [param, value] : DatabaseParams(created)) db::WriteParam(db, param, value, kAdminKey);
    transaction.Commit();
  }
  // SQLite cannot vacuum inside a transaction, so this runs after the block closes and compacts
  // the file that new databases are copied from.
  db.Vacuum();
}

}  // namespace keyward
