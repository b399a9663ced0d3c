// What the details page reads and writes, without its widgets.
#include <gtest/gtest.h>

#include "core/crypto/encryption.h"
#include "core/db/dates.h"
#include "core/db/objects.h"
#include "core/editor/details_data.h"
#include "core/frame/session.h"
#include "platform/msgbox.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"

using keyward::CEncryption;

namespace {

using keyward::DetailsSettings;
using keyward::DetailsValues;

// Each test gets its own copy of the database image in a temporary directory, a session for user 1
// under "user key", and a recorder that captures every message box. SetUp grants all rights and
// creates one template-7 object for the test to work on.
class DetailsData : public testing::Test {
 protected:
  // Rights are filled before the object is created, so creation and every later call run with all
  // rights granted. ASSERT_GT stops the test if creation returns no positive id.
  void SetUp() override {
    keyward::CurrentSession().rights.fill(1);
    object = keyward::CreateNewObject(7, 1);
    ASSERT_GT(object, 0);
  }
  // A failed LoadDetails only fails the expectation; the partly filled values are still returned,
  // so the caller goes on and reports its own mismatches.
  DetailsValues Load() {
    DetailsValues values;
    EXPECT_TRUE(keyward::LoadDetails(object, values));
    return values;
  }
  // Reads one field of the object through the session's database path and user key, so tests see
  // stored values as the application would read them.
  std::string Field(int fieldId) { return keyward::GetObjectFieldValue(object, fieldId, path, "user key"); }
  // Makes the modified stamp recognisable, so that a new one shows.
  void OldStamp() {
    // Fields 5 and 6 are emptied, so any value read back from them later was written by a new
    // stamp.
    keyward::SetObjectFieldValue("", object, 5);
    keyward::SetObjectFieldValue("", object, 6);
  }

