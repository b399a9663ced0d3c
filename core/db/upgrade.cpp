/*
 * Applies the numbered schema and data changes that bring a password database from one version to
 * the next. Each StepN receives a Step holding the open Database, the value keys built from the
 * user key, and that key. RunUpgradeStep opens the file, runs one step by index and records its
 * number as "dbversion", by default in one transaction so the changes and the version commit
 * together. UpdateDatabase runs every step after the stored version in order and stops at the
 * first that fails.
 */
#include "core/db/upgrade.h"

#include <functional>
#include <utility>
#include <vector>

#include "core/crypto/encryption.h"
#include "core/db/keys.h"
#include "core/db/params.h"
#include "core/db/report.h"
#include "core/db/schema.h"
#include "core/db/sqlite.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"

namespace keyward {
namespace db {
namespace {

// Holds references only, so a Step must not outlive the Database, keys and key string of
// RunUpgradeStep.
struct Step {
  Database& db;
  const ValueKeys& keys;
  const std::string& userKey;

  // Field and template names are stored encrypted with the data key, not the user key.
  std::string Name(const std::string& text) const { return keys.data().Encrypt(text); }

  void AddTemplateFields(int templateId, std::initializer_list<int> fields) const {
    for (int fieldId : fields) {
      db.Execute("INSERT INTO template_fields (template_id, field_id)VALUES (?,?)", {templateId, fieldId});
    }
  }

