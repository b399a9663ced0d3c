/*
 * Builds a database file laid out as an older schema version left it, for tests of opening and
 * upgrading such files. MakeOldDatabase creates the file, opens one transaction and runs the
 * Builder steps in a fixed order: Schema, Fields, Templates, UsersAndParams, Folders, Objects.
 * Every step branches on the version v to choose tables, triggers, reserved fields, template
 * shapes, columns and values. Names and parameters are encrypted with the data key, and most
 * object values with a user key set from content.userKey before the first step. Objects reuses
 * TemplateFields, so an object's value rows follow the same version rules as its template's field
 * list.
 */
#include "tests/support/old_database.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/crypto/encryption.h"
#include "core/db/schema.h"
#include "core/db/sqlite.h"

using keyward::CEncryption;
using keyward::DataKeyEncryption;
using keyward::MakeCheckString;

namespace kwtest {
namespace {

using keyward::db::Database;
using keyward::db::Value;
namespace schema = keyward::schema;

// Used in place of the current statements when v is below the version that brought them.
const char kOldTemplateFields[] =
    "CREATE TABLE template_fields (template_id INTEGER NOT NULL, field_id INTEGER NOT NULL, "
    "PRIMARY KEY (template_id, field_id))";
const char kOldDeleteUser[] =
    "CREATE TRIGGER delete_user BEFORE DELETE ON user BEGIN DELETE FROM folder_param WHERE user_id = "
    "old.user_id; DELETE FROM list_field WHERE user_id = old.user_id; DELETE FROM user_param WHERE user_id = "
    "old.user_id; END;";
const char kOldDeleteObject[] =
    "CREATE TRIGGER delete_object BEFORE DELETE ON object BEGIN DELETE FROM object_data WHERE object_id = "
    "old.object_id; DELETE FROM object_data_history WHERE object_id = old.object_id; END;";
const char kOldDeleteFolder[] =
    "CREATE TRIGGER delete_folder BEFORE DELETE ON folder BEGIN DELETE FROM folder_param WHERE folder_id = "
    "old.folder_id; DELETE FROM object WHERE folder_id = old.folder_id; END;";

// Holds the version and content for all steps; user is given content.userKey in MakeOldDatabase
// before any step runs.
struct Builder {
  Database& db;
  int v;
  const OldDatabaseContent& content;
  CEncryption data = DataKeyEncryption();
  CEncryption user;

  void Schema() {
    for (const auto& ddl : schema::kBaseTables) db.Execute(ddl);
    // From version 15 template_fields has export sort columns; before that only the two ids.
    db.Execute(v >= 15 ? schema::kCreateTemplateFields : kOldTemplateFields);
    if (v >= 6) db.Execute(schema::kCreateBookmarks);
    if (v >= 11) db.Execute(schema::kCreateSearchHistory);
    if (v >= 12) db.Execute(schema::kCreateWebformParam);
    if (v >= 13) db.Execute(schema::kCreateFiles);
    if (v >= 14) db.Execute(schema::kCreateLogfile);
    // Three tiers each for the user and object triggers, two for the folder trigger, chosen by v.
    db.Execute(v >= 12   ? schema::kTriggerDeleteUser
               : v == 11 ? schema::kTriggerDeleteUserV11
                         : kOldDeleteUser);
    db.Execute(v >= 13   ? schema::kTriggerDeleteObject
               : v == 12 ? schema::kTriggerDeleteObjectV12
                         : kOldDeleteObject);
    db.Execute(v >= 15 ? schema::kTriggerDeleteFolder : kOldDeleteFolder);
  }

  // A reserved row as the first version wrote fields it had not used yet.
  static void Reserve(schema::BuiltinField& f) {
    f.name = "Reserved " + std::to_string(f.id);
    f.type = "string";
    f.isEncrypted = 1;
    f.isPopupMenu = 1;
  }

