// What the "Fields" page reads and writes for the templates without pages
// of their own, without its widgets.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/crypto/encryption.h"
#include "core/db/field_ids.h"
#include "core/db/objects.h"
#include "core/db/template_ids.h"
#include "core/editor/fields_page_data.h"
#include "core/frame/session.h"
#include "core/logon/rights.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"

namespace {

using keyward::FieldControl;
using keyward::FieldsPageValues;

// Fixture with one login object whose fields hold known values, in a copied database that records
// every value write and every log event in order.
class FieldsPageData : public testing::Test {
 protected:
  void SetUp() override {
    // Grants every right, so saves are not refused; the rights test later clears only the edit
    // right.
    keyward::CurrentSession().rights.fill(1);
    login = keyward::CreateNewObject(keyward::kTemplateLogin, 1);
    ASSERT_GT(login, 0);
    keyward::SetObjectFieldValue("Mail", login, keyward::kFieldSubject);
    keyward::SetObjectFieldValue("ann", login, keyward::kFieldUserName);
    keyward::SetObjectFieldValue("old secret", login, keyward::kFieldPassword);
    keyward::SetObjectFieldValue("https://mail.example", login, keyward::kFieldUrl);
    // The comments hold a CRLF line break, so the save tests can check that an untouched
    // multi-line value is not rewritten.
    keyward::SetObjectFieldValue("line one\r\nline two", login, keyward::kFieldComments);
    // Every value written and every event recorded, in order.
    keyward::db::Database db(path);
    // The triggers are created after the values above are set, so those writes are not recorded.
    // An update logs the bare field id, a new value row logs "row " plus the id, and a log insert
    // logs "event"; for example, a row created and then filled for field 12 reads "row 12,12".
    db.ExecuteScript(
        "CREATE TABLE writes (seq INTEGER PRIMARY KEY, what);"
        "CREATE TRIGGER value_written AFTER UPDATE ON object_data BEGIN "
        "INSERT INTO writes (what) VALUES (new.field_id); END;"
        "CREATE TRIGGER row_made AFTER INSERT ON object_data BEGIN "
        "INSERT INTO writes (what) VALUES ('row ' || new.field_id); END;"
        "CREATE TRIGGER event_written AFTER INSERT ON logfile BEGIN "
        "INSERT INTO writes (what) VALUES ('event'); END;");
  }
  // Loads through the page code and fails the test, without stopping it, if the load reports
  // failure.
  FieldsPageValues Load(int object) {
    FieldsPageValues values;
    EXPECT_TRUE(keyward::LoadFieldsPage(object, values));
    return values;
  }
  static std::vector<int> FieldIds(const FieldsPageValues& values) {
    std::vector<int> ids;
    for (const auto& field : values.fields) ids.push_back(field.fieldId);
    return ids;
  }
  // The loaded texts with some changed: what the page hands to the save.
  static std::map<int, std::string> Edited(const FieldsPageValues& loaded,
                                           const std::map<int, std::string>& changes) {
    // Starts from every loaded text and overlays only the changes, so the save sees the other
    // fields as unchanged.
    std::map<int, std::string> edited = loaded.texts;
    for (const auto& [fieldId, text] : changes) edited[fieldId] = text;
    return edited;
  }
  // Reads back through the same user key the session was opened with.
  std::string Field(int object, int fieldId) {
    return keyward::GetObjectFieldValue(object, fieldId, path, "user key");
  }
  // Joins the recorded entries in trigger order; with nothing recorded it returns an empty string
  // instead of NULL.
  std::string Writes() {
    return kwtest::QueryText(
        path, "SELECT coalesce(group_concat(what, ','), '') FROM (SELECT what FROM writes ORDER BY seq)");
  }
  // Clears the record so Writes shows only what the save under test does.
  void ForgetWrites() { keyward::db::Database(path).Execute("DELETE FROM writes"); }
  std::vector<std::string> Events() { return kwtest::LogEvents(path, "user key"); }

