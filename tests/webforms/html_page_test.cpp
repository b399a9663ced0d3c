// The in-memory page: what its document model reports for an HTML file,
// how changes apply, and the HTML written back out.
#include <gtest/gtest.h>

#include "tests/webforms/webforms_support.h"

namespace {

using keyward::webforms::ElementState;
using keyward::webforms::HtmlPage;
using keyward::webforms::MemoryPage;
using keyward::webforms::PageChange;
using Kind = ElementState::Kind;

keyward::dom::IDomObject* Item(MemoryPage& page, int form, int element) {
  keyward::dom::IDomObject* document = nullptr;
  keyward::dom::IHTMLElementCollection* forms = nullptr;
  keyward::dom::IDomObject* f = nullptr;
  keyward::dom::IDomObject* e = nullptr;
  EXPECT_TRUE(page.get_Document(document));
  EXPECT_TRUE(document->AsHTMLDocument()->get_forms(forms));
  EXPECT_TRUE(forms->item(form, f));
  EXPECT_TRUE(f->AsFormElement()->item(element, e));
  return e;
}

keyward::dom::IHTMLInputElement* Input(MemoryPage& page, int form, int element) {
  return Item(page, form, element)->AsInputElement();
}

TEST(HtmlPage, ReportsElementsAsABrowserDoes) {
  HtmlPage page(kwtest::Fixture("kinds.html"), "https://example.com/all");
  const MemoryPage& p = page.browser();
  ASSERT_EQ(p.FormCount(), 1);
  struct Expected {
    Kind kind;
    const char* type;
    const char* name;
    const char* value;
    bool checked;
  };
  // In document order; the input inside the template is not part of the form.
  const Expected expected[] = {
      {Kind::Input, "text", "country", "Norway", false},
      {Kind::Select, "select-one", "country", "", false},
      {Kind::Input, "radio", "sex", "f", false},
      {Kind::Input, "radio", "sex", "m", true},
      {Kind::Input, "radio", "sex", "x", false},
      {Kind::Input, "radio", "blank", "", false},
      {Kind::Input, "submit", "send", "Send", false},
      {Kind::Input, "button", "push", "Push", false},
      {Kind::Input, "hidden", "secret", "h", false},
      {Kind::Input, "image", "pic", "img-value", false},
      {Kind::Input, "reset", "clear", "Clear", false},
      {Kind::Input, "file", "upload", "", false},
      {Kind::Input, "text", "upper", "upper case type", false},
      {Kind::Input, "text", "unknown", "unknown type", false},
      {Kind::Input, "text", "untyped", "no type", false},
      {Kind::Input, "checkbox", "agree", "on", false},
      {Kind::Select, "select-multiple", "many", "", false},
      {Kind::Select, "select-one", "empty", "", false},
      {Kind::Other, "button", "b", "", false},
      {Kind::Other, "output", "out", "", false},
  };
  ASSERT_EQ(p.ElementCount(0), static_cast<int>(std::size(expected)));
  for (int i = 0; i < p.ElementCount(0); ++i) {
    const ElementState& s = p.Element(0, i);
    const Expected& e = expected[i];
    EXPECT_EQ(s.kind, e.kind) << i;
    EXPECT_EQ(s.type, e.type) << i;
    EXPECT_EQ(s.name, e.name) << i;
    if (s.kind == Kind::Input) {
      EXPECT_EQ(s.value, e.value) << i;
      EXPECT_EQ(s.checked, e.checked) << i;
    }
  }

  // Selects report their selected option's value: an option without a value
  // attribute gives its text; several selected options give the first.
  std::string value;
  ASSERT_TRUE(Item(page.browser(), 0, 1)->AsSelectElement()->get_value(value));
  EXPECT_EQ(value, "Norway");
  ASSERT_TRUE(Item(page.browser(), 0, 16)->AsSelectElement()->get_value(value));
  EXPECT_EQ(value, "a");
  ASSERT_TRUE(Item(page.browser(), 0, 17)->AsSelectElement()->get_value(value));
  EXPECT_EQ(value, "");
  EXPECT_EQ(Item(page.browser(), 0, 18)->AsInputElement(), nullptr);
  EXPECT_EQ(Item(page.browser(), 0, 18)->AsSelectElement(), nullptr);
}

TEST(HtmlPage, FormsOwnTheirElementsAsInABrowser) {
  struct Case {
    const char* html;
    std::vector<std::vector<std::string>> names;  // per form, in order
  };
  const Case cases[] = {
      // Elements outside forms are not walked.
      {"<input name=a><form><input name=b></form><input name=c>", {{"b"}}},
      // A form attribute names the owner, wherever the element is.
      {"<form id=f1><input name=a></form><form id=f2><input name=b form=f1></form><input name=c form=f2>",
       {{"a", "b"}, {"c"}}},
      // ...and an owner that is not a form means none.
      {"<div id=d></div><form><input name=a form=d><input name=b></form>", {{"b"}}},
      // A form start tag inside a form is dropped; the first end tag closes the form.
      {"<form><input name=a><form><input name=b></form><input name=c></form>", {{"a", "b"}}},
      // Templates and noscript are inert; frames are not part of the document.
      {"<form><template><input name=t></template><iframe><input name=i></iframe><input name=a></form>",
       {{"a"}}},
      {"<form><noscript><input name=n></noscript><input name=a></form><noscript><form></form></noscript>",
       {{"a"}}},
      // Unclosed tags and stray end tags; a tag cut off by the end of the file is dropped.
      {"<form><p><input name=a><select name=s><option>1<option>2</select></form></form><form><input name=b",
       {{"a", "s"}, {}}},
  };
  for (const auto& c : cases) {
    HtmlPage page(c.html, "");
    const MemoryPage& p = page.browser();
    ASSERT_EQ(p.FormCount(), static_cast<int>(c.names.size())) << c.html;
    for (int f = 0; f < p.FormCount(); ++f) {
      std::vector<std::string> names;
      for (int e = 0; e < p.ElementCount(f); ++e) names.push_back(p.Element(f, e).name);
      EXPECT_EQ(names, c.names[static_cast<size_t>(f)]) << c.html;
    }
  }
}

TEST(HtmlPage, LocationIsTheAddressAndTitle) {
  HtmlPage page(kwtest::Fixture("login.html"), "https://bank.example.com/signin");
  std::string text;
  ASSERT_TRUE(page.browser().get_LocationURL(text));
  EXPECT_EQ(text, "https://bank.example.com/signin");
  ASSERT_TRUE(page.browser().get_LocationName(text));
  EXPECT_EQ(text, "Sign in \xE2\x80\x93 Example Bank");
}

TEST(HtmlPage, ChangesApplyAsInABrowserAndAreListedInOrder) {
  HtmlPage page(kwtest::Fixture("login.html"), "");
  MemoryPage& p = page.browser();
  // 0 csrf, 1 user, 2 pass, 3 remember, 4 fieldset, 5 personal, 6 business,
  // 7 lang, 8 comment, 9 go, 10 help.
  ASSERT_TRUE(Input(p, 0, 1)->put_value("alice\r\n"));
  ASSERT_TRUE(Input(p, 0, 6)->put_checked(true));
  ASSERT_TRUE(Item(p, 0, 7)->AsSelectElement()->put_value("fr"));
  keyward::dom::IHTMLFormElement* form = nullptr;
  ASSERT_TRUE(Input(p, 0, 1)->get_form(form));
  ASSERT_TRUE(form->submit());

  EXPECT_EQ(p.Element(0, 1).value, "alice");  // line breaks never reach a text input
  EXPECT_TRUE(p.Element(0, 6).checked);
  EXPECT_FALSE(p.Element(0, 5).checked);  // the rest of the group is cleared
  std::string value;
  Item(p, 0, 7)->AsSelectElement()->get_value(value);
  EXPECT_EQ(value, "fr");
  Item(p, 0, 7)->AsSelectElement()->put_value("no such option");
  Item(p, 0, 7)->AsSelectElement()->get_value(value);
  EXPECT_EQ(value, "");

  const auto& changes = p.changes();
  ASSERT_EQ(changes.size(), 5u);
  EXPECT_EQ(changes[0].kind, PageChange::Kind::SetValue);
  EXPECT_EQ(changes[0].element, 1);
  EXPECT_EQ(changes[0].value, "alice");
  EXPECT_EQ(changes[1].kind, PageChange::Kind::SetChecked);
  EXPECT_EQ(changes[1].element, 6);
  EXPECT_TRUE(changes[1].checked);
  EXPECT_EQ(changes[3].kind, PageChange::Kind::Submit);
  EXPECT_EQ(changes[3].form, 0);
  EXPECT_EQ(changes[4].value, "no such option");
  EXPECT_EQ(p.SubmittedForms(), std::vector<int>{0});

  // A page cannot put a file name into a file input.
  HtmlPage kinds(kwtest::Fixture("kinds.html"), "");
  EXPECT_FALSE(Input(kinds.browser(), 0, 11)->put_value("/etc/passwd"));
  EXPECT_TRUE(kinds.browser().changes().empty());
}

TEST(HtmlPage, WrittenOutPageShowsTheStateNow) {
  HtmlPage page(kwtest::Fixture("login.html"), "");
  MemoryPage& p = page.browser();
  const std::string tricky = "a&b \"quoted\" <tag> 'single' \xC2\xA0nbsp";
  Input(p, 0, 1)->put_value(tricky);
  Input(p, 0, 3)->put_checked(true);
  Input(p, 0, 6)->put_checked(true);
  Item(p, 0, 7)->AsSelectElement()->put_value("de");

  const std::string html = page.Html();
  HtmlPage again(html, "");
  const MemoryPage& q = again.browser();
  ASSERT_EQ(q.FormCount(), 1);
  ASSERT_EQ(q.ElementCount(0), p.ElementCount(0));
  for (int e = 0; e < q.ElementCount(0); ++e) {
    EXPECT_EQ(q.Element(0, e).value, p.Element(0, e).value) << e;
    EXPECT_EQ(q.Element(0, e).checked, p.Element(0, e).checked) << e;
    EXPECT_EQ(q.Element(0, e).type, p.Element(0, e).type) << e;
  }
  EXPECT_EQ(q.Element(0, 1).value, tricky);
  EXPECT_TRUE(q.Element(0, 3).checked);
  EXPECT_FALSE(q.Element(0, 5).checked);
  EXPECT_TRUE(q.Element(0, 7).options[1].selected);
  EXPECT_FALSE(q.Element(0, 7).options[0].selected);
  // The rest of the page is kept: the element outside the form, the frame.
  EXPECT_NE(html.find("<input type=\"search\" name=\"q\" value=\"outside any form\">"), std::string::npos);
  EXPECT_NE(html.find("<iframe src=\"ads.html\"></iframe>"), std::string::npos);
  EXPECT_EQ(html.rfind("<!DOCTYPE html>", 0), 0u);

  // An untouched page is written as it was read.
  HtmlPage untouched(kwtest::Fixture("login.html"), "");
  EXPECT_EQ(HtmlPage(untouched.Html(), "").Html(), untouched.Html());
}

TEST(HtmlPage, DeepAndBrokenPagesDoNotExhaustTheStack) {
  std::string deep;
  for (int i = 0; i < 20000; ++i) deep += "<span>";
  deep += "<form><input name=deep value=v></form>";
  HtmlPage page(deep, "");
  ASSERT_EQ(page.browser().FormCount(), 1);
  EXPECT_EQ(page.browser().Element(0, 0).value, "v");
  EXPECT_GT(page.Html().size(), deep.size());
}

}  // namespace

