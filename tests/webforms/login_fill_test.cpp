// Login objects filled into pages they were never saved from, by the role
// of the page's inputs.
#include <gtest/gtest.h>

#include "core/db/field_ids.h"
#include "core/db/objects.h"
#include "core/db/template_ids.h"
#include "core/webforms/login_fill.h"
#include "core/webforms/memory_page.h"
#include "tests/webforms/webforms_support.h"

namespace {

using keyward::webforms::kFormless;
using keyward::webforms::MemoryPage;

class LoginFill : public kwtest::WebFormsTest {
 protected:
  // Writes a login object straight through the database layer: one row from InsertObject in the
  // given folder, then the subject, user name, password and URL fields, each encrypted with kKey.
  // Every login gets the same user name and password, so the fill cases below can expect those two
  // strings. It returns the new object id.
  int NewLogin(const std::string& name, const std::string& address, int folder = 1) {
    keyward::db::Database db(path);
    const int id = keyward::db::InsertObject(db, keyward::kTemplateLogin, folder, 1, kKey);
    keyward::db::WriteFieldValue(db, name, id, keyward::kFieldSubject, kKey);
    keyward::db::WriteFieldValue(db, "alice@example.com", id, keyward::kFieldUserName, kKey);
    keyward::db::WriteFieldValue(db, "s3cret", id, keyward::kFieldPassword, kKey);
    keyward::db::WriteFieldValue(db, address, id, keyward::kFieldUrl, kKey);
    return id;
  }
};

TEST_F(LoginFill, LoginsAreListedForThePagesOfTheirSite) {
  const int bank = NewLogin("Bank", "https://login.bank.example/signin");
  NewLogin("Shop", "https://shop.example/");
  keyward::db::Database db(path);
  const auto found = keyward::db::FindLogins(db, "https://www.bank.example/start", kKey, 1);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].objectId, bank);
  EXPECT_EQ(found[0].name, "Bank");
  EXPECT_EQ(found[0].address, "https://login.bank.example/signin");
  EXPECT_TRUE(keyward::db::FindLogins(db, "https://elsewhere.example/", kKey, 1).empty());
  EXPECT_TRUE(keyward::db::FindLogins(db, "", kKey, 1).empty()) << "no page, no logins";
  // A user who does not see the folder gets none.
  db.Execute("DELETE FROM folder_param WHERE user_id = 1 AND folder_id = 1;");
  EXPECT_TRUE(keyward::db::FindLogins(db, "https://www.bank.example/", kKey, 1).empty());
}

constexpr char kSignInPage[] = "https://www.bank.example/signin";

std::unique_ptr<MemoryPage> PageOf(const std::vector<kwtest::ShownInput>& inputs, bool inForm) {
  return kwtest::InputsPage(inputs, inForm, kSignInPage);
}

TEST_F(LoginFill, TheUserNameGoesBeforeThePasswordAndThePasswordIntoEveryPasswordInput) {
  const int login = NewLogin("Bank", "https://bank.example/");
  // Each case gives the page's inputs as name and type, where a third false marks an input as not
  // shown. It also says whether the inputs sit in a form, what value each input holds after the
  // fill, and whether the fill sent the page on.
  const struct {
    const char* what;
    std::vector<kwtest::ShownInput> inputs;
    bool inForm;
    std::vector<std::string> values;  // each input's value after the fill
    bool sent;
  } cases[] = {
      {"a form",
       {{"q", "search"}, {"email", "email"}, {"pw", "password"}},
       true,
       {"", "alice@example.com", "s3cret"},
       true},
      {"inputs outside any form",
       {{"u-81", "text"}, {"p-17", "password"}},
       false,
       {"alice@example.com", "s3cret"},
       true},
      {"a first step with the user name alone", {{"identifier", "email"}}, true, {"alice@example.com"}, true},
      {"a hidden trap before the password",
       {{"user", "text"}, {"trap", "text", false}, {"pw", "password"}},
       true,
       {"alice@example.com", "", "s3cret"},
       true},
      {"a new password twice", {{"pw", "password"}, {"pw2", "password"}}, true, {"s3cret", "s3cret"}, true},
      {"two text inputs and no password", {{"first", "text"}, {"last", "text"}}, true, {"", ""}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto page = PageOf(c.inputs, c.inForm);
    EXPECT_EQ(keyward::FillLogin(page.get(), login, path, kKey, true, keyward::SiteCheck::Ask),
              keyward::FillResult::Filled);
    // Inputs in a form are read from group 0, and inputs outside any form from the kFormless
    // group, so the element lookup must use the matching group.
    const int group = c.inForm ? 0 : kFormless;
    for (size_t i = 0; i < c.values.size(); ++i)
      EXPECT_EQ(page->Element(group, static_cast<int>(i)).value, c.values[i]) << i;
    // A fill counts as sent if it submitted a form or pressed a button. In the last case nothing
    // was filled, and neither happened.
    const bool sent = !page->SubmittedForms().empty() || !page->PressedButtons().empty();
    EXPECT_EQ(sent, c.sent);
  }
  // With SiteCheck::Ask on a page of the login's own site, no case raised a question.
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LoginFill, APageOfAnotherSiteIsAskedForAndLeftAloneOnNo) {
  const int login = NewLogin("Shop", "https://shop.example/");
  auto page = PageOf({{"user", "text"}, {"pw", "password"}}, true);
  EXPECT_EQ(keyward::FillLogin(page.get(), login, path, kKey, true, keyward::SiteCheck::Ask),
            keyward::FillResult::OtherSite);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(page->changes().empty());
  // A web form object is no login.
  const int webForm = NewWebForm();
  // With SiteCheck::Skip no site question is asked. FillLogin still reports Filled for an object
  // that is not a login, yet writes nothing into the page.
  EXPECT_EQ(keyward::FillLogin(page.get(), webForm, path, kKey, true, keyward::SiteCheck::Skip),
            keyward::FillResult::Filled);
  EXPECT_TRUE(page->changes().empty());
}

}  // namespace
