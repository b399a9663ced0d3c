// GetWebFormData: capturing pages into web form objects and filling them back.
#include <gtest/gtest.h>

#include "core/db/objects.h"
#include "core/frame/constants.h"
#include "core/frame/session.h"
#include "core/webforms/lookup.h"
#include "tests/webforms/webforms_support.h"

namespace {

using keyward::webforms::HtmlPage;
using keyward::webforms::MemoryPage;
using kwtest::Fixture;
using kwtest::Page;
using kwtest::WebFields;

class CaptureFill : public kwtest::WebFormsTest {};

TEST_F(CaptureFill, CaptureStoresEachKindAsTheBrowserReportsIt) {
  const int object = NewWebForm();
  auto page = Page(Fixture("kinds.html"));
  Capture(*page, object);
  const WebFields expected = {
      // A text input and a select of one name keep that name: their types differ.
      {{"country", "text"}, "Norway"},
      {{"country", "select-one"}, "Norway"},
      // Every button of a radio group stores the position of the checked one.
      {{"sex", "radio"}, "2"},
      {{"sex[1]", "radio"}, "2"},
      {{"sex[2]", "radio"}, "2"},
      // Image, reset and file inputs are stored with their value; submit,
      // button and hidden inputs, a radio without a value, button and output
      // elements and the template's input are not.
      {{"pic", "image"}, "img-value"},
      {{"clear", "reset"}, "Clear"},
      {{"upload", "file"}, ""},
      {{"upper", "text"}, "upper case type"},
      {{"unknown", "text"}, "unknown type"},
      {{"untyped", "text"}, "no type"},
      {{"agree", "checkbox"}, "0"},
      {{"many", "select-multiple"}, "a"},
      {{"empty", "select-one"}, ""},
  };
  EXPECT_EQ(Fields(object), expected);
  // Web form fields are custom web fields that are no pop-up menu entries.
  EXPECT_EQ(Count("SELECT count(*) FROM field WHERE field_id > 150 AND (is_custom <> 1 OR is_web <> 1 OR "
                  "is_popupmenu <> 0)"),
            0);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CaptureFill, NamesRepeatAcrossFormsAndRadioPositionsCountEveryInputOfTheName) {
  const int object = NewWebForm();
  auto twoForms = Page(Fixture("two_forms.html"));
  Capture(*twoForms, object);
  auto radios = Page(Fixture("radios.html"));
  Capture(*radios, object);
  const WebFields expected = {
      {{"q", "text"}, "first"},
      {{"q[1]", "text"}, "second"},
      {{"mail", "email"}, "bob@example.com"},
      {{"sex", "radio"}, "-1"},  // none checked
      {{"sex[1]", "radio"}, "-1"},
      {{"sex[2]", "radio"}, "-1"},
      {{"sex", "text"}, "a text input of the same name"},
      // Radio buttons without a value attribute read "on" and are stored.
      {{"novalue", "radio"}, "2"},
      {{"novalue[1]", "radio"}, "2"},
  };
  EXPECT_EQ(Fields(object), expected);

  // The group's third input named sex is the radio button "m".
  auto checked = Page(Fixture("radios.html"));
  HtmlPage& p = *checked;
  keyward::dom::IDomObject* doc = nullptr;
  keyward::dom::IHTMLElementCollection* forms = nullptr;
  keyward::dom::IDomObject* form = nullptr;
  keyward::dom::IDomObject* third = nullptr;
  p.browser().get_Document(doc);
  doc->AsHTMLDocument()->get_forms(forms);
  forms->item(0, form);
  form->AsFormElement()->item(2, third);
  third->AsInputElement()->put_checked(true);
  Capture(p, object);
  EXPECT_EQ(Fields(object).at({"sex[2]", "radio"}), "3");
}

TEST_F(CaptureFill, CapturingAgainUpdatesAndKeepsWhatThePageNoLongerHas) {
  const int object = NewWebForm();
  auto first = Page(Fixture("login_filled.html"));
  Capture(*first, object);
  const int fields = Count("SELECT count(*) FROM object_data WHERE object_id = ?", {object});
  std::string html = Fixture("login_filled.html");
  html.replace(html.find("alice@example.com"), 17, "carol@example.com");
  auto changed = Page(html);
  Capture(*changed, object);
  EXPECT_EQ(Count("SELECT count(*) FROM object_data WHERE object_id = ?", {object}), fields);
  EXPECT_EQ(Fields(object).at({"user", "text"}), "carol@example.com");

  auto other = Page(Fixture("two_forms.html"));
  Capture(*other, object);
  const WebFields all = Fields(object);
  EXPECT_EQ(all.at({"user", "text"}), "carol@example.com");
  EXPECT_EQ(all.at({"q[1]", "text"}), "second");
  // Field definitions are shared: a second object reuses them.
  const int fieldRows = Count("SELECT count(*) FROM field");
  const int again = NewWebForm("Again");
  auto third = Page(Fixture("login_filled.html"));
  Capture(*third, again);
  EXPECT_EQ(Count("SELECT count(*) FROM field"), fieldRows);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CaptureFill, AFilledBlankPageCarriesTheCapturedValues) {
  const int object = NewWebForm();
  auto filled = Page(Fixture("login_filled.html"));
  Capture(*filled, object);

  auto blank = Page(Fixture("login.html"));
  Fill(*blank, object);
  EXPECT_TRUE(blank->browser().SubmittedForms().empty());
  HtmlPage written(blank->Html(), "");
  const MemoryPage& got = written.browser();
  const MemoryPage& want = filled->browser();
  ASSERT_EQ(got.ElementCount(0), want.ElementCount(0));
  // 0 csrf, 1 user, 2 pass, 3 remember, 5 personal, 6 business, 7 lang: as captured.
  for (int e : {1, 2}) EXPECT_EQ(got.Element(0, e).value, want.Element(0, e).value) << e;
  for (int e : {3, 5, 6}) EXPECT_EQ(got.Element(0, e).checked, want.Element(0, e).checked) << e;
  EXPECT_EQ(got.Element(0, 7).options, want.Element(0, 7).options);
  EXPECT_EQ(got.Element(0, 2).value, "p&ss \"w0rd\" <42>");
  // A checkbox also takes the stored number as its value.
  EXPECT_EQ(got.Element(0, 3).value, "1");
  // Hidden inputs and textareas are left alone; the search box outside the
  // form takes what was captured from it.
  EXPECT_EQ(got.Element(0, 0).value, "t0k3n");
  EXPECT_NE(blank->Html().find("value=\"outside any form\""), std::string::npos);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CaptureFill, FillFollowsTheStoredValues) {
  const int object = NewWebForm();
  keyward::InsertCustomField(object, "first", "q", "text", 1, 0);
  keyward::InsertCustomField(object, "second", "q[1]", "text", 1, 0);
  keyward::InsertCustomField(object, "0", "agree", "checkbox", 1, 0);
  keyward::InsertCustomField(object, "3", "sex", "radio", 1, 0);

  // Two inputs of one name: the first gets q, the second q[1]. A field with
  // no stored counterpart keeps its content.
  auto twoForms =
      Page("<form><input name=q value=a></form><form><input name=q value=b><input name=mail value=m>");
  Fill(*twoForms, object);
  EXPECT_EQ(twoForms->browser().Element(0, 0).value, "first");
  EXPECT_EQ(twoForms->browser().Element(1, 0).value, "second");
  EXPECT_EQ(twoForms->browser().Element(1, 1).value, "m");

  // A checkbox stored as "0" is cleared and its value becomes "0".
  auto box = Page("<form><input type=checkbox name=agree value=yes checked></form>");
  Fill(*box, object);
  EXPECT_FALSE(box->browser().Element(0, 0).checked);
  EXPECT_EQ(box->browser().Element(0, 0).value, "0");

  // "3" checks the third input of the form named sex, in document order.
  auto radios = Page(Fixture("radios.html"));
  Fill(*radios, object);
  EXPECT_FALSE(radios->browser().Element(0, 0).checked);
  EXPECT_TRUE(radios->browser().Element(0, 2).checked);

  // "-1" leaves the group as it is.
  keyward::InsertCustomField(object, "-1", "sex", "radio", 1, 0);
  auto untouched =
      Page("<form><input type=radio name=sex value=f checked><input type=radio name=sex value=m>");
  Fill(*untouched, object);
  EXPECT_TRUE(untouched->browser().Element(0, 0).checked);
  EXPECT_TRUE(untouched->browser().changes().empty());
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CaptureFill, LoginFillsAndSubmitsEveryForm) {
  const int object = NewWebForm();
  auto source = Page(Fixture("two_forms.html"));
  Capture(*source, object);
  auto target =
      Page("<form><input name=q></form><form></form><form><input name=q><input type=email name=mail>");
  Fill(*target, object, 1);
  EXPECT_EQ(target->browser().SubmittedForms(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(target->browser().Element(2, 0).value, "second");
  EXPECT_EQ(target->browser().Element(2, 1).value, "bob@example.com");
  // Each form is submitted right after its own elements were filled.
  const auto& changes = target->browser().changes();
  ASSERT_EQ(changes.size(), 6u);
  EXPECT_EQ(changes[1].kind, keyward::webforms::PageChange::Kind::Submit);
  EXPECT_EQ(changes[5].kind, keyward::webforms::PageChange::Kind::Submit);
}

TEST_F(CaptureFill, APageOfAnotherSiteIsFilledOnlyWhenTheUserSaysYes) {
  const int object = NewWebForm("Bank", "https://www.bank.example/login");
  keyward::InsertCustomField(object, "alice", "user", "text", 1, 0);
  const char kBlank[] = "<form><input name=user></form>";

  // Pages of the web form's site (its host, or another server of its
  // domain) are filled without a question.
  for (const char* address :
       {"https://www.bank.example/", "https://login.bank.example/x", "http://bank.example"}) {
    auto same = Page(kBlank, address);
    Fill(*same, object, 1);
    EXPECT_EQ(same->browser().Element(0, 0).value, "alice") << address;
  }
  EXPECT_TRUE(boxes.shown.empty());

  // Elsewhere the user is asked, No by default: No leaves the page alone
  // and submits nothing.
  auto phish = Page(kBlank, "https://evil.example/phish");
  Fill(*phish, object, 1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, keyward::kProductName);
  EXPECT_EQ(boxes.shown[0].style, platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2);
  EXPECT_NE(boxes.shown[0].text.find("evil.example"), std::string::npos) << boxes.shown[0].text;
  EXPECT_NE(boxes.shown[0].text.find("www.bank.example"), std::string::npos) << boxes.shown[0].text;
  EXPECT_TRUE(phish->browser().changes().empty());

  // Yes fills it.
  boxes.Answer(platform::IDYES);
  Fill(*phish, object, 1);
  EXPECT_EQ(phish->browser().Element(0, 0).value, "alice");
  EXPECT_EQ(phish->browser().SubmittedForms(), std::vector<int>{0});

  // A page that gives no host is another site too.
  boxes.shown.clear();
  auto local = Page(kBlank, "file:///home/me/bank.html");
  Fill(*local, object);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("file:///home/me/bank.html"), std::string::npos);
  EXPECT_TRUE(local->browser().changes().empty());

  // Capture asks nothing, whatever the page's address.
  boxes.shown.clear();
  auto elsewhere = Page("<form><input name=user value=bob></form>", "https://evil.example/");
  Capture(*elsewhere, object);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(Fields(object).at({"user", "text"}), "bob");
}

TEST_F(CaptureFill, FillChecksTheSiteAsTheCallerChooses) {
  using keyward::FillResult;
  using keyward::SiteCheck;
  const int object = NewWebForm("Bank", "https://www.bank.example/login");
  keyward::InsertCustomField(object, "alice", "user", "text", 1, 0);
  auto phish = Page("<form><input name=user></form>", "https://evil.example/");

  // Refuse: nothing filled, and the reason reported.
  EXPECT_EQ(keyward::FillWebForm(&phish->browser(), object, path, kKey, true, SiteCheck::Refuse),
            FillResult::OtherSite);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "Not filled: this page is on evil.example, but the web form was saved for www.bank.example.");
  EXPECT_TRUE(phish->browser().changes().empty());

  // Skip: filled with no question.
  boxes.shown.clear();
  EXPECT_EQ(keyward::FillWebForm(&phish->browser(), object, path, kKey, false, SiteCheck::Skip),
            FillResult::Filled);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(phish->browser().Element(0, 0).value, "alice");
}

TEST_F(CaptureFill, AStoredAddressWithoutASchemeIsReadAsHttp) {
  const int object = NewWebForm("Typed", "www.bank.example/login");
  keyward::InsertCustomField(object, "alice", "user", "text", 1, 0);
  auto page = Page("<form><input name=user></form>", "https://www.bank.example/signin");
  Fill(*page, object);
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_EQ(page->browser().Element(0, 0).value, "alice");

  std::string names, ids;
  keyward::GetCurrentWebForms(names, ids, "https://www.bank.example/", path);
  EXPECT_EQ(ids, "," + std::to_string(object));
}

TEST_F(CaptureFill, StoringAPageGrowsInStepWithItsFields) {
  // The work counted in SQLite's virtual machine steps, which do not depend
  // on the machine: a scan of the field table per field would make four
  // times the fields cost sixteen times the steps.
  const auto steps = [&](int count) {
    const int object = NewWebForm("Page of " + std::to_string(count));
    std::vector<keyward::webforms::CapturedField> fields;
    for (int i = 0; i < count; ++i)
      fields.push_back({std::to_string(count) + "-" + std::to_string(i), "text", "v"});
    keyward::db::Database db(path);
    long long counted = 0;
    sqlite3_progress_handler(
        db.handle(), 100,
        [](void* n) {
          ++*static_cast<long long*>(n);
          return 0;
        },
        &counted);
    keyward::db::Transaction transaction(db);
    keyward::db::StoreWebFormFields(db, object, fields, kKey);
    transaction.Commit();
    return counted;
  };
  const long long small = steps(1000), large = steps(4000);
  EXPECT_LT(large, small * 6) << small << " steps for 1000 fields, " << large << " for 4000";
}

// Browsers whose page the walk cannot reach.
class NoDocument : public keyward::dom::IWebBrowser2 {
 public:
  bool get_Document(keyward::dom::IDomObject*&) override { return false; }
  bool get_LocationURL(std::string&) override { return false; }
  bool get_LocationName(std::string&) override { return false; }
};

class PlainTextDocument : public NoDocument {
 public:
  bool get_Document(keyward::dom::IDomObject*& document) override {
    document = &text_;
    return true;
  }