namespace {

using keyward::webforms::kMaxAttributesPerElement;
using keyward::webforms::kMaxAttributesPerPage;
using keyward::webforms::kMaxElementsPerPage;
using keyward::webforms::kMaxHtmlPageBytes;

class LoadedPage : public testing::Test {
 protected:
  // Loads the HTML from a file; null when refused.
  std::unique_ptr<HtmlPage> Load(const std::string& html) {
    kwtest::WriteFileBytes(file, html);
    return keyward::webforms::LoadHtmlPage(file, "https://www.example.com/");
  }

  kwtest::TempDir dir;
  std::string file = dir.File("page.html");
  kwtest::MessageBoxRecorder boxes;
};

TEST_F(LoadedPage, PagesLargerThanTheLimitAreRefused) {
  std::string html = "<form><input name=user value=alice></form>";
  html.resize(kMaxHtmlPageBytes + 1, ' ');
  EXPECT_EQ(Load(html), nullptr);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "The page " + file + " is not read: it is larger than 16 MiB.");
}

TEST_F(LoadedPage, ElementsWithTooManyAttributesAreRefusedQuickly) {
  // One input of a million attributes: the parser would compare each with
  // all before it.
  std::string huge = "<form><input name=user";
  for (int i = 0; i < 1000000; ++i) huge += " a" + std::to_string(i);
  huge += "></form>";
  EXPECT_EQ(Load(huge), nullptr);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "The page " + file + " is not read: an element of it has more than 1000 attributes.");

  // As many as allowed are read.
  std::string most = "<form><input name=user";
  for (size_t i = 1; i < kMaxAttributesPerElement; ++i) most += " a" + std::to_string(i);
  most += "></form>";
  const auto page = Load(most);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->browser().Element(0, 0).name, "user");
}