  // Each builtin field is adjusted for v before its row is written; for v = 1, fields 98 to 110
  // except none between are reserved, field 2 is encrypted, 5 to 8 are not list fields and 21 to
  // 23 are popup fields.
  void Fields() {
    for (auto f : schema::BuiltinFields()) {
      if ((f.id == 98 || f.id == 99) && v < 2) Reserve(f);
      if (f.id == 100 && v < 3) Reserve(f);
      if (f.id == 2 && v < 3) f.isEncrypted = 1;
      if (f.id == 101 && v < 6) Reserve(f);
      if (f.id >= 5 && f.id <= 8 && v < 7) f.isList = 0;
      if (f.id == 102 && v < 10) Reserve(f);
      if (f.id >= 103 && f.id <= 109 && v < 16) Reserve(f);
      if (f.id == 110 && v < 17) Reserve(f);
      if (f.id >= 21 && f.id <= 23 && v < 2) f.isPopupMenu = 1;
      // From version 2 fields 21 and 22 lose the popup flag; field 23 keeps its builtin value.
      if (f.id >= 21 && f.id <= 22 && v >= 2) f.isPopupMenu = 0;  // as the version 2 step left them
      db.Execute(
          "INSERT INTO field (field_id, name, type, format, is_custom, is_web, icon, is_list, listorder, "
          "is_encrypted, is_popupmenu) VALUES (?, ?, ?, '', 0, 0, ?, ?, ?, ?, ?)",
          {f.id, data.Encrypt(f.name), f.type, f.icon, f.isList, f.listOrder, f.isEncrypted, f.isPopupMenu});
    }
  }

  // A set keeps ids sorted and once each. Template 5 before version 10 has only field 101, which
  // is then removed below version 6, so for v = 4 it has no fields; template 7 before version 3
  // has field 11 instead of 100.
  std::vector<int> TemplateFields(const schema::BuiltinTemplate& t) const {
    std::set<int> fields(t.fields.begin(), t.fields.end());
    if (t.id == 5 && v < 10) fields = {101};
    if (t.id == 7 && v < 3) {
      fields.erase(100);
      fields.insert(11);
    }
    if (v < 6) fields.erase(101);
    return {fields.begin(), fields.end()};
  }

  // Templates 1 to 6 always exist; 7 from version 2, 8 from 16, 9 from 17.
  bool TemplateExists(int id) const {
    return id <= 6 || (id == 7 && v >= 2) || (id == 8 && v >= 16) || (id == 9 && v >= 17);
  }

  void Templates() {
    for (const auto& t : schema::BuiltinTemplates()) {
      if (!TemplateExists(t.id)) continue;
      int icon = t.icon, enabled = 1;
      // Before version 8 templates up to 7 other than 5 get icon 0, and only template 7 stays
      // enabled.
      if (v < 8 && t.id != 5 && t.id <= 7) icon = 0, enabled = t.id == 7 ? 1 : 0;
      if (v < 10 && t.id == 5) icon = 0, enabled = 0;
      // The three export switches are 1 for templates up to 7 from version 15, NULL otherwise.
      const Value exportSwitch = v >= 15 && t.id <= 7 ? Value(1) : Value(nullptr);
      db.Execute(
          "INSERT INTO template (template_id, name, icon, is_enable, custom_1, custom_2, custom_3) "
          "VALUES (?, ?, ?, ?, ?, ?, ?)",
          {t.id, data.Encrypt(t.name), icon, enabled, exportSwitch, exportSwitch, exportSwitch});
      int position = 0;
      for (int fieldId : TemplateFields(t)) {
        if (v >= 15) {
          // Positions count 1, 2, 3 in field id order within one template; templates above 7 get
          // NULL.
          const Value sorte = t.id <= 7 ? Value(++position) : Value(nullptr);
          db.Execute(
              "INSERT INTO template_fields (template_id, field_id, exphtmlsorte, exptxtsorte, expxmlsorte) "
              "VALUES (?, ?, ?, ?, ?)",
              {t.id, fieldId, sorte, sorte, sorte});
        } else {
          db.Execute("INSERT INTO template_fields (template_id, field_id) VALUES (?, ?)", {t.id, fieldId});
        }
      }
    }
  }