  // Turns a numbered field into an encrypted string field with the given name and clears its
  // popup-menu flag.
  void RenameReservedField(int fieldId, const std::string& name) const {
    db.Execute(
        "UPDATE field SET name = ? , type = 'string', is_encrypted = 1, is_popupmenu = 0 WHERE  field_id = "
        "?;",
        {Name(name), fieldId});
  }
};

// The first two columns of every row, read whole before the step writes.
std::vector<std::pair<int, int>> ReadIntPairs(Database& db, const std::string& sql, Values values = {}) {
  // Only columns 0 and 1 are read; further selected columns, as in Step12, are ignored.
  std::vector<std::pair<int, int>> rows;
  for (Query q = db.ExecQuery(sql, values); !q.Eof(); q.NextRow())
    rows.emplace_back(q.GetInt(0), q.GetInt(1));
  return rows;
}

// Adds template 7 with an encrypted name loaded from the string resources, names fields 98 and 99
// as int fields, and gives template 7 its field list.
void Step2(const Step& s) {
  s.db.Execute("INSERT INTO template (template_id, name, icon, is_enable) VALUES ( 7, ?, 0,1 )",
               {s.Name(LoadString(kStrWebFormTemplateName))});
  s.db.Execute("UPDATE field SET name = ? , type = 'int', is_popupmenu = 0 WHERE  field_id = 98;",
               {s.Name(LoadString(kStrShowOnToolbarField))});
  s.db.Execute("UPDATE field SET name = ? , type = 'int', is_popupmenu = 0 WHERE  field_id = 99;",
               {s.Name(LoadString(kStrAutologinField))});
  s.AddTemplateFields(7, {1, 2, 3, 4, 5, 6, 7, 8, 11, 98, 99});
  s.db.Execute(
      "UPDATE field SET type = 'string', is_popupmenu = 0 WHERE  field_id = 21 OR field_id = 22 OR field_id "
      "= 23;");
}

// Puts field 100 on template 7 in place of field 11 as an unencrypted url field. Then every value
// of field 2 is rewritten from user-key to data-key encryption.
void Step3(const Step& s) {
  s.db.Execute("UPDATE field SET name = ? , type = 'url', is_encrypted = 0 WHERE  field_id = 100;",
               {s.Name("WebForm URL")});
  s.db.Execute("UPDATE template_fields  SET field_id = 100 WHERE template_id = 7 AND field_id = 11");
  s.db.Execute("UPDATE field SET is_encrypted = 0 WHERE   field_id = 2");
  std::vector<std::pair<int, std::string>> markers;
  // All values are decrypted into memory before the first UPDATE, so the query is closed when
  // rewriting starts.
  for (Query q = s.db.ExecQuery("SELECT object_id, value FROM object_data WHERE field_id = 2"); !q.Eof();
       q.NextRow()) {
    markers.emplace_back(q.GetInt(0), s.keys.user().Decrypt(q.GetString(1)));
  }
  for (const auto& [objectId, marker] : markers) {
    s.db.Execute("UPDATE object_data SET value = ? WHERE   field_id = 2 AND  object_id = ?",
                 {s.keys.data().Encrypt(marker), objectId});
  }
}

void Step4(const Step& s) { s.db.Execute("UPDATE object SET color = 16777215, custom_1 = 0;"); }

void Step5(const Step& s) {
  s.db.Execute("UPDATE user SET custom_1 = 0, custom_2 =?;", {s.Name(schema::kDefaultRights)});
  WriteParam(s.db, "autversion", "1", s.userKey);
}

void Step6(const Step& s) {
  s.db.Execute(schema::kCreateBookmarks);
  s.db.Execute(
      "UPDATE field SET name = ? , type = 'string', is_encrypted = 1, is_popupmenu = 0 WHERE  field_id = "
      "101;",
      {s.Name("SuperPaste")});
  for (int templateId = 1; templateId <= 7; ++templateId) s.AddTemplateFields(templateId, {101});
  // Every existing object gets an object_data row for field 101 with no value given. The ids are
  // collected first so no SELECT is open during the inserts.
  std::vector<int> objects;
  for (Query q = s.db.ExecQuery("Select object.object_id  From object"); !q.Eof(); q.NextRow()) {
    objects.push_back(q.GetInt(0));
  }
  for (int objectId : objects) {
    s.db.Execute("INSERT INTO object_data (field_id, object_id) VALUES ( 101, ?)", {objectId});
  }
}

void Step7(const Step& s) {
  // Field 5 leaves folder 1's list, then every folder_param row gets list rows for fields 5 to 8.
  s.db.Execute("DELETE FROM list_field  WHERE  folder_id = 1 and field_id = 5");
  for (int fieldId : {5, 6, 7, 8})
    s.db.Execute("UPDATE field  SET is_list = 1 WHERE field_id = ?;", {fieldId});
  const auto views =
      ReadIntPairs(s.db, "Select folder_param.folder_id, folder_param.user_id From folder_param;");
  for (const auto& [folderId, userId] : views) {
    for (int fieldId : {5, 6, 7, 8}) {
      // forder is bound to the field id, so folder 3 of user 2 gets four rows with forder 5, 6, 7
      // and 8. The other columns are fixed.
      s.db.Execute(
          "INSERT INTO list_field (folder_id, user_id, field_id, forder, sorte, asc, custom_1, custom_2, "
          "custom_3, custom_4, custom_5, width, visible, align, disablesizing, is_bitmap) VALUES ( ?,? ,? ,? "
          ", "
          "0, 1, '','' ,'' ,'' ,'' ,100 ,0 ,0 ,0 ,1 );",
          {folderId, userId, fieldId, fieldId});
    }
  }
}

void Step8(const Step& s) {
  // Template 5 is not listed here; Step10 sets its icon.
  const std::pair<int, int> icons[] = {{1, 173}, {2, 25}, {3, 165}, {4, 80}, {6, 176}, {7, 187}};
  for (const auto& [templateId, icon] : icons) {
    s.db.Execute("UPDATE template SET icon = ?, is_enable = 1 WHERE    template_id = ?;", {icon, templateId});
  }
}

void Step9(const Step& s) { s.db.Execute("UPDATE folder_param SET custom_1 = 1;"); }

void Step10(const Step& s) {
  s.db.Execute(
      "UPDATE field SET name = ? , type = 'string', is_encrypted = 1, is_popupmenu = 0 WHERE  field_id = "
      "102;",
      {s.Name("City")});
  s.db.Execute("UPDATE template SET icon = 174, is_enable = 1 WHERE    template_id = 5;");
  s.AddTemplateFields(5, {8,  3,  4,  5,  6,  1,  2,  7,  13, 14, 15, 16,  17, 19, 20, 18, 33,
                          34, 35, 36, 79, 56, 50, 51, 52, 53, 58, 59, 102, 37, 39, 41, 43, 44,
                          45, 46, 47, 21, 22, 23, 24, 26, 27, 28, 30, 31,  89, 90, 91, 92});
}

void Step11(const Step& s) {
  s.db.Execute(schema::kCreateSearchHistory);
  // DROP TRIGGER has no IF EXISTS, so a missing trigger throws and fails the whole step.
  s.db.Execute("DROP TRIGGER delete_user");
  s.db.Execute(schema::kTriggerDeleteUserV11);
}

void Step12(const Step& s) {
  s.db.Execute(schema::kCreateWebformParam);
  s.db.Execute("DROP TRIGGER delete_user");
  s.db.Execute(schema::kTriggerDeleteUser);
  // user and object are joined without a condition, so each user is paired with every object whose
  // field 2 equals the encrypted 7. Only user_id and object_id are kept. Rows match only if
  // EncryptInt gives the same text for a value as the stored one.
  const auto pairs = ReadIntPairs(
      s.db,
      "Select user.user_id, object.object_id, object_data.field_id, object_data.value From user,object Inner "
      "Join "
      "object_data On object.object_id = object_data.object_id Where object_data.field_id = 2 And "
      "object_data.value = ?;",
      {s.keys.data().EncryptInt(7)});
  for (const auto& [userId, objectId] : pairs) {
    s.db.Execute("INSERT INTO webform_param (user_id, object_id)VALUES (? ,? );", {userId, objectId});
  }
  s.db.Execute("DROP TRIGGER delete_object");
  s.db.Execute(schema::kTriggerDeleteObjectV12);
}

void Step13(const Step& s) {
  s.db.Execute(schema::kCreateFiles);
  s.db.Execute("DROP TRIGGER delete_object");
  s.db.Execute(schema::kTriggerDeleteObject);
}

void Step14(const Step& s) {
  s.db.Execute(schema::kCreateLogfile);
  const std::pair<const char*, const char*> params[] = {{"log", "1"},     {"logday", "7"},  {"logpar1", "0"},
                                                        {"logpar2", "0"}, {"logpar3", "0"}, {"logpar4", "0"},
                                                        {"logpar5", "1"}, {"logpar6", "1"}, {"logpar7", "1"},
                                                        {"logpar8", "0"}, {"logpar9", "0"}};
  for (const auto& [param, value] : params) WriteParam(s.db, param, value, s.userKey);
}

void Step15(const Step& s) {
  // template_fields is rebuilt by copy: the ids go to a scratch table and the table is recreated
  // from schema::kCreateTemplateFields. Only template_id and field_id come back, so other columns
  // take the new definition's defaults.
  s.db.Execute("CREATE TABLE template_fields_1908687 AS SELECT * FROM template_fields;");
  s.db.Execute("DROP TABLE template_fields;");
  s.db.Execute(schema::kCreateTemplateFields);
  s.db.Execute(
      "INSERT INTO template_fields (template_id, field_id)SELECT template_id, field_id FROM "
      "template_fields_1908687;");
  s.db.Execute("DROP TABLE template_fields_1908687;");
  const auto rows =
      ReadIntPairs(s.db,
                   "Select template_fields.template_id, template_fields.field_id From template_fields "
                   "Order By template_fields.template_id, template_fields.field_id;");
  // Rows come ordered by template, and the counter restarts at each new template, so (1,1), (1,2),
  // (2,5) get positions 1, 2 and 1.
  int counter = 0, previousTemplate = 0;
  bool first = true;
  for (const auto& [templateId, fieldId] : rows) {
    if (first || templateId != previousTemplate) counter = 0;
    first = false;
    previousTemplate = templateId;
    const int position = counter + 1;
    s.db.Execute(
        "UPDATE template_fields SET exphtmlsorte = ?, exptxtsorte = ?, expxmlsorte = ? WHERE  template_id = "
        "? "
        "and   field_id = ?",
        {position, position, position, templateId, fieldId});
    ++counter;
  }
  s.db.Execute("UPDATE template SET custom_1 = 1, custom_2 = 1, custom_3 = 1;");
  s.db.Execute("DROP TRIGGER delete_folder");
  s.db.Execute(schema::kTriggerDeleteFolder);
}

void Step16(const Step& s) {
  s.db.Execute("INSERT INTO template (template_id, name, icon, is_enable) VALUES ( 8, ?, 149,1 )",
               {s.Name(LoadString(kStrCellPhoneTemplateName))});
  const std::pair<int, const char*> fields[] = {
      {103, "Mobile Operator"}, {104, "PIN1"}, {105, "PUK1"}, {106, "PIN2"}, {107, "PUK2"},
      {108, "Model"},           {109, "IMEI"}};
  for (const auto& [fieldId, name] : fields) s.RenameReservedField(fieldId, name);
  s.AddTemplateFields(8, {1, 2, 3, 4, 5, 6, 7, 8, 11, 101, 37, 103, 104, 105, 106, 107, 108, 109});
}

void Step17(const Step& s) {
  s.db.Execute("INSERT INTO template (template_id, name, icon, is_enable) VALUES ( 9, ?, 119,1 )",
               {s.Name(LoadString(kStrFtpServerTemplateName))});
  s.db.Execute(
      "UPDATE field SET name = ? , type = 'string', is_encrypted = 1, is_popupmenu = 0 WHERE  field_id = "
      "110;",
      {s.Name("Remote Dir")});
  s.AddTemplateFields(9, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 101, 110});
}

using StepFn = void (*)(const Step&);
// Index n-2 runs step n: kSteps[0] is Step2 and kSteps[15] is Step17.
constexpr StepFn kSteps[] = {Step2,  Step3,  Step4,  Step5,  Step6,  Step7,  Step8,  Step9,
                             Step10, Step11, Step12, Step13, Step14, Step15, Step16, Step17};

}  // namespace

int RunUpgradeStep(int step, const std::string& dbPath, const std::string& userKey, StepMode mode) {
  // Out-of-range steps return 0 without opening the file, as a failure does.
  if (step < 2 || step > schema::kCurrentVersion) return 0;
  try {
    const ValueKeys keys(userKey);
    // Opened without reuse, so each statement is prepared anew and the connection closes when the
    // call returns.
    Database db(dbPath);
    const Step context{db, keys, userKey};
    // In Autocommit mode each statement commits alone. A failure partway leaves earlier changes
    // applied and dbversion unchanged.
    if (mode == StepMode::Autocommit) {
      kSteps[step - 2](context);
      WriteParam(db, "dbversion", std::to_string(step), userKey);
      return 1;
    }
    // BEGIN IMMEDIATE takes the write lock at once. If a DbException skips Commit, the Transaction
    // destructor rolls back during unwinding, before the catch runs.
    Transaction transaction(db);
    kSteps[step - 2](context);
    WriteParam(db, "dbversion", std::to_string(step), userKey);
    transaction.Commit();
    return 1;
  } catch (const DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in proc. UpdateToVersion" + std::to_string(step) + ".");
    return 0;
  }
}

}  // namespace db

