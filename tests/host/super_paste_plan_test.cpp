// A super-paste template read as the keys to type.
#include "host/super_paste_plan.h"

#include <gtest/gtest.h>

#include <ostream>

namespace host {
// Steps as failures show them.
void PrintTo(const PasteStep& step, std::ostream* out) {
  // gtest calls this PrintTo to show steps in failure messages: a key step is printed as its token
  // from kPasteKeyTokens, indexed by the key's enum value, and a text step as its quoted text.
  if (step.kind == PasteStep::Kind::Key) {
    *out << kPasteKeyTokens[static_cast<size_t>(step.key)];
  } else {
    *out << '"' << step.text << '"';
  }
}
}  // namespace host

namespace {

using host::PasteStep;
using platform::TypedKey;

// Text steps fill the unused key member with Enter, so every expected text step carries the same
// key value.
PasteStep Text(std::string text) { return {PasteStep::Kind::Text, std::move(text), TypedKey::Enter}; }
PasteStep Key(TypedKey key) { return {PasteStep::Kind::Key, "", key}; }

// "User Name" appears twice and the cases expect "ann", so the first entry of a name is the one
// typed; "user name" differs only in case and is a field of its own.
const host::FieldValues kFields = {
    {"Subject", "Mailbox"},  {"User Name", "ann"},   {"Password", "p<w>{TAB}"}, {"user name", "lower"},
    {"User Name", "second"}, {"Bank's PIN", "1234"}, {"SuperPaste", "ignored"}, {"Empty", ""},
};

struct Case {
  const char* name;
  std::string pasteTemplate;
  int delayMs;
  std::vector<PasteStep> steps;
};

// The delay is read only at the very head; "{DELAY=1234567}" yields 99999 and no text, so the
// digits past the cap are consumed with the token rather than typed.
TEST(SuperPastePlan, ReadsDelayFieldsKeysAndText) {
  const Case cases[] = {
      {"the usual login",
       "{DELAY=50}<User Name>{TAB}<Password>{ENTER}",
       50,
       // A value is typed as it stands, token-like text and all.
       {Text("ann"), Key(TypedKey::Tab), Text("p<w>{TAB}"), Key(TypedKey::Enter)}},
      {"no delay", "<User Name>", 0, {Text("ann")}},
      {"empty", "", 0, {}},
      {"only the delay", "{DELAY=250}", 250, {}},
      {"the delay only counts at the head", "a{DELAY=50}b", 0, {Text("a{DELAY=50}b")}},
      {"a delay without its brace is text", "{DELAY=50", 0, {Text("{DELAY=50")}},
      {"a delay without digits is text", "{DELAY=}x", 0, {Text("{DELAY=}x")}},
      {"the delay stops at five digits' worth", "{DELAY=1234567}", 99999, {}},
      {"names keep their case and spaces",
       "<user name>|<User Name>|<UserName>",
       0,
       {Text("lower|ann|<UserName>")}},
      {"an unknown name is typed as it stands", "<Nickname>-<Bank's PIN>", 0, {Text("<Nickname>-1234")}},
      {"an opener that opens nothing is text", "a<b <User Name> c>d", 0, {Text("a<b ann c>d")}},
      {"a field with no value types nothing", "x<Empty>y", 0, {Text("xy")}},
      {"tokens are upper case only", "{tab}{Tab}{TAB}", 0, {Text("{tab}{Tab}"), Key(TypedKey::Tab)}},
      {"unknown tokens are text", "{F13}{ALT}", 0, {Text("{F13}{ALT}")}},
      {"F1 is not read out of F10",
       "{F10}{F1}{F12}",
       0,
       {Key(TypedKey::F10), Key(TypedKey::F1), Key(TypedKey::F12)}},
      {"text joins around failed openers", "<<{", 0, {Text("<<{")}},
      {"bytes pass through", "\xC3\xA9<Subject>\xB9", 0, {Text("\xC3\xA9Mailbox\xB9")}},
  };
  // SCOPED_TRACE adds the case name to every failure inside the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const host::PastePlan plan = host::PlanSuperPaste(c.pasteTemplate, kFields);
    EXPECT_EQ(plan.delayMs, c.delayMs);
    EXPECT_EQ(plan.steps, c.steps);
  }
}

// Concatenating all tokens in table order must give exactly one key step per token in the same
// order, so index i of kPasteKeyTokens is always the token of TypedKey i.
TEST(SuperPastePlan, EveryKeyTokenPressesItsKey) {
  std::string pasteTemplate;
  for (const auto token : host::kPasteKeyTokens) pasteTemplate += token;
  const host::PastePlan plan = host::PlanSuperPaste(pasteTemplate, {});
  ASSERT_EQ(plan.steps.size(), static_cast<size_t>(platform::kTypedKeyCount));
  for (int i = 0; i < platform::kTypedKeyCount; ++i)
    EXPECT_EQ(plan.steps[static_cast<size_t>(i)], Key(static_cast<TypedKey>(i))) << host::kPasteKeyTokens[i];
  // The table's ends and two entries inside it are pinned: Enter is first and Break is last, Left
  // is "{LEFT}", and ScrollLock is "{SCROLL}" rather than its enum name.
  EXPECT_EQ(host::kPasteKeyTokens.front(), "{ENTER}");
  EXPECT_EQ(host::kPasteKeyTokens[static_cast<size_t>(TypedKey::Left)], "{LEFT}");
  EXPECT_EQ(host::kPasteKeyTokens[static_cast<size_t>(TypedKey::ScrollLock)], "{SCROLL}");
  EXPECT_EQ(host::kPasteKeyTokens.back(), "{BREAK}");
}

}  // namespace