  // Declaration order matters: the temp dir exists before the image is copied into it, and the
  // copy exists before the session opens it.
  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{path, "user key", 1};
  kwtest::MessageBoxRecorder boxes;
  int login = -1;
};

TEST_F(FieldsPageData, ALoginLoadsItsFieldsWithNamesKindsAndValues) {
  const FieldsPageValues values = Load(login);
  EXPECT_EQ(values.templateId, keyward::kTemplateLogin);
  // The subject first and the comments last; history, expiry, super-paste
  // template and the template marker are other pages' business.
  EXPECT_EQ(FieldIds(values), (std::vector<int>{1, 9, 10, 11, 12, 7}));
  const struct {
    const char* name;
    FieldControl control;
    const char* value;
  } expected[] = {{"Subject", FieldControl::Line, "Mail"},
                  {"User Name", FieldControl::Line, "ann"},
                  {"Password", FieldControl::Secret, "old secret"},
                  {"URL", FieldControl::Url, "https://mail.example"},
                  {"Alternative URL", FieldControl::Url, ""},
                  {"Comments", FieldControl::Text, "line one\r\nline two"}};
  // ASSERT rather than EXPECT, so the loop below never indexes past the expected table.
  ASSERT_EQ(values.fields.size(), std::size(expected));
  for (size_t i = 0; i < values.fields.size(); ++i) {
    const auto& field = values.fields[i];
    SCOPED_TRACE(field.fieldId);
    EXPECT_EQ(field.name, expected[i].name);
    EXPECT_EQ(field.control, expected[i].control);
    EXPECT_TRUE(field.hasValueRow);
    // at() throws if a shown field has no text entry, so every listed field must have a key in
    // texts.
    EXPECT_EQ(values.texts.at(field.fieldId), expected[i].value);
  }
  EXPECT_EQ(values.fields[0].isEncrypted, 0);  // the subject is under the data key
  // Loading alone writes nothing to the database.
  EXPECT_EQ(Writes(), "");
}

TEST_F(FieldsPageData, EachBuiltInTemplateShowsItsOwnFieldsInTemplateOrder) {
  const struct {
    int templateId;
    std::vector<int> fields;
    std::vector<int> secrets;
  } cases[] = {
      {keyward::kTemplateNote, {1, 7}, {}},
      {keyward::kTemplateCreditCard, {1, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 7}, {72, 73}},
      {keyward::kTemplateBankAccount, {1, 80, 81, 82, 83, 84, 85, 86, 87, 88, 7}, {}},
      {keyward::kTemplateEmailAccount, {1, 9, 10, 11, 21, 94, 95, 96, 97, 7}, {10}},
      // Without positions in the template: by field id.
      {keyward::kTemplateCellPhone, {1, 11, 37, 103, 104, 105, 106, 107, 108, 109, 7}, {104, 105, 106, 107}},
      {keyward::kTemplateFtpServer, {1, 9, 10, 11, 110, 7}, {10}},
  };
  // Every case creates a fresh object of its template in the same database and checks both the
  // field order and which fields are secret.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templateId);
    const FieldsPageValues values = Load(keyward::CreateNewObject(c.templateId, 1));
    EXPECT_EQ(values.templateId, c.templateId);
    EXPECT_EQ(FieldIds(values), c.fields);
    std::vector<int> secrets;
    for (const auto& field : values.fields) {
      if (field.control == FieldControl::Secret) secrets.push_back(field.fieldId);
    }
    EXPECT_EQ(secrets, c.secrets);
  }
}

TEST_F(FieldsPageData, PositionsInTheTemplateDecideTheOrder) {
  // Field 10 gets position 90 and field 9 gets 91. They swap, and both move after 11 and 12, while
  // the subject and the comments keep their places at the ends.
  keyward::db::Database(path).Execute(
      "UPDATE template_fields SET exphtmlsorte = 100 - field_id WHERE template_id = 2 AND field_id IN (9, "
      "10)");
  EXPECT_EQ(FieldIds(Load(login)), (std::vector<int>{1, 11, 12, 10, 9, 7}));
}