  // All users share content.userKey for their check string; user 1 is "Administrator". The active
  // flag and rights columns exist as values from version 5.
  void UsersAndParams() {
    for (int id = 1; id <= content.users; ++id) {
      const std::string name = id == 1 ? "Administrator" : "User " + std::to_string(id);
      const Value active = v >= 5 ? Value(0) : Value(nullptr);
      const Value rights = v >= 5 ? Value(data.Encrypt(schema::kDefaultRights)) : Value(nullptr);
      db.Execute(
          "INSERT INTO user (user_id, name, check_string, computer, is_registered, custom_1, custom_2, icon) "
          "VALUES (?, ?, ?, 'OLDPC', 0, ?, ?, ?)",
          {id, data.Encrypt(name), MakeCheckString(content.userKey), active, rights, id % 4});
      db.Execute("INSERT INTO user_param (user_id, param_id, value, is_encrypted) VALUES (?, 'umcols', ?, 1)",
                 {id, user.EncryptInt(2)});
    }
    // All parameters, the empty testwrite included, are encrypted with the data key; dbversion is
    // v as text.
    std::vector<std::pair<std::string, std::string>> params = {{"dbversion", std::to_string(v)},
                                                               {"testwrite", ""},
                                                               {"title", "Old passwords"},
                                                               {"created", "03/04/2009 10:11:12"}};
    if (v >= 5) params.emplace_back("autversion", "1");
    // The log switches and the log day count exist from version 14.
    if (v >= 14) {
      for (const char* p : {"log", "logpar5", "logpar6", "logpar7"}) params.emplace_back(p, "1");
      for (const char* p : {"logpar1", "logpar2", "logpar3", "logpar4", "logpar8", "logpar9"})
        params.emplace_back(p, "0");
      params.emplace_back("logday", "7");
    }
    for (const auto& [id, value] : params) {
      db.Execute("INSERT INTO param (param_id, value, is_encrypted) VALUES (?, ?, 0)",
                 {id, data.Encrypt(value)});
    }
  }

  // Makes content.folders + 1 folders: 1 is the root with NULL parent and no_move 1; 2 and 3 sit
  // under the root, every later id under the one before it. With 3 folders: 2 and 3 under 1, 4
  // under 3.
  void Folders() {
    for (int id = 1; id <= content.folders + 1; ++id) {
      db.Execute(
          "INSERT INTO folder (folder_id, name, parent_id, type, no_move, sorte, visible) VALUES (?, ?, ?, "
          "0, ?, ?, 1)",
          {id, data.Encrypt(id == 1 ? "Root" : "Folder " + std::to_string(id)),
           id == 1 ? Value(nullptr) : Value(id <= 3 ? 1 : id - 1), id == 1 ? 1 : 0, id});
      for (int u = 1; u <= content.users; ++u) {
        db.Execute(
            "INSERT INTO folder_param (folder_id, user_id, icon_open, icon_close, custom_1) VALUES (?, ?, 1, "
            "0, ?)",
            {id, u, v >= 9 ? Value(1) : Value(nullptr)});
        for (int f = 1; f <= 4; ++f) {
          db.Execute(
              "INSERT INTO list_field (folder_id, user_id, field_id, forder, width) VALUES (?, ?, ?, ?, 120)",
              {id, u, f, f});
        }
        // Before version 7 only the root gets a fifth column; from 7 every folder gets fields 5 to
        // 8 as hidden columns.
        if (v < 7 && id == 1) {
          db.Execute(
              "INSERT INTO list_field (folder_id, user_id, field_id, forder, width) VALUES (1, ?, 5, 5, 90)",
              {u});
        }
        if (v >= 7) {
          for (int f = 5; f <= 8; ++f) {
            db.Execute(
                "INSERT INTO list_field (folder_id, user_id, field_id, forder, sorte, asc, custom_1, "
                "custom_2, "
                "custom_3, custom_4, custom_5, width, visible, align, disablesizing, is_bitmap) VALUES (?, "
                "?, ?, ?, "
                "0, 1, '', '', '', '', '', 100, 0, 0, 0, 1)",
                {id, u, f, f});
          }
        }
      }
    }
  }