int UpdateDatabase(const std::string& dbPath, const std::string& userKey) {
  // A stored version below 1, or one already current, means nothing to run, and returns 1.
  const int version = ParseLeadingInt(GetDBParamString("dbversion", dbPath, userKey));
  if (version < 1 || version >= schema::kCurrentVersion) return 1;
  // A database at version 14 runs steps 15, 16 and on up to kCurrentVersion, each in its own
  // transaction. A failing step stops the loop, and earlier steps stay committed.
  for (int step = version + 1; step <= schema::kCurrentVersion; ++step) {
    if (!db::RunUpgradeStep(step, dbPath, userKey, db::StepMode::Transaction)) return 0;
  }
  return 1;
}

// Defines the UpdateToVersionN entry points, each running step n alone in a transaction without
// checking the stored version.
#define KW_UPGRADE_STEP(n)                                                        \
  int UpdateToVersion##n(const std::string& dbPath, const std::string& userKey) { \
    return db::RunUpgradeStep(n, dbPath, userKey, db::StepMode::Transaction);     \
  }
KW_UPGRADE_STEP(2)
KW_UPGRADE_STEP(3)
KW_UPGRADE_STEP(4)
KW_UPGRADE_STEP(5)
KW_UPGRADE_STEP(6)
KW_UPGRADE_STEP(7)
KW_UPGRADE_STEP(8)
KW_UPGRADE_STEP(9)
KW_UPGRADE_STEP(10)
KW_UPGRADE_STEP(11)
KW_UPGRADE_STEP(12)
KW_UPGRADE_STEP(13)
KW_UPGRADE_STEP(14)
KW_UPGRADE_STEP(15)
KW_UPGRADE_STEP(16)
KW_UPGRADE_STEP(17)
#undef KW_UPGRADE_STEP

}  // namespace keyward