 private:
  keyward::dom::IDomObject text_;
};

TEST_F(CaptureFill, PagesThatCannotBeReachedAreReported) {
  const int object = NewWebForm();
  NoDocument none;
  PlainTextDocument text;
  const std::pair<keyward::dom::IWebBrowser2*, const char*> cases[] = {
      {nullptr, "Can not get IDispatch"},
      {&none, "Can not get IDispatch"},
      {&text, "Can not get HTML Document!"},
  };
  for (const auto& [browser, message] : cases) {
    for (int fill : {0, 1}) {
      boxes.shown.clear();
      keyward::GetWebFormData(browser, object, fill, path, kKey, 1);
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].text, message);
      EXPECT_EQ(boxes.shown[0].caption, "Error");
    }
  }
  EXPECT_TRUE(Fields(object).empty());
}

TEST_F(CaptureFill, DatabaseErrorsAreReportedOnceAndTheFormsStillSubmitted) {
  const std::string missing = dir.File("missing.zorvik");
  auto page = Page(Fixture("two_forms.html"));
  keyward::GetWebFormData(&page->browser(), 5, 1, missing, "another key", 1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text.rfind("Database error \xB9 SQLITE_CANTOPEN[14]: ", 0), 0u);
  EXPECT_TRUE(boxes.shown[0].text.ends_with(" in proc. FillWebFormField"));
  EXPECT_EQ(page->browser().SubmittedForms(), (std::vector<int>{0, 1}));
  // The walk made its path and key the current ones.
  EXPECT_EQ(keyward::CurrentSession().databasePath, missing);
  EXPECT_EQ(keyward::CurrentSession().userKey, "another key");

  boxes.shown.clear();
  const std::string notADatabase = dir.File("garbage.zorvik");
  kwtest::WriteFileBytes(notADatabase, std::string(4096, 'x'));
  keyward::GetWebFormData(&page->browser(), 5, 0, notADatabase, kKey, 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(boxes.shown[0].text.ends_with(" in proc. InsertCustomField")) << boxes.shown[0].text;
}

}  // namespace