  // Colour is white with custom_1 0 from version 4; before that it is 255 times the serial with
  // NULL.
  int Object(int templateId, int folderId, int serial) {
    const bool white = v >= 4;
    db.Execute(
        "INSERT INTO object (folder_id, icon, color, custom_1) VALUES (?, ?, ?, ?)",
        {folderId, 25 + templateId, white ? 16777215 : 255 * serial, white ? Value(0) : Value(nullptr)});
    // Read right after the insert, before any other insert changes the last row id.
    const int objectId = static_cast<int>(db.LastRowId());
    const auto templates = schema::BuiltinTemplates();
    // templateId must be one of the builtin templates.
    const auto& t =
        *std::find_if(templates.begin(), templates.end(), [&](auto& x) { return x.id == templateId; });
    std::vector<int> fields = TemplateFields(t);
    // From version 6 every object gets a field 101 row, even when its template lacks that field.
    if (v >= 6 && std::find(fields.begin(), fields.end(), 101) == fields.end()) fields.push_back(101);
    for (int fieldId : fields) {
      std::string value;
      // Field 2 holds the template id, under the user key before version 3 and the data key after,
      // as field 2's encrypted flag above changes; field 101 is stored as NULL.
      if (fieldId == 1)
        value = data.Encrypt("Object " + std::to_string(objectId));
      else if (fieldId == 2)
        value = (v < 3 ? user : data).EncryptInt(templateId);
      else if (fieldId == 100)
        value = data.Encrypt("https://site" + std::to_string(serial) + ".example/login");
      else if (fieldId == 11)
        value = user.Encrypt("https://site" + std::to_string(serial) + ".example/login");
      else if (fieldId == 101)
        value = "";
      else
        value = user.Encrypt("value " + std::to_string(fieldId) + " of " + std::to_string(objectId));
      db.Execute("INSERT INTO object_data (field_id, object_id, value) VALUES (?, ?, ?)",
                 {fieldId, objectId, fieldId == 101 ? Value(nullptr) : Value(value)});
    }
    return objectId;
  }

  // serial counts across all templates, spreading objects over folders 2 to folders + 1; with 3
  // folders serials 1, 2, 3 go to folders 3, 4, 2.
  void Objects() {
    int serial = 0;
    for (int templateId : {1, 2, 3, 4, 6}) {
      for (int i = 0; i < content.objectsPerTemplate; ++i) {
        ++serial;
        Object(templateId, 2 + (serial % content.folders), serial);
      }
    }
    // Web forms only from version 2, when template 7 exists.
    if (v < 2) return;
    int customId = 151;
    for (int i = 0; i < content.webForms; ++i) {
      const int objectId = Object(7, 2, ++serial);
      for (const char* element : {"login", "password"}) {
        // Custom fields 151 (login, text) and 152 (password) are made with the first web form;
        // every form then gets a value for both.
        if (i == 0) {
          db.Execute(
              "INSERT INTO field (field_id, name, type, is_custom, is_web, is_popupmenu) VALUES (?, ?, ?, 1, "
              "1, 0)",
              {customId++, data.Encrypt(element), element[0] == 'p' ? "password" : "text"});
        }
        db.Execute("INSERT INTO object_data (field_id, object_id, value) VALUES (?, ?, ?)",
                   {element[0] == 'p' ? 152 : 151, objectId, user.Encrypt(std::string(element) + " value")});
      }
      // From version 12 each user gets a webform_param row for each form.
      if (v >= 12) {
        for (int u = 1; u <= content.users; ++u) {
          db.Execute("INSERT INTO webform_param (user_id, object_id) VALUES (?, ?)", {u, objectId});
        }
      }
    }
  }
};

}  // namespace

void MakeOldDatabase(const std::string& path, int version, const OldDatabaseContent& content) {
  Database db = Database::Create(path);
  // One transaction, so the whole old layout is committed at once.
  keyward::db::Transaction transaction(db);
  Builder b{db, version, content, DataKeyEncryption(), CEncryption()};
  b.user.SetKey(content.userKey);
  b.Schema();
  b.Fields();
  b.Templates();
  b.UsersAndParams();
  b.Folders();
  b.Objects();
  transaction.Commit();
}

}  // namespace kwtest