  // Members initialise in declaration order: the directory first, then the image copied into it,
  // then the session opened on that copy. Reordering them would open a path that does not exist
  // yet.
  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{path, "user key", 1};
  kwtest::MessageBoxRecorder boxes;
  int object = -1;
};

TEST_F(DetailsData, ANewObjectLoadsItsHistoryAndNoExpiry) {
  const DetailsValues values = Load();
  EXPECT_EQ(values.fieldNames.count(3), 1u);
  EXPECT_EQ(values.fieldNames.count(4), 1u);
  EXPECT_FALSE(values.created.empty());
  EXPECT_FALSE(values.author.empty());
  EXPECT_FALSE(values.settings.expiry.has_value());
  EXPECT_EQ(values.settings.icon, 187);
  EXPECT_EQ(values.settings.rowColor, 16777215);
  EXPECT_EQ(values.settings.fontColor, 0);
  EXPECT_TRUE(boxes.shown.empty());
}

// OldStamp runs first so that fields 5 and 6 are empty before the save. Three settings are edited
// and the icon is not, so the unchanged icon (still 187) shows that untouched settings are kept.
// Field 6 becomes the user id "1" and field 5 a date.
TEST_F(DetailsData, SavesWhatDiffersAndStampsTheObjectOnce) {
  OldStamp();
  const DetailsValues loaded = Load();
  DetailsSettings edited = loaded.settings;
  // 30 * 86400 = 2,592,000 seconds, thirty days from now.
  const std::time_t expiry = std::time(nullptr) + 30 * 86400;
  edited.expiry = expiry;
  edited.rowColor = 0x00FF00;
  edited.superPaste = "{user}{tab}{password}";
  ASSERT_TRUE(keyward::SaveDetails(object, loaded.settings, edited));

  EXPECT_EQ(Field(8), keyward::FormatStoredDate(expiry));
  EXPECT_EQ(Field(101), "{user}{tab}{password}");
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT color FROM object WHERE object_id = ?", {object}), 0x00FF00);
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT icon FROM object WHERE object_id = ?", {object}), 187);
  EXPECT_EQ(Field(6), "1");
  std::time_t stamped = 0;
  ASSERT_TRUE(keyward::ParseStoredDate(Field(5), stamped));
  // 60 seconds of slack lets a slow run still count the stamp as current.
  EXPECT_LE(std::abs(std::time(nullptr) - stamped), 60);

  // Loaded again, the page sees what it saved.
  const DetailsValues again = Load();
  EXPECT_EQ(again.settings.expiry, expiry);
  EXPECT_EQ(again.settings.superPaste, "{user}{tab}{password}");
  // The same user created and edited the object, so the modifier read back equals the author.
  EXPECT_EQ(again.modifiedBy, loaded.author);

  // Cleared: field 8 empty.
  DetailsSettings cleared = again.settings;
  cleared.expiry.reset();
  // With again.settings as the old side, only the expiry differs, so only field 8 is rewritten, to
  // an empty value.
  ASSERT_TRUE(keyward::SaveDetails(object, again.settings, cleared));
  EXPECT_EQ(Field(8), "");
}

TEST_F(DetailsData, NothingDifferentWritesNothing) {
  OldStamp();
  const DetailsValues loaded = Load();
  const std::string before = kwtest::Dump(path);
  // Identical old and new settings make SaveDetails return false, and the dump proves that not
  // even the stamp was written.
  EXPECT_FALSE(keyward::SaveDetails(object, loaded.settings, loaded.settings));
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(DetailsData, ARefusedUpdateHalfWayLeavesNothingWritten) {
  // The trigger aborts every UPDATE on the object table. Field 8 is written first and then the
  // icon change hits the trigger, so an unchanged dump shows the field 8 write was rolled back
  // with the rest. Exactly one error box is shown.
  keyward::db::Database(path).Execute(
      "CREATE TRIGGER frozen BEFORE UPDATE ON object BEGIN SELECT RAISE(ABORT, 'frozen'); END");
  const DetailsValues loaded = Load();
  DetailsSettings edited = loaded.settings;
  edited.expiry = std::time(nullptr) + 86400;  // field 8: written first
  edited.icon = -1;                            // object.icon: refused
  const std::string before = kwtest::Dump(path);
  EXPECT_FALSE(keyward::SaveDetails(object, loaded.settings, edited));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "ERROR \xB9 SQLITE_CONSTRAINT[19]: frozen in function CTemplatePgDetails::SaveObject");
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(DetailsData, BookmarkActionsListedByTheFieldsTheObjectHas) {
  // Each case pairs a template id with the actions its bookmark list should offer; -1 means no
  // object at all, which lists all seven. No case has a bookmark yet, so current is -1 throughout.
  const struct {
    const char* name;
    int templateId;  // -1: no object
    std::vector<int> actions;
  } cases[] = {
      {"no object", -1, {1, 2, 3, 4, 5, 6, 7}},
      {"web form", 7, {1, 2, 7}},
      {"contact", 5, {1, 2, 7}},
      {"login", 2, {1, 2, 3, 4, 5, 6, 7}},
      {"e-mail account", 6, {1, 2, 3, 4, 5, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case creates a fresh object of its template, except the -1 case, which passes -1
    // straight to the listing.
    const int id = c.templateId == -1 ? -1 : keyward::CreateNewObject(c.templateId, 1);
    const keyward::BookmarkActions list = keyward::ListBookmarkActions(id);
    std::vector<int> actions;
    for (const auto& entry : list.entries) actions.push_back(entry.action);
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(list.current, -1);
  }
  // The fixture's template-7 object lists only actions 1, 2 and 7, so its three entries carry
  // these texts in that order.
  const keyward::BookmarkActions list = keyward::ListBookmarkActions(object);
  EXPECT_EQ(list.entries[0].text, "Open:Current object");
  EXPECT_EQ(list.entries[1].text, "Copy:Current object 'Subject' field");
  EXPECT_EQ(list.entries[2].text, "Go to current object");
}

TEST_F(DetailsData, ChoosingAnActionAsksBeforeAddingTheBookmark) {
  // The first call is answered No: it returns false and no bookmark row exists. The second is
  // answered Yes: it stores action 7, which the list then reports as current.
  boxes.Answer(platform::IDNO);
  EXPECT_FALSE(keyward::ChooseBookmarkAction(object, 7));
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Do you want to add this object to your bookmarks?");
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM bookmarks"), 0);

  boxes.Answer(platform::IDYES);
  EXPECT_TRUE(keyward::ChooseBookmarkAction(object, 7));
  EXPECT_EQ(keyward::ListBookmarkActions(object).current, 7);

  // With the bookmark there, no question.
  EXPECT_TRUE(keyward::ChooseBookmarkAction(object, 2));
  // Only the two earlier questions were shown. The third call found the bookmark already present,
  // asked nothing and replaced its action with 2.
  EXPECT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(
      kwtest::QueryInt(path, "SELECT action FROM bookmarks WHERE user_id = 1 AND object_id = ?", {object}),
      2);
}

TEST_F(DetailsData, TheModifiedStampIsTheUserAndNowUnderTheUserKey) {
  keyward::db::Database db(path);
  // StampModified is called directly. Field 6 holds the user id encrypted under the user key. The
  // raw comparison only holds because Encrypt gives the same text for the same input and key.
  keyward::db::StampModified(db, object, 1, "user key");
  CEncryption user;
  user.SetKey("user key");
  EXPECT_EQ(
      kwtest::QueryText(path, "SELECT value FROM object_data WHERE object_id = ? AND field_id = 6", {object}),
      user.Encrypt("1"));
  std::time_t stamped = 0;
  ASSERT_TRUE(keyward::ParseStoredDate(Field(5), stamped));
  EXPECT_LE(std::abs(std::time(nullptr) - stamped), 60);
}

}  // namespace
