// What the contact pages and the full-name dialog read and write, without
// their widgets.
#include <gtest/gtest.h>

#include "core/crypto/encryption.h"
#include "core/db/dates.h"
#include "core/db/field_ids.h"
#include "core/db/objects.h"
#include "core/db/template_ids.h"
#include "core/editor/contact_page_data.h"
#include "core/frame/session.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"

namespace {

using keyward::CEncryption;
using keyward::ContactPage;
using keyward::ContactPageValues;
using keyward::FullName;

// Blanks are collapsed: one word gives the first name, two give first and last, three give first,
// middle and last, and four or more words give three empty parts.
TEST(FullNames, SplitIntoFirstMiddleAndLast) {
  const struct {
    const char* fullName;
    FullName expected;
  } cases[] = {
      {"John Quincy Public", {"John", "Quincy", "Public"}},
      {"John Public", {"John", "", "Public"}},
      {"   John  ", {"John", "", ""}},
      {"John  Quincy   Public", {"John", "Quincy", "Public"}},
      {"Juan Carlos de Borbon", {"", "", ""}},
      {"", {"", "", ""}},
      {"    ", {"", "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fullName);
    const FullName name = keyward::SplitFullName(c.fullName);
    EXPECT_EQ(name.first, c.expected.first);
    EXPECT_EQ(name.middle, c.expected.middle);
    EXPECT_EQ(name.last, c.expected.last);
  }
}

// The first name is written as it is; a present middle or last name gets one blank before it, so a
// missing first name leaves a leading blank, as in " Public".
TEST(FullNames, JoinPutsOneBlankBeforeEachNameThatIsThere) {
  const struct {
    FullName name;
    const char* expected;
  } cases[] = {
      {{"John", "Quincy", "Public"}, "John Quincy Public"},
      {{"John", "", "Public"}, "John Public"},
      {{"", "", "Public"}, " Public"},
      {{"John", "", ""}, "John"},
      {{"", "Quincy", ""}, " Quincy"},
      {{"", "", ""}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(keyward::JoinFullName(c.name), c.expected);
  }
}

class ContactPageData : public testing::Test {
 protected:
  void SetUp() override {
    keyward::CurrentSession().rights.fill(1);
    object = keyward::CreateNewObject(keyward::kTemplateContact, 1);
    ASSERT_GT(object, 0);
    // The seeded values and empty stamps are written before the triggers exist, so Writes() starts
    // empty in every test.
    keyward::SetObjectFieldValue("Ann Smith", object, keyward::kFieldSubject);
    keyward::SetObjectFieldValue("Ann", object, keyward::kFieldFirstName);
    keyward::SetObjectFieldValue("Smith", object, keyward::kFieldLastName);
    keyward::SetObjectFieldValue("555-0100", object, 37);
    keyward::SetObjectFieldValue("", object, keyward::kFieldModified);
    keyward::SetObjectFieldValue("", object, keyward::kFieldModifiedBy);
    // Every value written and every event recorded, in order.
    keyward::db::Database db(path);
    // The writes table logs the field id of every object_data update and "event" for every logfile
    // insert, numbered by seq, so tests can assert the exact order of a save.
    db.ExecuteScript(
        "CREATE TABLE writes (seq INTEGER PRIMARY KEY, what);"
        "CREATE TRIGGER value_written AFTER UPDATE ON object_data BEGIN "
        "INSERT INTO writes (what) VALUES (new.field_id); END;"
        "CREATE TRIGGER event_written AFTER INSERT ON logfile BEGIN "
        "INSERT INTO writes (what) VALUES ('event'); END;");
  }
  ContactPageValues Load(ContactPage page) {
    ContactPageValues values;
    EXPECT_TRUE(keyward::LoadContactPage(page, object, values));
    return values;
  }
  // Reads the stored value back through the session's database and key, independent of the page
  // code.
  std::string Field(int fieldId) { return keyward::GetObjectFieldValue(object, fieldId, path, "user key"); }
  std::string Writes() {
    // coalesce turns no writes into an empty string; the inner ORDER BY seq keeps group_concat in
    // write order.
    return kwtest::QueryText(
        path, "SELECT coalesce(group_concat(what, ','), '') FROM (SELECT what FROM writes ORDER BY seq)");
  }
  std::vector<std::string> Events() { return kwtest::LogEvents(path, "user key"); }

  kwtest::TempDir dir;
  // Members start in declaration order: the directory, then the copied database, then the session
  // opened on it, so this order must stay.
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{path, "user key", 1};
  kwtest::MessageBoxRecorder boxes;
  int object = -1;
};

TEST_F(ContactPageData, LoadsEachPagesFieldsWithTheirNamesAndJoinsTheFullName) {
  const ContactPageValues general = Load(ContactPage::General);
  EXPECT_EQ(general.texts.at(keyward::kFieldSubject), "Ann Smith");
  EXPECT_EQ(general.fieldNames.at(keyward::kFieldNickname), "Nickname");
  EXPECT_EQ(general.fieldNames.at(keyward::kFieldBirthday), "Birthday");
  // The full name is joined from the stored parts: "Ann", no middle name, " Smith".
  EXPECT_EQ(general.fullName, "Ann Smith");
  // The parts of the name are only collected.
  EXPECT_EQ(general.fieldNames.count(keyward::kFieldFirstName), 0u);
  EXPECT_EQ(general.texts.count(keyward::kFieldFirstName), 0u);
  EXPECT_FALSE(general.dates.at(keyward::kFieldBirthday).has_value());

  const ContactPageValues communication = Load(ContactPage::Communication);
  EXPECT_EQ(communication.texts.at(37), "555-0100");
  EXPECT_EQ(communication.fieldNames.at(37), "Phone");
  EXPECT_EQ(communication.texts.count(keyward::kFieldSubject), 0u);

  const ContactPageValues details = Load(ContactPage::Details);
  EXPECT_EQ(details.fieldNames.at(89), "User ID (default)");
  EXPECT_EQ(details.texts.size(), 4u);
}

TEST_F(ContactPageData, ANicknameChangeWritesTheFieldOneEventThenTheStamp) {
  const ContactPageValues loaded = Load(ContactPage::General);
  ContactPageValues edited = loaded;
  edited.texts[keyward::kFieldNickname] = "Annie";
  ASSERT_TRUE(keyward::SaveContactPage(ContactPage::General, object, false, loaded, edited));
  // The nickname (17) is written, then its event, then the stamps 6 and 5; field 6 takes 1, the
  // session's user id.
  EXPECT_EQ(Writes(), "17,event,6,5");
  EXPECT_EQ(Field(keyward::kFieldNickname), "Annie");
  EXPECT_EQ(Field(keyward::kFieldModifiedBy), "1");
  EXPECT_FALSE(Field(keyward::kFieldModified).empty());
  // The old nickname is empty, hence two blanks between the subject and the arrow; the field id
  // ends the event text.
  EXPECT_EQ(Events(), std::vector<std::string>{"Data changed: Ann Smith  -> Annie (17)"});
}

TEST_F(ContactPageData, ANewContactGetsNoEvents) {
  const ContactPageValues loaded = Load(ContactPage::General);
  ContactPageValues edited = loaded;
  edited.texts[keyward::kFieldNickname] = "Annie";
  edited.texts[keyward::kFieldSubject] = "Ann";
  ASSERT_TRUE(keyward::SaveContactPage(ContactPage::General, object, true, loaded, edited));
  // With the new-object flag set, subject (1) and nickname (17) are written with no events, then
  // the stamps.
  EXPECT_EQ(Writes(), "1,17,6,5");
  EXPECT_TRUE(Events().empty());
  // The subject goes under the data key, as its field says.
  EXPECT_EQ(Field(keyward::kFieldSubject), "Ann");
}

TEST_F(ContactPageData, NothingChangedWritesNothing) {
  for (const ContactPage page : {ContactPage::General, ContactPage::Communication, ContactPage::Details}) {
    const ContactPageValues loaded = Load(page);
    EXPECT_FALSE(keyward::SaveContactPage(page, object, false, loaded, loaded));
  }
  EXPECT_EQ(Writes(), "");
}

TEST_F(ContactPageData, DatesAreWrittenAsStoredDatesOrEmptyWithoutEvents) {
  const std::time_t birthday = 481939200;  // 1985-04-12 00:00 UTC
  keyward::SetObjectFieldValue(keyward::FormatStoredDate(birthday), object, keyward::kFieldBirthday);
  keyward::db::Database(path).Execute("DELETE FROM writes");
  const ContactPageValues loaded = Load(ContactPage::General);
  ASSERT_EQ(loaded.dates.at(keyward::kFieldBirthday), birthday);

  ContactPageValues edited = loaded;
  edited.dates[keyward::kFieldBirthday].reset();
  // The anniversary is set 86400 seconds, one day, after the birthday.
  edited.dates[keyward::kFieldAnniversary] = birthday + 86400;
  ASSERT_TRUE(keyward::SaveContactPage(ContactPage::General, object, false, loaded, edited));
  EXPECT_EQ(Writes(), "34,33,6,5");
  // A cleared date is stored as an empty value.
  EXPECT_EQ(Field(keyward::kFieldBirthday), "");
  EXPECT_EQ(Field(keyward::kFieldAnniversary), keyward::FormatStoredDate(birthday + 86400));
  EXPECT_TRUE(Events().empty());
}

TEST_F(ContactPageData, AChangedFullNameWritesAllThreePartsWithoutEvents) {
  const ContactPageValues loaded = Load(ContactPage::General);
  ContactPageValues edited = loaded;
  edited.fullName = "Ann Marie Jones";
  ASSERT_TRUE(keyward::SaveContactPage(ContactPage::General, object, false, loaded, edited));
  // Changing fullName splits it into first (15), middle (16) and last (14), written in that order
  // before the stamps.
  EXPECT_EQ(Writes(), "15,16,14,6,5");
  EXPECT_EQ(Field(keyward::kFieldFirstName), "Ann");
  EXPECT_EQ(Field(keyward::kFieldMiddleName), "Marie");
  EXPECT_EQ(Field(keyward::kFieldLastName), "Jones");
  EXPECT_TRUE(Events().empty());
}

TEST_F(ContactPageData, TheOtherPagesNameTheObjectByItsStoredSubject) {
  const ContactPageValues loaded = Load(ContactPage::Communication);
  ContactPageValues edited = loaded;
  edited.texts[37] = "555-0199";
  edited.texts[21] = "ann@example.org";
  ASSERT_TRUE(keyward::SaveContactPage(ContactPage::Communication, object, false, loaded, edited));
  // Each changed field is followed at once by its own event, before the next field is written.
  EXPECT_EQ(Writes(), "37,event,21,event,6,5");
  EXPECT_EQ(Events(), (std::vector<std::string>{"Data changed: Ann Smith 555-0100 -> 555-0199 (37)",
                                                "Data changed: Ann Smith  -> ann@example.org (21)"}));
}

// The save is one transaction: a value is never left written without its
// event and the modified stamp.
TEST_F(ContactPageData, ARefusedWriteHalfWayLeavesNothingWritten) {
  // One case aborts the event insert, the other aborts the update of stamp field 5, after the
  // nickname is already written.
  const struct {
    const char* name;
    const char* trigger;
  } cases[] = {
      {"the event",
       "CREATE TRIGGER frozen BEFORE INSERT ON logfile BEGIN SELECT RAISE(ABORT, 'frozen'); END"},
      {"the stamp",
       "CREATE TRIGGER frozen BEFORE UPDATE ON object_data WHEN new.field_id = 5 "
       "BEGIN SELECT RAISE(ABORT, 'frozen'); END"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keyward::db::Database(path).Execute(c.trigger);
    boxes.shown.clear();
    const ContactPageValues loaded = Load(ContactPage::General);
    ContactPageValues edited = loaded;
    edited.texts[keyward::kFieldNickname] = "Annie";
    // The dump is compared whole, so the nickname written before the abort must be rolled back
    // too.
    const std::string before = kwtest::Dump(path);
    EXPECT_FALSE(keyward::SaveContactPage(ContactPage::General, object, false, loaded, edited));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "ERROR \xB9 SQLITE_CONSTRAINT[19]: frozen in function CTemplateContactPg1::SaveObject");
    EXPECT_EQ(kwtest::Dump(path), before);
    // Dropping the trigger lets the next case start from a database that accepts writes.
    keyward::db::Database(path).Execute("DROP TRIGGER frozen");
  }
}

TEST_F(ContactPageData, ADatabaseErrorNamesThePagesOperation) {
  // Without object_data every load and every save fails with the same SQLite error.
  keyward::db::Database(path).Execute("DROP TABLE object_data");
  const struct {
    ContactPage page;
    const char* load;
    const char* save;
  } cases[] = {
      {ContactPage::General, "CTemplateContactPg1::SetControlsTextAndLoadObject",
       " in function CTemplateContactPg1::SaveObject"},
      {ContactPage::Communication, "CTemplateContactPg2::SetControlsTextAndLoadObject",
       " in function CTemplateContactPg2::SaveObject"},
      {ContactPage::Details, "CTemplateContactPg3::SetControlsTextAndLoadObject",
       " in function CTemplateContactPg3::SaveObject"},
  };
  const std::string error = "ERROR \xB9 SQLITE_ERROR[1]: no such table: object_data";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.load);
    boxes.shown.clear();
    ContactPageValues values;
    EXPECT_FALSE(keyward::LoadContactPage(c.page, object, values));
    ContactPageValues edited;
    // Only the page's last field gets a value, which is enough for the save to see a change and
    // try to write.
    edited.texts[keyward::ContactPageFields(c.page).back().fieldId] = "x";
    EXPECT_FALSE(keyward::SaveContactPage(c.page, object, false, values, edited));
    // One box comes from the load and one from the save; only the save's text adds " in function"
    // before the name.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, error + c.load);
    EXPECT_EQ(boxes.shown[1].text, error + c.save);
  }
  boxes.shown.clear();
  keyward::FullNameDialogValues values;
  EXPECT_FALSE(keyward::LoadFullNameDialog(object, values));
  EXPECT_FALSE(keyward::SaveFullNameTitle(object, "Dr."));
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, error + "CCheckFullNameDlg::SetControlsTextAndLoadObject");
  EXPECT_EQ(boxes.shown[1].text, error + " in function CCheckFullNameDlg::SaveObject");
}

TEST_F(ContactPageData, TheFullNameDialogReadsTheNamesAndStoresTheTitle) {
  keyward::FullNameDialogValues values;
  ASSERT_TRUE(keyward::LoadFullNameDialog(object, values));
  EXPECT_EQ(values.title, "");
  // The dialog reads the names of fields 13 to 16; title is field 13.
  EXPECT_EQ(values.fieldNames,
            (std::map<int, std::string>{
                {13, "Title"}, {14, "Last Name"}, {15, "First Name"}, {16, "Middle Name"}}));

  ASSERT_TRUE(keyward::SaveFullNameTitle(object, "Dr."));
  // Storing the title writes field 13 alone, with no stamps and no event.
  EXPECT_EQ(Writes(), "13");
  EXPECT_EQ(Field(keyward::kFieldTitle), "Dr.");
  EXPECT_TRUE(Events().empty());
  // values is reset so the reload shows the title came from the database.
  values = {};
  ASSERT_TRUE(keyward::LoadFullNameDialog(object, values));
  EXPECT_EQ(values.title, "Dr.");
}

}  // namespace
