// Fields outside any form: captured after the forms' fields, filled by the
// same names, and submitted by pressing the page's own button.
#include <gtest/gtest.h>

#include "core/db/objects.h"
#include "core/webforms/memory_page.h"
#include "tests/webforms/webforms_support.h"

namespace {

using keyward::webforms::ElementState;
using keyward::webforms::HtmlPage;
using keyward::webforms::kFormless;
using keyward::webforms::MemoryPage;
using keyward::webforms::PageChange;
using kwtest::Page;
using kwtest::WebFields;

class Formless : public kwtest::WebFormsTest {};

// What a page looks like after a capture and a fill of a blank copy.
struct RoundTripCase {
  const char* what;
  const char* filled;  // the page as the user filled it in
  const char* blank;   // the same page, empty
  WebFields captured;  // what capture stores
  int pressed;         // the button pressed on submit; -1 for none
  std::vector<int> submittedForms;
};

TEST_F(Formless, PagesWithFieldsOutsideFormsRoundTrip) {
  const RoundTripCase cases[] = {
      {"fields in a div and no form",
       "<div><input name=user value=alice><input type=password name=pass value=s3cret>"
       "<button>Sign in</button></div>",
       "<div><input name=user><input type=password name=pass><button>Sign in</button></div>",
       {{{"user", "text"}, "alice"}, {{"pass", "password"}, "s3cret"}},
       2,
       {}},
      {"a form and fields outside it with a clashing name",
       "<form><input name=user value=in-form></form><input name=user value=outside>"
       "<input type=password name=pass value=pw><input type=submit value=Go>",
       "<form><input name=user></form><input name=user><input type=password name=pass>"
       "<input type=submit value=Go>",
       {{{"user", "text"}, "in-form"}, {{"user[1]", "text"}, "outside"}, {{"pass", "password"}, "pw"}},
       2,
       {0}},
      {"a password change with three password inputs and no form",
       "<input type=password name=pw value=old><input type=password name=pw value=new1>"
       "<input type=password name=pw value=new1><button type=submit>Change</button>",
       "<input type=password name=pw><input type=password name=pw><input type=password name=pw>"
       "<button type=submit>Change</button>",
       {{{"pw", "password"}, "old"}, {{"pw[1]", "password"}, "new1"}, {{"pw[2]", "password"}, "new1"}},
       3,
       {}},
      {"fields before and after a form",
       "<input name=a value=1><form><input name=b value=2></form><input name=c value=3>",
       "<input name=a><form><input name=b></form><input name=c>",
       {{{"a", "text"}, "1"}, {{"b", "text"}, "2"}, {{"c", "text"}, "3"}},
       -1,
       {0}},
      {"a button before the password field is not the one a user presses",
       "<button>Search</button><input name=user value=u><input type=password name=pass value=p>"
       "<button type=button>Show</button><button type=reset>Clear</button>"
       "<input type=image name=go value=x><button>Later</button>",
       "<button>Search</button><input name=user><input type=password name=pass>"
       "<button type=button>Show</button><button type=reset>Clear</button><input type=image name=go>"
       "<button>Later</button>",
       {{{"user", "text"}, "u"}, {{"pass", "password"}, "p"}, {{"go", "image"}, "x"}},
       // After the last password field filled, not after the image input
       // that was filled later in the page.
       5,
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int object = NewWebForm();
    auto filled = Page(c.filled);
    Capture(*filled, object);
    EXPECT_EQ(Fields(object), c.captured);

    auto blank = Page(c.blank);
    Fill(*blank, object, 1);
    const MemoryPage& got = blank->browser();
    const MemoryPage& want = filled->browser();
    for (int f = kFormless; f < got.FormCount(); ++f) {
      for (int e = 0; e < got.ElementCount(f); ++e)
        EXPECT_EQ(got.Element(f, e).value, want.Element(f, e).value) << f << ":" << e;
    }
    EXPECT_EQ(got.SubmittedForms(), c.submittedForms);
    EXPECT_EQ(got.PressedButtons(), c.pressed < 0 ? std::vector<int>{} : std::vector<int>{c.pressed});
    // The press comes last, after every value was set.
    if (c.pressed >= 0) {
      EXPECT_EQ(got.changes().back().kind, PageChange::Kind::Press);
      EXPECT_EQ(got.changes().back().form, kFormless);
    }
    // The written page carries the values too.
    HtmlPage written(blank->Html(), "");
    EXPECT_EQ(written.browser().ElementCount(kFormless), got.ElementCount(kFormless));
    for (int e = 0; e < got.ElementCount(kFormless); ++e)
      EXPECT_EQ(written.browser().Element(kFormless, e).value, got.Element(kFormless, e).value);
  }
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Formless, AWebFormSavedBeforeFillsExactlyAsBefore) {
  // Stored as the walk over forms alone stored it: the form's fields only.
  const int object = NewWebForm();
  keyward::InsertCustomField(object, "alice", "user", "text", 1, 0);
  keyward::InsertCustomField(object, "pw", "pass", "password", 1, 0);
  const char kPage[] =
      "<form><input name=user><input type=password name=pass></form>"
      "<input name=user value=search><input type=password name=pass value=keep><button>Go</button>";
  auto page = Page(kPage);
  Fill(*page, object, 1);
  const MemoryPage& p = page->browser();
  EXPECT_EQ(p.Element(0, 0).value, "alice");
  EXPECT_EQ(p.Element(0, 1).value, "pw");
  // The fields outside are named user[1] and pass[1]: nothing stored, so
  // nothing changed and nothing pressed.
  EXPECT_EQ(p.Element(kFormless, 0).value, "search");
  EXPECT_EQ(p.Element(kFormless, 1).value, "keep");
  ASSERT_EQ(p.changes().size(), 3u);
  EXPECT_EQ(p.SubmittedForms(), std::vector<int>{0});
  EXPECT_TRUE(p.PressedButtons().empty());
}

TEST_F(Formless, ElementsTheUserCannotSeeAreNotFilled) {
  const int object = NewWebForm();
  keyward::InsertCustomField(object, "alice", "user", "text", 1, 0);
  keyward::InsertCustomField(object, "pw", "pass", "password", 1, 0);
  keyward::InsertCustomField(object, "2", "plan", "radio", 1, 0);
  // A page as a browser reports it: a visible user box, a hidden password
  // box, a radio group whose second button is hidden, a submit button.
  MemoryPage page("https://www.example.com/", "");
  const auto input = [](const char* type, const char* name, bool visible) {
    ElementState s;
    s.kind = ElementState::Kind::Input;
    s.type = type;
    s.name = name;
    s.visible = visible;
    s.submitButton = std::string(type) == "submit";
    return s;
  };
  page.AddElement(kFormless, input("text", "user", true));
  page.AddElement(kFormless, input("password", "pass", false));
  page.AddElement(kFormless, input("radio", "plan", true));
  page.AddElement(kFormless, input("radio", "plan", false));
  page.AddElement(kFormless, input("submit", "", true));
  keyward::GetWebFormData(&page, object, 1, path, kKey, 1);
  EXPECT_EQ(page.Element(kFormless, 0).value, "alice");
  EXPECT_EQ(page.Element(kFormless, 1).value, "");
  EXPECT_FALSE(page.Element(kFormless, 3).checked);
  ASSERT_EQ(page.changes().size(), 2u);
  EXPECT_EQ(page.changes()[0].element, 0);
  // No password was filled: the button after the last field filled.
  EXPECT_EQ(page.PressedButtons(), std::vector<int>{4});
}

TEST_F(Formless, NothingFilledPressesNothing) {
  auto page = Page("<input name=q><button>Search</button>");
  Fill(*page, NewWebForm(), 1);
  EXPECT_TRUE(page->browser().changes().empty());
  // An element whose form attribute names no form belongs to no form.
  auto named = Page("<form id=f></form><input name=a form=f><input name=b form=nothing>");
  EXPECT_EQ(named->browser().ElementCount(0), 1);
  EXPECT_EQ(named->browser().ElementCount(kFormless), 1);
  EXPECT_EQ(named->browser().Element(kFormless, 0).name, "b");
}

}  // namespace