TEST_F(FieldsPageData, AChangedUserNameAndPasswordWriteOneEventEachThenTheStamp) {
  const FieldsPageValues loaded = Load(login);
  // Writes is checked right after the save, so the record is cleared first to hold only the save's
  // writes.
  ForgetWrites();
  ASSERT_TRUE(
      keyward::SaveFieldsPage(login, false, loaded, Edited(loaded, {{9, "ann.smith"}, {10, "new secret"}})));
  // Untouched values, the comments with their line breaks among them, are
  // not rewritten.
  EXPECT_EQ(Writes(), "9,event,10,event,6,5");
  EXPECT_EQ(Field(login, 9), "ann.smith");
  EXPECT_EQ(Field(login, 10), "new secret");
  EXPECT_EQ(Field(login, keyward::kFieldComments), "line one\r\nline two");
  // The modified-by stamp is expected to be "1".
  EXPECT_EQ(Field(login, keyward::kFieldModifiedBy), "1");
  // The password itself stays out of the event log.
  EXPECT_EQ(Events(), (std::vector<std::string>{"Data changed: Mail ann -> ann.smith (9)",
                                                "Data changed: Mail ******** -> ******** (10)"}));
}

TEST_F(FieldsPageData, ARenamedObjectIsNamedByItsNewSubjectInTheRecords) {
  const FieldsPageValues loaded = Load(login);
  ForgetWrites();
  ASSERT_TRUE(keyward::SaveFieldsPage(login, false, loaded, Edited(loaded, {{1, "Post"}, {11, ""}})));
  // Field 11 is cleared to an empty string and is still written and logged as a change.
  EXPECT_EQ(Writes(), "1,event,11,event,6,5");
  // Both events name the object by its new subject "Post", even the one that records the subject
  // change itself.
  EXPECT_EQ(Events(), (std::vector<std::string>{"Data changed: Post Mail -> Post (1)",
                                                "Data changed: Post https://mail.example ->  (11)"}));
  // The subject goes under the data key, as its field says.
  EXPECT_EQ(
      kwtest::QueryText(path, "SELECT value FROM object_data WHERE object_id = ? AND field_id = 1", {login}),
      keyward::DataKeyEncryption().Encrypt("Post"));
}

TEST_F(FieldsPageData, NothingChangedWritesNothing) {
  const FieldsPageValues loaded = Load(login);
  ForgetWrites();
  // Handing back exactly the loaded texts counts as no change, and the save returns false.
  EXPECT_FALSE(keyward::SaveFieldsPage(login, false, loaded, loaded.texts));
  // An empty map also counts as no change, not as every field cleared.
  EXPECT_FALSE(keyward::SaveFieldsPage(login, false, loaded, {}));
  EXPECT_EQ(Writes(), "");
}

TEST_F(FieldsPageData, ANewObjectGetsNoEvents) {
  const FieldsPageValues loaded = Load(login);
  ForgetWrites();
  ASSERT_TRUE(keyward::SaveFieldsPage(login, true, loaded, Edited(loaded, {{9, "bob"}, {10, "pw"}})));
  // A new object still gets its values and stamp written, just with no event between them.
  EXPECT_EQ(Writes(), "9,10,6,5");
  EXPECT_TRUE(Events().empty());
}

TEST_F(FieldsPageData, WithoutTheEditRightNothingIsWritten) {
  const FieldsPageValues loaded = Load(login);
  ForgetWrites();
  keyward::CurrentSession().rights[keyward::kRightEdit] = 0;
  // The whole database is compared, so a refused save may not touch any table, the write record
  // included.
  const std::string before = kwtest::Dump(path);
  EXPECT_FALSE(keyward::SaveFieldsPage(login, false, loaded, Edited(loaded, {{10, "stolen"}})));
  EXPECT_EQ(kwtest::Dump(path), before);
  EXPECT_EQ(Field(login, 10), "old secret");
}

// The save is one transaction: a value is never left written without its
// event and the modified stamp.
TEST_F(FieldsPageData, ARefusedEventLeavesNothingWritten) {
  const FieldsPageValues loaded = Load(login);
  // Created before the dump, so the refusing trigger is part of the expected state.
  keyward::db::Database(path).ExecuteScript(
      "CREATE TRIGGER refuse BEFORE INSERT ON logfile BEGIN SELECT RAISE(ABORT, 'log full'); END;");
  const std::string before = kwtest::Dump(path);
  // The update of field 9 would come before the refused event. Equal dumps show that it was rolled
  // back with the rest.
  EXPECT_FALSE(keyward::SaveFieldsPage(login, false, loaded, Edited(loaded, {{9, "bob"}})));
  EXPECT_EQ(kwtest::Dump(path), before);
  // The failure is reported in exactly one message box.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "ERROR \xB9 SQLITE_CONSTRAINT[19]: log full in function CTemplatePgFields::SaveObject");
}

