/*
 * Exercises the modal-dialog plumbing. RunModal either hands the dialog to a hook set with
 * SetRunModalHook or runs the dialog's own event loop. Message boxes installed by
 * InstallQtMessageBoxes are parented to the active modal dialog. Each test puts back the hook or
 * presenter it changed, so later tests see the defaults.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include "platform/gui/application.h"
#include "platform/gui/modal.h"
#include "platform/msgbox.h"

namespace {

TEST(RunModal, HookDrivesTheDialog) {
  ASSERT_TRUE(platform::EnsureGuiApplication());
  QDialog dialog;
  dialog.setWindowTitle("Title");
  QString seen;
  // The hook's return value becomes RunModal's result, and the dialog is never shown.
  auto previous = platform::SetRunModalHook([&](QDialog& d) {
    seen = d.windowTitle();
    return 7;
  });
  EXPECT_EQ(platform::RunModal(dialog), 7);
  EXPECT_EQ(seen, "Title");
  // SetRunModalHook returns the hook it replaced, which is put back here.
  platform::SetRunModalHook(previous);
}

TEST(RunModal, WithoutHookRunsExec) {
  QDialog dialog;
  // This closes the dialog once its event loop is running; without it exec would wait for the user
  // forever.
  QTimer::singleShot(0, &dialog, [&] { dialog.done(QDialog::Accepted); });
  EXPECT_EQ(platform::RunModal(dialog), QDialog::Accepted);
}

// A box raised while a modal dialog waits belongs to that dialog, so the
// window manager keeps it in front of it.
TEST(QtMessageBoxes, AreOwnedByTheActiveModalDialog) {
  ASSERT_TRUE(platform::EnsureGuiApplication());
  platform::InstallQtMessageBoxes();
  QWidget hiddenMain;
  QDialog dialog(&hiddenMain);
  dialog.setWindowModality(Qt::ApplicationModal);
  dialog.show();
  QPointer<QWidget> owner;
  bool seen = false;
  QTimer poll;
  // MessageBox blocks this thread in its own loop, so the box is found by polling every 10 ms; the
  // poll records the box's parent and clicks OK.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    seen = true;
    owner = box->parentWidget();
    box->button(QMessageBox::Ok)->click();
  });
  poll.start(10);
  QTimer watchdog;
  watchdog.setSingleShot(true);
  // A box still open after ten seconds is rejected, so the test fails instead of hanging.
  QObject::connect(&watchdog, &QTimer::timeout, [] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->reject();
  });
  watchdog.start(10000);
  EXPECT_EQ(platform::MessageBox("Wrong password.", "Caption", platform::MB_OK), platform::IDOK);
  EXPECT_TRUE(seen);
  EXPECT_EQ(owner, &dialog);
  // Resets the presenter that InstallQtMessageBoxes set.
  platform::SetMessageBoxPresenter(nullptr);
}

}  // namespace
