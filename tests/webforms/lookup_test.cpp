// Finding a page's web forms, their addresses and the users' default actions.
#include <gtest/gtest.h>

#include "core/webforms/lookup.h"
#include "tests/webforms/webforms_support.h"

using keyward::DataKeyEncryption;

namespace {

class Lookup : public kwtest::WebFormsTest {
 protected:
  // Builds the expected names text the way GetCurrentWebForms appends to it: each name is preceded
  // by a tab, a newline and a carriage return. An empty list therefore gives an empty string.
  std::string Names(const std::vector<std::string>& names) {
    std::string text;
    for (const auto& name : names) text += "\t\n\r" + name;
    return text;
  }
  // Builds the expected ids text, with each id preceded by a comma; for example, {4, 9} gives
  // ",4,9".
  std::string Ids(const std::vector<int>& ids) {
    std::string text;
    for (int id : ids) text += "," + std::to_string(id);
    return text;
  }
};

TEST_F(Lookup, APageFindsTheWebFormsOfItsOwnSite) {
  const int bank = NewWebForm("Bank", "https://bank.com/login");
  const int online = NewWebForm("Bank online", "https://online.bank.com/signin");
  const int mybank = NewWebForm("My bank", "https://mybank.com/login");
  const int tracker = NewWebForm("Tracker", "https://evil.example/go?next=bank.com");
  const int uk = NewWebForm("UK bank", "https://bank.co.uk/");
  const int otherUk = NewWebForm("Other UK", "https://other.co.uk/");
  const int xab = NewWebForm("x.a.b", "http://x.a.b/form");
  const int msab = NewWebForm("m.s.a.b", "http://m.s.a.b/form");

  struct Case {
    const char* page;
    std::vector<std::string> names;
    std::vector<int> ids;
  };
  const Case cases[] = {
      {"https://www.bank.com/", {"Bank", "Bank online"}, {bank, online}},
      {"https://bank.com/", {"Bank", "Bank online"}, {bank, online}},
      {"https://www.bank.co.uk/x", {}, {}},
      {"https://bank.co.uk/x", {"UK bank"}, {uk}},
      {"http://w.a.b/", {"x.a.b", "m.s.a.b"}, {xab, msab}},
      {"http://m.s.a.b/", {"m.s.a.b"}, {msab}},
      {"about:blank", {}, {}},
      {"",
       {"Bank", "Bank online", "My bank", "Tracker", "UK bank", "Other UK", "x.a.b", "m.s.a.b"},
       {bank, online, mybank, tracker, uk, otherUk, xab, msab}},
  };
  for (const auto& c : cases) {
    std::string names, ids;
    keyward::GetCurrentWebForms(names, ids, c.page, path);
    EXPECT_EQ(names, Names(c.names)) << c.page;
    EXPECT_EQ(ids, Ids(c.ids)) << c.page;
  }
  // The lists are appended to what the caller put in them.
  std::string names = "kept", ids = ",1%s";
  keyward::GetCurrentWebForms(names, ids, "https://bank.com/", path);
  EXPECT_EQ(names, "kept" + Names({"Bank", "Bank online"}));
  EXPECT_EQ(ids, ",1%s" + Ids({bank, online}));
  // Objects of other templates are never listed.
  keyward::db::Database(path).Execute("UPDATE object_data SET value = ? WHERE object_id = ? AND field_id = 2",
                                      {DataKeyEncryption().Encrypt("2"), bank});
  // The assignments inside the call clear both lists first, so the check sees only this lookup's
  // result.
  keyward::GetCurrentWebForms(names = "", ids = "", "https://bank.com/", path);
  EXPECT_EQ(ids, Ids({online}));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Lookup, AddressOfAWebForm) {
  const int object = NewWebForm("Mail", "https://mail.example.org/?a='b'");
  std::string address = "old";
  // The stored URL replaces what was in address, quotes and all.
  keyward::GetWebFormURL(object, address, path);
  EXPECT_EQ(address, "https://mail.example.org/?a='b'");
  // For an id with no object, the address is set to empty rather than left as it was.
  keyward::GetWebFormURL(object + 100, address, path);
  EXPECT_EQ(address, "");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Lookup, DefaultActionsPerUser) {
  keyward::db::Database(path).Execute("INSERT INTO user (name, check_string) VALUES ('second', 'x')");
  const int object = NewWebForm();
  // Saving made a row for each user, with the default action.
  EXPECT_EQ(Count("SELECT count(*) FROM webform_param WHERE object_id = ? AND action = 3", {object}), 2);
  int action = 0;
  keyward::GetWebFormAction(action, object, 1, path);
  EXPECT_EQ(action, 3);
  // Setting user 1's action leaves user 2's row at 3.
  keyward::SetWebFormAction(5, object, 1, path);
  keyward::GetWebFormAction(action, object, 1, path);
  EXPECT_EQ(action, 5);
  keyward::GetWebFormAction(action, object, 2, path);
  EXPECT_EQ(action, 3);
  // A user without a row reads 3, and storing for him stores nothing.
  keyward::SetWebFormAction(1, object, 77, path);
  keyward::GetWebFormAction(action, object, 77, path);
  EXPECT_EQ(action, 3);
  EXPECT_EQ(Count("SELECT count(*) FROM webform_param WHERE user_id = 77"), 0);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Lookup, DatabaseErrorsAreReportedAndLeaveTheResults) {
  // This file does not exist in the temporary directory, so every call below fails when it opens
  // the database.
  const std::string missing = dir.File("missing.zorvik");
  std::string names = "n", ids = "i", address = "a";
  int action = 6;
  keyward::GetCurrentWebForms(names, ids, "", missing);
  keyward::GetWebFormURL(1, address, missing);
  keyward::GetWebFormAction(action, 1, 1, missing);
  keyward::SetWebFormAction(1, 1, 1, missing);
  // On a database error, each output parameter keeps the value it had on entry.
  EXPECT_EQ(names, "n");
  EXPECT_EQ(ids, "i");
  EXPECT_EQ(address, "a");
  EXPECT_EQ(action, 6);
  // Each failing call shows one box, in call order. The suffix names the routine that failed, and
  // the two lookups start their text differently from the two action calls. Between the start and
  // the suffix, each text carries the SQLite error name with code 14.
  const std::string suffixes[] = {" in proc. GetCurrentWebForms", " in proc. GetObjectURL",
                                  " in function GetWebFormAction", " in function SetWebFormAction"};
  const std::string starts[] = {"Database error \xB9 ", "Database error \xB9 ", "ERROR \xB9 ", "ERROR \xB9 "};
  ASSERT_EQ(boxes.shown.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(boxes.shown[i].text.rfind(starts[i] + "SQLITE_CANTOPEN[14]: ", 0), 0u) << boxes.shown[i].text;
    EXPECT_TRUE(boxes.shown[i].text.ends_with(suffixes[i])) << boxes.shown[i].text;
    EXPECT_EQ(boxes.shown[i].caption, "Zorvik Password Manager");
  }
}

}  // namespace
