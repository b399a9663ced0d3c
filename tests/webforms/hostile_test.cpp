// Hostile pages: their text is stored and filled as data, never run as SQL,
// and nothing they hold crashes the walk.
#include <gtest/gtest.h>

#include "core/webforms/memory_page.h"
#include "tests/webforms/webforms_support.h"

namespace {

using keyward::webforms::ElementState;
using keyward::webforms::HtmlPage;
using keyward::webforms::MemoryPage;
using kwtest::Page;
using namespace std::string_literals;

// Every test stores into a fresh object from NewWebForm, and boxes records any message box, so the
// tests can check that nothing was shown.
class Hostile : public kwtest::WebFormsTest {
 protected:
  // Captures the page, fills a copy of it with every value cleared, and
  // checks that the copy got the values back.
  void RoundTrip(const std::string& html) {
    const int object = NewWebForm();
    auto source = Page(html);
    Capture(*source, object);
    auto blank = Page(html);
    Fill(*blank, object);
    const MemoryPage& want = source->browser();
    const MemoryPage& got = blank->browser();
    // Asserted before the loops, because got is indexed with want's form and element numbers.
    ASSERT_EQ(got.FormCount(), want.FormCount());
    for (int f = 0; f < want.FormCount(); ++f) {
      for (int e = 0; e < want.ElementCount(f); ++e) {
        const ElementState& w = want.Element(f, e);
        // Only text inputs are compared; radios, selects and other kinds are skipped here.
        if (w.kind != ElementState::Kind::Input || w.type != "text") continue;
        ASSERT_EQ(got.Element(f, e).value, w.value) << f << "/" << e;
      }
    }
  }

  // Counted before and after the hostile data is stored, so a table dropped or created by injected
  // SQL would change the number.
  int Tables() { return Count("SELECT count(*) FROM sqlite_master WHERE type = 'table'"); }
};

TEST_F(Hostile, QuotesAndSqlInNamesTypesAndValuesAreData) {
  const int tables = Tables();
  // Includes SQL fragments, printf formats, a bare placeholder, an empty string, control
  // characters and raw non-ASCII bytes.
  const std::string texts[] = {
      "x'); DROP TABLE field; --",         "\"; DELETE FROM object; --", "a' OR '1'='1", "%s%d%n", "?", "",
      "name with \t tab and \n line feed", "\xB9 \xFF\xFE bytes",
  };
  // A browser bridge passes whatever the page holds, types included.
  MemoryPage page("https://www.example.com/", "hostile");
  const int form = page.AddForm();
  for (const auto& text : texts) {
    ElementState s;
    s.kind = ElementState::Kind::Input;
    // An empty type is replaced by "text", and the expected map at the loop below applies the same
    // substitution.
    s.type = text.empty() ? "text" : text;
    s.name = text;
    s.value = text + " value";
    page.AddElement(form, s);
  }
  const int object = NewWebForm();
  keyward::GetWebFormData(&page, object, 0, path, kKey, 0);
  kwtest::WebFields expected;
  for (const auto& text : texts) expected[{text, text.empty() ? "text" : text}] = text + " value";
  EXPECT_EQ(Fields(object), expected);
  EXPECT_EQ(Tables(), tables);
  // The object row still exists, so the DELETE inside the value never ran.
  EXPECT_EQ(Count("SELECT count(*) FROM object WHERE object_id = ?", {object}), 1);

  MemoryPage copy("https://www.example.com/", "hostile");
  copy.AddForm();
  // The copy has the same elements but no values, so every value checked below must come from the
  // store.
  for (const auto& text : texts) {
    ElementState s;
    s.kind = ElementState::Kind::Input;
    s.type = text.empty() ? "text" : text;
    s.name = text;
    copy.AddElement(0, s);
  }
  keyward::GetWebFormData(&copy, object, 1, path, kKey, 0);
  for (int e = 0; e < copy.ElementCount(0); ++e) EXPECT_EQ(copy.Element(0, e).value, texts[e] + " value");
  EXPECT_TRUE(boxes.shown.empty());

  // The same through HTML, with quotes in attribute names and values.
  RoundTrip(R"(<form><input name="a'b" value="it's"><input name='"q"' value='say "hi"'>)"
            R"(<input type="text' OR 1=1" name="t" value="x"><input name=`x` value=&lt;&amp;&gt;></form>)");
  EXPECT_EQ(Tables(), tables);
}

// Sixty forms each hold 50 inputs named q and a pair of radios named r: 3000 q fields plus 120
// radios gives the 3120 fields counted below.
TEST_F(Hostile, ThousandsOfElementsWithOneNameAcrossManyForms) {
  std::string html;
  for (int f = 0; f < 60; ++f) {
    html += "<form>";
    for (int e = 0; e < 50; ++e) html += "<input name=q value=v" + std::to_string(f * 50 + e) + ">";
    html += "<input type=radio name=r><input type=radio name=r checked></form>";
  }
  RoundTrip(html);
  const int object = NewWebForm("again");
  auto page = Page(html);
  Capture(*page, object);
  const auto fields = Fields(object);
  EXPECT_EQ(fields.size(), 3000u + 120u);
  EXPECT_EQ(fields.at({"q", "text"}), "v0");
  // Repeated names are numbered across the whole page, not per form, so the last q of the last
  // form is q[2999].
  EXPECT_EQ(fields.at({"q[2999]", "text"}), "v2999");
  // The last radio is the checked second one of its pair and is stored as "2".
  EXPECT_EQ(fields.at({"r[119]", "radio"}), "2");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Hostile, HugeNamesAndValues) {
  // Each string is 100 KiB; the second input reuses the name, so the round trip also covers a
  // repeated huge name.
  const std::string name(100 * 1024, 'n');
  const std::string value(100 * 1024, 'v');
  RoundTrip("<form><input name=" + name + " value=" + value + "><input name=" + name +
            " value=second></form>");
  const int object = NewWebForm("huge");
  auto page = Page("<form><input name=" + name + " value=" + value + "></form>");
  Capture(*page, object);
  EXPECT_EQ(Fields(object).at({name, "text"}), value);
}

TEST_F(Hostile, BrokenHtmlIsReadAsABrowserWould) {
  const std::string pages[] = {
      "",
      "<form",
      "<form><input name=a value=1",
      "</form><input name=a><form></form></form>",
      "<form><table><tr><td><input name=cell value=c></table></form>",
      "<form><select name=s><option value=1 selected><option value=2 selected></select>",
      "<form><input name=a value=\"unterminated",
      "<form><input name=\"n\0ul\" value=\"v\0al\"></form>"s,
      "<form><input name=\"\xC3\x28\xFF\" value=\"\xE2\x82\"></form>",
      "<svg><form><input name=foreign value=f></form></svg>",
      "<form><input type=radio><input type=radio><input type=radio checked name=''></form>",
      "<!DOCTYPE x SYSTEM 'y'><form><input name=a></form><!-- <form><input name=b> -->",
      "<form><input name=a value=1><script>document.forms[0].a.value = '</script>'</script></form>",
  };
  for (const auto& html : pages) {
    SCOPED_TRACE(html);
    RoundTrip(html);
    // Parsing the written HTML again must give the same form count as the first parse.
    HtmlPage once(html, "");
    HtmlPage twice(once.Html(), "");
    EXPECT_EQ(twice.browser().FormCount(), once.browser().FormCount());
  }
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
