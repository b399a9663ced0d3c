// Web forms of several steps: which step a page shows, each page saved as a
// step of one web form, filled step by step, and the one-time code last.
#include <gtest/gtest.h>

#include <ctime>

#include "core/db/object_fields.h"
#include "core/db/objects.h"
#include "core/totp/one_time_code.h"
#include "core/webforms/memory_page.h"
#include "core/webforms/webform_steps.h"
#include "tests/webforms/webforms_support.h"

namespace {

using keyward::webforms::ChooseStep;
using keyward::webforms::kFormless;
using keyward::webforms::MemoryPage;
using keyward::webforms::PageInput;
using keyward::webforms::StepBit;
using keyward::webforms::StepIndex;

// RFC 6238's SHA-1 secret in Base32.
constexpr char kSecret[] =
    "otpauth://totp/Example:alice?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&issuer=Example";

// A two-step login and its code: user name first, then the password.
StepIndex TwoStepLogin(bool code) {
  StepIndex steps;
  steps.Add("email", "login");
  steps.Add("checkbox", "remember");
  steps.Add("password#2", "pass");
  steps.SetHasCode(code);
  return steps;
}

std::vector<std::string> NamesOf(const std::vector<PageInput>& page) {
  std::vector<std::string> names;
  for (const auto& input : page) names.push_back(input.name);
  return names;
}

struct ChoiceCase {
  const char* what;
  std::vector<PageInput> page;
  unsigned done;
  bool code;
  int step;
  bool byType;
  bool isCode;
  int inputIndex;
};

TEST(StepChoice, PicksTheStepWhoseFieldsThePageShows) {
  const PageInput user{"login", "email"};
  const PageInput remember{"remember", "checkbox"};
  const PageInput pass{"pass", "password"};
  const PageInput renamedPass{"pw-8f2a", "password"};
  const PageInput renamedUser{"u-77", "text"};
  const PageInput marked{"otp", "text", true, true};
  const PageInput numeric{"code", "tel", false, true};
  const ChoiceCase cases[] = {
      {"the first page", {user, remember}, 0, false, 1, false, false, -1},
      {"the second page", {pass}, 0, false, 2, false, false, -1},
      {"more fields found wins", {pass, user, remember}, 0, false, 1, false, false, -1},
      {"a step done is not filled again", {user, remember}, StepBit(1), false, 0, false, false, -1},
      {"the next step after the first", {user, pass}, StepBit(1), false, 2, false, false, -1},
      {"a renamed lone password input by its role", {renamedPass}, StepBit(1), false, 2, true, false, 0},
      {"a renamed lone user name input by its role", {renamedUser}, 0, false, 1, true, false, 0},
      {"two unknown inputs are no lone input", {renamedUser, renamedPass}, 0, false, 0, false, false, -1},
      {"a marked code input", {marked}, 0, true, 3, false, true, 0},
      {"a marked code input without a secret", {marked}, StepBit(1) | StepBit(2), false, 0, false, false, -1},
      {"a short numeric input after the password",
       {numeric},
       StepBit(1) | StepBit(2),
       true,
       3,
       false,
       true,
       0},
      {"a short numeric input before the password is no code",
       {numeric},
       StepBit(1),
       true,
       0,
       false,
       false,
       -1},
      {"the code once", {marked}, StepBit(1) | StepBit(2) | StepBit(3), true, 0, false, false, -1},
      {"a page of nothing", {}, 0, true, 0, false, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto choice = ChooseStep(c.page, NamesOf(c.page), TwoStepLogin(c.code), c.done);
    EXPECT_EQ(choice.step, c.step);
    EXPECT_EQ(choice.byType, c.byType);
    EXPECT_EQ(choice.code, c.isCode);
    EXPECT_EQ(choice.inputIndex, c.inputIndex);
  }
}

TEST(StepChoice, AWebFormOfOneStepFillsByNamesAlone) {
  StepIndex steps;
  steps.Add("text", "user");
  steps.Add("password", "pass");
  const std::vector<PageInput> page{{"pw-8f2a", "password"}};
  EXPECT_EQ(ChooseStep(page, NamesOf(page), steps, 0).step, 0);
}

TEST(StepChoice, StepNumbersInFieldTypes) {
  using keyward::webforms::ElementTypeOf;
  using keyward::webforms::StepFieldType;
  using keyward::webforms::StepOfFieldType;
  EXPECT_EQ(StepFieldType("password", 1), "password");
  EXPECT_EQ(StepFieldType("password", 2), "password#2");
  const struct {
    const char* stored;
    int step;
    const char* type;
  } cases[] = {{"text", 1, "text"},     {"password#2", 2, "password"}, {"select-one#16", 16, "select-one"},
               {"text#1", 1, "text#1"}, {"text#x", 1, "text#x"},       {"text#17", 1, "text#17"}};
  for (const auto& c : cases) {
    EXPECT_EQ(StepOfFieldType(c.stored), c.step) << c.stored;
    EXPECT_EQ(ElementTypeOf(c.stored), c.type) << c.stored;
  }
  EXPECT_TRUE(keyward::IsSecretField(1000, "password#2"));
  EXPECT_FALSE(keyward::IsSecretField(1000, "text#2"));
}

class Steps : public kwtest::WebFormsTest {
 protected:
  keyward::StepFill FillStep(MemoryPage& page, int objectId, unsigned done) {
    keyward::StepFill filled;
    EXPECT_EQ(
        keyward::FillWebFormStep(&page, objectId, path, kKey, true, keyward::SiteCheck::Skip, done, filled),
        keyward::FillResult::Filled);
    return filled;
  }

  // The saved two-step login: the user name page, then the same page with
  // the password shown and the user name hidden.
  int SaveTwoSteps() {
    const int object = NewWebForm();
    auto first =
        kwtest::InputsPage({{"login", "email", true, "alice@example.com"}, {"pass", "password", false}});
    keyward::GetWebFormData(first.get(), object, 0, path, kKey, 0);
    auto second = kwtest::InputsPage(
        {{"login", "email", false, "alice@example.com"}, {"pass", "password", true, "s3cret"}});
    EXPECT_TRUE(keyward::IsNewWebFormStep(second.get(), object, path, kKey));
    EXPECT_EQ(keyward::AddWebFormStep(second.get(), object, path, kKey, 1), 2);
    return object;
  }
};

TEST_F(Steps, EachPageIsSavedAsAStepOfOneWebForm) {
  const int object = SaveTwoSteps();
  // What the user could not see is not part of a step.
  EXPECT_EQ(Fields(object), (kwtest::WebFields{{{"login", "email"}, "alice@example.com"},
                                               {{"pass", "password#2"}, "s3cret"}}));
  // A page of a step held already, or without inputs, is no new step.
  for (const auto& page : {kwtest::InputsPage({{"login", "email"}}),
                           kwtest::InputsPage({{"pass", "password"}}), kwtest::InputsPage({})})
    EXPECT_FALSE(keyward::IsNewWebFormStep(page.get(), object, path, kKey));
  EXPECT_TRUE(keyward::IsNewWebFormStep(kwtest::InputsPage({{"otp", "text"}}).get(), object, path, kKey));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Steps, ALoginIsFilledStepByStep) {
  const int object = SaveTwoSteps();

  auto first = kwtest::InputsPage({{"login", "email"}, {"pass", "password", false}});
  auto filled = FillStep(*first, object, 0);
  EXPECT_EQ(filled.step, 1);
  EXPECT_EQ(filled.lastStep, 2);
  EXPECT_EQ(first->Element(kFormless, 0).value, "alice@example.com");
  EXPECT_EQ(first->Element(kFormless, 1).value, "");
  EXPECT_EQ(first->PressedButtons(), std::vector<int>{2});

  auto second = kwtest::InputsPage({{"login", "email", false}, {"pass", "password"}});
  filled = FillStep(*second, object, StepBit(1));
  EXPECT_EQ(filled.step, 2);
  EXPECT_EQ(second->Element(kFormless, 0).value, "");
  EXPECT_EQ(second->Element(kFormless, 1).value, "s3cret");
  EXPECT_EQ(second->PressedButtons(), std::vector<int>{2});

  // Back on the first page after both steps (a wrong password): nothing is
  // filled or pressed again.
  auto again = kwtest::InputsPage({{"login", "email"}});
  filled = FillStep(*again, object, StepBit(1) | StepBit(2));
  EXPECT_EQ(filled.step, 0);
  EXPECT_TRUE(again->changes().empty());

  // A site that renamed its password input: the lone password input.
  auto renamed = kwtest::InputsPage({{"pw-19", "password"}});
  EXPECT_EQ(FillStep(*renamed, object, StepBit(1)).step, 2);
  EXPECT_EQ(renamed->Element(kFormless, 0).value, "s3cret");
}

TEST_F(Steps, TheOneTimeCodeIsTheLastStep) {
  const int object = SaveTwoSteps();
  {
    keyward::db::Database db(path);
    keyward::db::WriteCustomField(db, object, kSecret, "One-time code", "totp", 0, 0, kKey);
  }
  auto page = kwtest::InputsPage({{"otp", "text", true, "", "one-time-code"}});
  const std::time_t before = std::time(nullptr);
  const auto filled = FillStep(*page, object, StepBit(1) | StepBit(2));
  const std::time_t after = std::time(nullptr);
  EXPECT_EQ(filled.step, 3);
  EXPECT_EQ(filled.lastStep, 3);
  const auto secret = keyward::ParseOtpSecret(kSecret);
  const std::string code = page->Element(kFormless, 0).value;
  EXPECT_TRUE(code == keyward::ComputeOtpCode(secret, before).code ||
              code == keyward::ComputeOtpCode(secret, after).code)
      << code;
  EXPECT_EQ(page->PressedButtons(), std::vector<int>{1});
  // The secret is no web form field: a capture of the code page leaves it.
  EXPECT_EQ(Fields(object).size(), 2u);
}

TEST_F(Steps, AStepGoesIntoAWebFormOnly) {
  const int object = NewWebForm();
  auto first = kwtest::InputsPage({{"login", "email", true, "alice@example.com"}});
  keyward::GetWebFormData(first.get(), object, 0, path, kKey, 0);
  auto second = kwtest::InputsPage({{"pass", "password", true, "s3cret"}});
  EXPECT_EQ(keyward::AddWebFormStep(second.get(), object + 1000, path, kKey, 1), 0);
  EXPECT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(Fields(object).size(), 1u);
}

}  // namespace
