// The super-paste template's text form: the delay token and which of an
// object's fields the menus offer.
#include <gtest/gtest.h>

#include "core/db/field_ids.h"
#include "core/db/objects.h"
#include "core/tools/super_paste.h"
#include "tests/support/database.h"

namespace {

using keyward::ReadTypingSpeed;
using keyward::SuperPasteFieldMenu;
using keyward::WithTypingSpeed;

// One row: a template, the speed ReadTypingSpeed must find in it, and what WithTypingSpeed must
// make of it for newSpeed.
struct DelayCase {
  const char* name;
  std::string tmpl;
  unsigned speed;  // read back from tmpl
  unsigned newSpeed;
  std::string result;  // tmpl after setting newSpeed
};

TEST(SuperPasteText, DelayToken) {
  // The rows pin down these rules: only a token at the very head is read; every token spelling the
  // speed that was read is rewritten; a token is put in front only when the text holds no
  // upper-case "{DELAY=" at all. Example: "{DELAY=12a}x" reads 12, holds no "{DELAY=12}", and so
  // stays as it is.
  const DelayCase cases[] = {
      {"empty template", "", 0, 250, "{DELAY=250}"},
      {"no token: goes in front", "<User Name>{TAB}", 0, 250, "{DELAY=250}<User Name>{TAB}"},
      {"token at the head: only the number changes", "{DELAY=250}<User Name>{TAB}", 250, 40,
       "{DELAY=40}<User Name>{TAB}"},
      {"speed 0", "{DELAY=0}x", 0, 7, "{DELAY=7}x"},
      {"token in the middle reads 0 and stays", "abc{DELAY=250}def", 0, 40, "abc{DELAY=250}def"},
      {"a middle token for 0 is found", "abc{DELAY=0}def", 0, 40, "abc{DELAY=40}def"},
      {"digits of the text are no speed", "PIN is 1234 {DELAY=9}", 0, 5, "PIN is 1234 {DELAY=9}"},
      {"every token of the old speed", "{DELAY=10}a{DELAY=10}", 10, 20, "{DELAY=20}a{DELAY=20}"},
      {"at most five digits read", "{DELAY=123456}x", 12345, 7, "{DELAY=123456}x"},
      {"the number ends at a non-digit", "{DELAY=12a}x", 12, 3, "{DELAY=12a}x"},
      {"no digits", "{DELAY=}x", 0, 3, "{DELAY=}x"},
      {"lower case is literal text", "{delay=5}x", 0, 8, "{DELAY=8}{delay=5}x"},
      {"a field called DELAY is no token", "<DELAY>", 0, 5, "{DELAY=5}<DELAY>"},
      {"speed capped at five digits", "{DELAY=1}", 1, 123456, "{DELAY=99999}"},
  };
  for (const DelayCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadTypingSpeed(c.tmpl), c.speed);
    EXPECT_EQ(WithTypingSpeed(c.tmpl, c.newSpeed), c.result);
  }
}

TEST(SuperPasteText, SpeedRoundTrip) {
  // Each template and speed must round-trip: after setting, exactly one token exists, at the head,
  // and it reads back as the speed that was set.
  for (const std::string tmpl : {"", "<Password>{ENTER}", "{DELAY=3}<Password>"}) {
    for (unsigned speed : {0u, 1u, 250u, 99999u}) {
      SCOPED_TRACE(tmpl + " / " + std::to_string(speed));
      const std::string set = WithTypingSpeed(tmpl, speed);
      EXPECT_EQ(ReadTypingSpeed(set), speed);
      // rfind with a start position of 0 can only match at index 0, so this is a prefix test.
      EXPECT_EQ(set.rfind(keyward::FormatDelayToken(speed), 0), 0u);  // at the head
      // Searching from index 1 skips the head token itself.
      EXPECT_EQ(set.find("{DELAY=", 1), std::string::npos);           // and only there
    }
  }
}

// Each test works on its own copy of the database image with a session opened on it.
class SuperPasteFields : public testing::Test {
 protected:
  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{path, "user key"};

  // Opens a fresh connection on each call and returns the field names in the order the menu would
  // offer them.
  std::vector<std::string> Offered(int object, SuperPasteFieldMenu menu) {
    keyward::db::Database db(path);
    return keyward::db::ReadSuperPasteFieldNames(db, object, menu);
  }
  // The stored text itself, as an older program may have left it.
  void StoreRaw(int object, int field, const std::string& stored) {
    // Writes past SetObjectFieldValue, so a value that function might alter is stored exactly as
    // given.
    keyward::db::Database(path).Execute(
        "UPDATE object_data SET value = ? WHERE object_id = ? AND field_id = ?", {stored, object, field});
  }
};

TEST_F(SuperPasteFields, OnlySetValuesOfMenuFieldsThatAreNoDates) {
  const int object = keyward::CreateNewObject(2, 1);  // a login
  keyward::SetObjectFieldValue("Mail", object, 1);
  keyward::SetObjectFieldValue("01/02/2030 00:00:00", object, 8);  // Expires: a date
  keyward::SetObjectFieldValue("joe", object, 9);
  keyward::SetObjectFieldValue("pw", object, 10);
  keyward::SetObjectFieldValue("", object, 11);                                            // URL: empty
  StoreRaw(object, 12, "\n");                                                              // one line feed
  keyward::SetObjectFieldValue("{DELAY=5}<Password>", object, keyward::kFieldSuperPaste);  // not a menu field
  keyward::SetObjectFieldValue("notes", object, 7);
  // Left out: the date, the empty URL, the value of one line feed and the super-paste field
  // itself.
  EXPECT_EQ(Offered(object, SuperPasteFieldMenu::General),
            (std::vector<std::string>{"Subject", "Comments", "User Name", "Password"}));
  // The object has no custom fields yet.
  EXPECT_TRUE(Offered(object, SuperPasteFieldMenu::Custom).empty());

  EXPECT_GT(keyward::InsertCustomField(object, "1234", "PIN", "string", 0, 1), 0);
  EXPECT_GT(keyward::InsertCustomField(object, "q", "login", "string", 1, 0), 0);           // web field
  EXPECT_GT(keyward::InsertCustomField(object, "x", "hidden", "string", 0, 0), 0);          // neither
  EXPECT_GT(keyward::InsertCustomField(object, "01/01/2031", "Renewal", "date", 0, 1), 0);  // a date
  const int blank = keyward::InsertCustomField(object, "y", "Blank", "string", 0, 1);
  StoreRaw(object, blank, "\n");
  // PIN and login are offered, each with one of the two flags set; hidden (neither flag), the date
  // and the line-feed value are left out.
  EXPECT_EQ(Offered(object, SuperPasteFieldMenu::Custom), (std::vector<std::string>{"PIN", "login"}));
  // An unknown object id gives an empty list.
  EXPECT_TRUE(Offered(-1, SuperPasteFieldMenu::General).empty());
}

}  // namespace
