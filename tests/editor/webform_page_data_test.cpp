// What the web form object page reads and writes, without its widgets.
#include <gtest/gtest.h>

#include "core/crypto/encryption.h"
#include "core/db/objects.h"
#include "core/editor/webform_page_data.h"
#include "core/frame/session.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"

using keyward::CEncryption;
using keyward::DataKeyEncryption;

namespace {

using keyward::WebFormPageValues;

class WebFormPageData : public testing::Test {
 protected:
  void SetUp() override {
    keyward::CurrentSession().rights.fill(1);
    // The object starts with a subject and an address. Fields 5 and 6 are emptied, so the writes a
    // save makes to them can be seen.
    object = keyward::CreateNewObject(7, 1);
    ASSERT_GT(object, 0);
    keyward::SetObjectFieldValue("Bank", object, 1);
    keyward::SetObjectFieldValue("https://bank.example/login", object, 100);
    keyward::SetObjectFieldValue("", object, 5);
    keyward::SetObjectFieldValue("", object, 6);
  }
  WebFormPageValues Load() {
    WebFormPageValues values;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions that
    // return void.
    EXPECT_TRUE(keyward::LoadWebFormPage(object, values));
    return values;
  }
  // Reads the stored value straight from the database with the session's key, not through the
  // page's values.
  std::string Field(int fieldId) { return keyward::GetObjectFieldValue(object, fieldId, path, "user key"); }
  // Reads the log entries with the same key.
  std::vector<std::string> Events() { return kwtest::LogEvents(path, "user key"); }

  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{path, "user key", 1};
  kwtest::MessageBoxRecorder boxes;
  int object = -1;
};

TEST_F(WebFormPageData, LoadsTheThreeTextsAndTheirNames) {
  // The comments field, 7, is set only in this test.
  keyward::SetObjectFieldValue("notes", object, 7);
  const WebFormPageValues values = Load();
  EXPECT_EQ(values.subject, "Bank");
  EXPECT_EQ(values.url, "https://bank.example/login");
  EXPECT_EQ(values.comments, "notes");
  EXPECT_EQ(values.fieldNames.at(1), "Subject");
  EXPECT_EQ(values.fieldNames.at(100), "WebForm URL");
  // Field 7 has a name entry, whatever its text.
  EXPECT_EQ(values.fieldNames.count(7), 1u);
}

TEST_F(WebFormPageData, SavesChangedTextsWithOneEventEachAndTheStamp) {
  const WebFormPageValues loaded = Load();
  WebFormPageValues edited = loaded;
  edited.subject = "Bank 2";
  edited.url = "https://bank.example/signin";
  // false means an existing object, so a save logs events. The comments text is unchanged, so it
  // writes no event.
  ASSERT_TRUE(keyward::SaveWebFormPage(object, false, loaded, edited));
  EXPECT_EQ(Field(1), "Bank 2");
  EXPECT_EQ(Field(100), "https://bank.example/signin");
  // Both fields 6 and 5 are written by any save that changes something.
  EXPECT_EQ(Field(6), "1");
  EXPECT_FALSE(Field(5).empty());
  // The events name the object by the subject as it is now.
  EXPECT_EQ(Events(),
            (std::vector<std::string>{
                "Data changed: Bank 2 Bank -> Bank 2 (1)",
                "Data changed: Bank 2 https://bank.example/login -> https://bank.example/signin (100)"}));
}

TEST_F(WebFormPageData, ANewObjectGetsNoEventsAndNothingChangedWritesNothing) {
  const WebFormPageValues loaded = Load();
  WebFormPageValues edited = loaded;
  edited.comments = "first notes";
  // true means a new object: the text is saved, but no event is logged.
  ASSERT_TRUE(keyward::SaveWebFormPage(object, true, loaded, edited));
  EXPECT_EQ(Field(7), "first notes");
  EXPECT_TRUE(Events().empty());

  const std::string before = kwtest::Dump(path);
  // Saving values equal to those loaded returns false, and a dump of the database stays identical.
  EXPECT_FALSE(keyward::SaveWebFormPage(object, false, edited, edited));
  EXPECT_EQ(kwtest::Dump(path), before);
}

// The save is one transaction: whichever write is refused half-way, the
// texts, their events and the stamp are all left as they were.
TEST_F(WebFormPageData, ARefusedWriteHalfWayLeavesNothingWritten) {
  // Each case installs a trigger named frozen that aborts the transaction at a different write.
  // "The second event" lets the first log insert pass and refuses the next one.
  const struct {
    const char* name;
    const char* trigger;
  } cases[] = {
      {"the address, after the subject",
       "CREATE TRIGGER frozen BEFORE UPDATE ON object_data WHEN new.field_id = 100 "
       "BEGIN SELECT RAISE(ABORT, 'frozen'); END"},
      {"the second event",
       "CREATE TRIGGER frozen BEFORE INSERT ON logfile WHEN (SELECT count(*) FROM logfile) >= 1 "
       "BEGIN SELECT RAISE(ABORT, 'frozen'); END"},
      {"the stamp",
       "CREATE TRIGGER frozen BEFORE UPDATE ON object_data WHEN new.field_id = 5 "
       "BEGIN SELECT RAISE(ABORT, 'frozen'); END"},
  };
  for (const auto& c : cases) {
    // SCOPED_TRACE labels any failure with the case's name.
    SCOPED_TRACE(c.name);
    keyward::db::Database(path).Execute(c.trigger);
    // Cleared for each case, so the count below sees only this case's report.
    boxes.shown.clear();
    const WebFormPageValues loaded = Load();
    WebFormPageValues edited = loaded;
    edited.subject = "Bank 2";
    edited.url = "https://bank.example/signin";
    const std::string before = kwtest::Dump(path);
    EXPECT_FALSE(keyward::SaveWebFormPage(object, false, loaded, edited));
    ASSERT_EQ(boxes.shown.size(), 1u);
    // The report gives the SQLite constraint error, the trigger's message and the function doing
    // the save.
    EXPECT_EQ(boxes.shown[0].text,
              "ERROR \xB9 SQLITE_CONSTRAINT[19]: frozen in function CTemplateWebFormPgGeneral::SaveObject");
    // An identical dump shows that the writes made before the refusal were rolled back.
    EXPECT_EQ(kwtest::Dump(path), before);
    // The trigger is dropped because the next case creates one with the same name.
    keyward::db::Database(path).Execute("DROP TRIGGER frozen");
  }
}

}  // namespace