TEST_F(LoadedPage, PagesOfTooManyElementsOrAttributesAreRefused) {
  const auto repeated = [](const std::string& unit, size_t count) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += unit;
    return text;
  };
  struct Case {
    std::string html;
    const char* why;
  };
  const Case cases[] = {
      {repeated("<p>x</p>", kMaxElementsPerPage + 1), "it has more than 50000 elements"},
      {repeated("<!---->", kMaxElementsPerPage + 1), "it has more than 50000 elements"},
      {repeated("<p " + repeated("a=1 ", 501) + ">", 400), "it has more than 200000 attributes"},
      {repeated("<body a=1>", kMaxAttributesPerElement + 1),
       "an element of it has more than 1000 attributes"},
  };
  for (const auto& c : cases) {
    boxes.shown.clear();
    EXPECT_EQ(Load(c.html), nullptr);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The page " + file + " is not read: " + c.why + ".");
  }
  // At the limits a page is read.
  EXPECT_NE(Load(repeated("<p>x</p>", kMaxElementsPerPage - 10)), nullptr);
}

TEST(HtmlPage, AttributesAreCountedAsTheParserReadsTags) {
  const auto many = [](const std::string& unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += unit + std::to_string(i);
    return text;
  };
  struct Case {
    std::string html;
    size_t most;
  };
  const Case cases[] = {
      {"", 0},
      {"<p>no attributes</p>", 0},
      {"<input a=1 b='2' c=\"3\" d>", 4},
      {"<input a=\"x>y\"b=2 =c/d>", 4},  // quotes hide ">", a value needs no blank after it
      {"<input\ta\nb\fc\rd>", 4},
      {"</p a b c>", 3},  // end tags carry attributes too
      {"<input " + many(" a", 50) + ">", 50},
      // The html and body tags merge into one element each.
      {"<body a><body b><body c><html x>", 3},
      // Comments and raw text hold no tags...
      {"<!-- <input a b c> --><!--><input d>", 1},
      {"<script><input a b c></script><textarea><p x y></textarea>", 0},
      {"<style><input a b c></STYLE><input d>", 1},
      // ...except where the parser reads them as markup.
      {"<svg><script><input a b c></script></svg>", 3},
      {"<select><iframe><input a b c></iframe></select>", 3},
      {"<select><script><input a b c></script></select>", 0},
      {"<script><!-- </script><input a b>", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(keyward::webforms::CountMarkup(c.html).mostAttributes, c.most) << c.html.substr(0, 60);
  }
}

}  // namespace
