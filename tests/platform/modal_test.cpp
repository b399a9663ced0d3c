#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>

#include "platform/gui/application.h"
#include "platform/gui/modal.h"

namespace {

TEST(RunModal, HookDrivesTheDialog) {
  ASSERT_TRUE(platform::EnsureGuiApplication());
  QDialog dialog;
  dialog.setWindowTitle("Title");
  QString seen;
  auto previous = platform::SetRunModalHook([&](QDialog& d) {
    seen = d.windowTitle();
    return 7;
  });
  EXPECT_EQ(platform::RunModal(dialog), 7);
  EXPECT_EQ(seen, "Title");
  platform::SetRunModalHook(previous);
}

TEST(RunModal, WithoutHookRunsExec) {
  QDialog dialog;
  QTimer::singleShot(0, &dialog, [&] { dialog.done(QDialog::Accepted); });
  EXPECT_EQ(platform::RunModal(dialog), QDialog::Accepted);
}

}  // namespace
