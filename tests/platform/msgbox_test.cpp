/*
 * Checks the Windows-style MessageBox shim. It covers how the answer given without a window is
 * chosen from the style bits, what a recording hook sees of each box, and what is printed to
 * stderr when no presenter is set.
 */
#include <gtest/gtest.h>

#include "platform/msgbox.h"
#include "tests/support/message_boxes.h"

namespace {

using namespace platform;

TEST(MessageBox, DefaultAnswerFollowsStyle) {
  const struct {
    unsigned style;
    int answer;
  } cases[] = {
      {MB_OK, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_OK | MB_DEFBUTTON3, IDOK},  // no third button: the first
  };
  // MB_DEFBUTTON2 and MB_DEFBUTTON3 pick the second or third button of the style's set, and a
  // default button the style lacks falls back to the first.
  for (const auto& c : cases) EXPECT_EQ(MessageBoxDefaultAnswer(c.style), c.answer) << c.style;
}

TEST(MessageBox, HookSeesTextAndAnswers) {
  kwtest::MessageBoxRecorder boxes;
  boxes.Answer(IDNO);
  EXPECT_EQ(MessageBox("Delete?", "Caption", MB_YESNO), IDNO);
  // With no style given, the box is an OK box.
  EXPECT_EQ(MessageBox("Done", "Caption"), IDOK);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text, "Delete?");
  EXPECT_EQ(boxes.shown[0].caption, "Caption");
  EXPECT_EQ(boxes.shown[0].style, MB_YESNO);
}

TEST(MessageBox, WithoutWindowPrintsAndAnswersDefault) {
  testing::internal::CaptureStderr();
  const int answer = MessageBox("Database error \xB9 x", "Zorvik Password Manager", MB_YESNO | MB_DEFBUTTON2);
  const std::string printed = testing::internal::GetCapturedStderr();
  // With no presenter, the answer is the style's default, here the second button, No.
  EXPECT_EQ(answer, IDNO);
  // The caption, a colon and the text are printed, and the lone byte that is not UTF-8 is
  // converted to UTF-8 first.
  EXPECT_EQ(printed, "Zorvik Password Manager: Database error \xE2\x84\x96 x\n");
}

}  // namespace