TEST_F(FieldsPageData, ATemplateFieldTheObjectLacksIsShownEmptyAndGetsItsRowWhenWritten) {
  // Removes only field 12's row, so the template still lists the field while the object holds no
  // value for it.
  keyward::db::Database(path).Execute("DELETE FROM object_data WHERE object_id = ? AND field_id = 12",
                                      {login});
  // A value the template does not hold is no business of the page.
  ASSERT_GT(keyward::InsertCustomField(login, "extra", "Extra", "string", 0, 1), 0);
  const FieldsPageValues loaded = Load(login);
  EXPECT_EQ(FieldIds(loaded), (std::vector<int>{1, 9, 10, 11, 12, 7}));
  // Index 4 is field 12, the alternative URL, per the order checked above.
  EXPECT_FALSE(loaded.fields[4].hasValueRow);
  EXPECT_EQ(loaded.texts.at(12), "");
  ForgetWrites();
  ASSERT_TRUE(keyward::SaveFieldsPage(login, false, loaded, Edited(loaded, {{12, "https://alt.example"}})));
  // The missing row is inserted first and then updated with the value, before its event and the
  // stamp.
  EXPECT_EQ(Writes(), "row 12,12,event,6,5");
  EXPECT_EQ(Field(login, 12), "https://alt.example");
}

TEST_F(FieldsPageData, ATemplateTheDatabaseAddsIsReadLikeTheBuiltInOnes) {
  {
    keyward::db::Database db(path);
    db.Execute("INSERT INTO template (template_id, name, icon, is_enable) VALUES (12, ?, 42, 1)",
               {keyward::DataKeyEncryption().Encrypt("Licence")});
    // The fields are inserted with no positions and not in id order (34 before 33).
    for (int fieldId : {1, 2, 3, 4, 5, 6, 7, 8, 101, 34, 33, 66}) {
      db.Execute("INSERT INTO template_fields (template_id, field_id) VALUES (12, ?)", {fieldId});
    }
  }
  // An unknown template id gives -1.
  EXPECT_EQ(keyward::FindTemplateIcon(12), 42);
  EXPECT_EQ(keyward::FindTemplateIcon(13), -1);
  const FieldsPageValues values = Load(keyward::CreateNewObject(12, 1));
  EXPECT_EQ(values.templateId, 12);
  // Without positions the fields are ordered by id, with the subject first and the comments last.
  // Fields 2 to 6, 8 and 101 are not shown.
  EXPECT_EQ(FieldIds(values), (std::vector<int>{1, 33, 34, 66, 7}));
  EXPECT_EQ(values.fields[1].control, FieldControl::Text);  // "data"
  EXPECT_EQ(values.fields[2].control, FieldControl::Date);
  EXPECT_EQ(values.fields[3].control, FieldControl::Line);  // "int"
}

// ControlForField maps each field id and type to its control.
TEST(FieldControls, FollowTheFieldTypeAndTheSecretFields) {
  const struct {
    int fieldId;
    const char* type;
    FieldControl control;
  } cases[] = {
      {9, "string", FieldControl::Line},      {66, "int", FieldControl::Line},
      {10, "password", FieldControl::Secret}, {500, "password", FieldControl::Secret},
      {73, "string", FieldControl::Secret},   {34, "date", FieldControl::Date},
      {11, "url", FieldControl::Url},         {33, "data", FieldControl::Text},
      {7, "string", FieldControl::Text},      {500, "checkbox", FieldControl::Line},
  };
  // Field 73 is secret even with type "string", and field 7 is multi-line Text with that type. An
  // unlisted type such as "checkbox" falls back to Line.
  for (const auto& c : cases) {
    EXPECT_EQ(keyward::ControlForField(c.fieldId, c.type), c.control) << c.fieldId << " " << c.type;
  }
}

}  // namespace
