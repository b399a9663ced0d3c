// The log-on dialog driven headless through the modal hook, alone and under
// OpenDB.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <functional>

#include "core/crypto/encryption.h"
#include "core/db/params.h"
#include "core/frame/settings.h"
#include "core/logon/logon_dlg.h"
#include "core/logon/open_db.h"
#include "core/logon/users.h"
#include "core/resources/ids.h"
#include "platform/gui/key_state.h"
#include "platform/gui/modal.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/old_database.h"
#include "tests/support/widgets.h"

using keyward::CEncryption;
using keyward::DataKeyEncryption;
using keyward::MakeCheckString;

namespace {

using keyward::CLogOnDlg;
using keyward::db::Database;

namespace ids = keyward::ids;
using kwtest::Control;

// Each test works on its own copy of the database image with no settings file; the hooks a test
// installs are cleared in TearDown so none outlives it.
class LogOnDialog : public testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove(keyward::GetIniFilePath()); }
  void TearDown() override {
    platform::SetRunModalHook(nullptr);
    platform::SetCapsLockProbe(nullptr);
  }
  // Opens the database just for the one call and returns the new user's id, which tests later look
  // up in the user list.
  int AddUser(const std::string& name, const std::string& password) {
    Database db(path);
    return keyward::AddUser(db, name, password, "");
  }
  // Runs OpenDB with the dialog; each step acts on it while it is "open"
  // and the last one closes it.
  keyward::LogOnAnswer RunDialog(std::function<void(CLogOnDlg&)> drive) {
    // The hook stands in for the modal loop: drive acts on the live dialog, and its result() at
    // the end becomes the loop's outcome, which RunLogOnDialog turns into the answer.
    platform::SetRunModalHook([&](QDialog& d) {
      auto& dialog = static_cast<CLogOnDlg&>(d);
      drive(dialog);
      return dialog.result();
    });
    return keyward::RunLogOnDialog(path);
  }
  // Fills the password box and presses OK, as a user would.
  static void Type(CLogOnDlg& dialog, const char* password) {
    Control<QLineEdit>(dialog, ids::kLogOnPassword)->setText(password);
    Control<QPushButton>(dialog, ids::kOk)->click();
  }

  kwtest::TempDir dir;
  // Declared after dir, so the copy is made inside a folder that already exists.
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{"", "", 0};
  kwtest::MessageBoxRecorder boxes;
};

TEST_F(LogOnDialog, ShowsTheDatabaseAndItsActiveUsers) {
  AddUser("Bea", "b");
  const int carl = AddUser("Carl", "c");
  // Carl is flagged with custom_1 = 1, so only Administrator and Bea are listed below.
  Database(path).Execute("UPDATE user SET custom_1 = 1 WHERE user_id = ?", {carl});
  CLogOnDlg dialog(path);
  // The title carries the database's file name, not its folder.
  EXPECT_EQ(dialog.windowTitle(), "Log On to Zorvik PM (test.zorvik)");
  auto* users = Control<QComboBox>(dialog, ids::kLogOnUserList);
  ASSERT_EQ(users->count(), 2);
  EXPECT_EQ(users->itemText(0), "Administrator");
  EXPECT_EQ(users->itemText(1), "Bea");
  EXPECT_EQ(users->currentIndex(), 0);  // lastuserid defaults to 1
  EXPECT_EQ(Control<QLineEdit>(dialog, ids::kLogOnPassword)->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
  dialog.show();
  kwtest::RenderIfAsked(dialog, "logon");

  // The remembered user is gone: the second item.
  keyward::SetSettingsFile(keyward::GetIniFilePath());
  // lastuserid names Carl, who is not listed, so the dialog falls back to the item at index 1,
  // whose id is reported as 2.
  keyward::WriteSettingInt("General", "lastuserid", carl);
  CLogOnDlg again(path);
  EXPECT_EQ(Control<QComboBox>(again, ids::kLogOnUserList)->currentIndex(), 1);
  EXPECT_EQ(again.SelectedUserId(), 2);
}

TEST_F(LogOnDialog, VersionFourListsEveryUser) {
  // Both old formats get three users with user 3 flagged; version 4 still lists all three, version
  // 5 leaves the flagged one out.
  for (int version : {4, 5}) {
    // path is reassigned, so any later fixture call in this test works on the old database.
    path = dir.File("v" + std::to_string(version) + ".zorvik");
    kwtest::MakeOldDatabase(path, version, {.users = 3});
    Database(path).Execute("UPDATE user SET custom_1 = 1 WHERE user_id = 3");
    CLogOnDlg dialog(path);
    EXPECT_EQ(Control<QComboBox>(dialog, ids::kLogOnUserList)->count(), version == 4 ? 3 : 2) << version;
  }
}

TEST_F(LogOnDialog, WrongThenRightPassword) {
  const int bea = AddUser("Bea", "bea's pw");
  int attempts = 0;
  const auto answer = RunDialog([&](CLogOnDlg& dialog) {
    auto* users = Control<QComboBox>(dialog, ids::kLogOnUserList);
    users->setCurrentIndex(users->findData(bea));
    // setCurrentIndex does not emit activated, which Qt sends only for user picks, so the signal
    // is sent by hand for the dialog to react as if Bea had been chosen.
    emit users->activated(users->currentIndex());
    Type(dialog, "guess");
    ++attempts;
    // A wrong password keeps the dialog open, and the text stays selected so the next typing
    // replaces it.
    EXPECT_EQ(dialog.result(), 0);  // still open
    EXPECT_EQ(Control<QLineEdit>(dialog, ids::kLogOnPassword)->selectedText(), "guess");
    dialog.show();
    kwtest::RenderIfAsked(dialog, "logon-after-wrong-password");
    Type(dialog, "bea's pw");
    ++attempts;
  });
  // Both tries happen inside a single modal run.
  EXPECT_EQ(attempts, 2);
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.userKey, "bea's pw");
  EXPECT_EQ(answer.selectedUserId, bea);
  // Only the wrong try shows a box.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(
      boxes.shown[0].text,
      "The password you have typed is incorrect. Letters in passwords must be typed using the correct case. "
      "Retype the password.");
  const CEncryption data = DataKeyEncryption();
  // The failed try is written to the log table, encrypted with the data key.
  EXPECT_EQ(data.Decrypt(kwtest::QueryText(path, "SELECT Information FROM logfile")), "Wrong password");
  keyward::SetSettingsFile(keyward::GetIniFilePath());
  // The chosen user is remembered for the next log-on.
  EXPECT_EQ(keyward::ReadSettingInt("General", "lastuserid", 0), bea);
}

TEST_F(LogOnDialog, OpenDbAsksWhenTheSingleUserHasAPassword) {
  {
    Database db(path);
    // After this the only user has a password.
    keyward::ChangePassword(db, 1, "", "secret");
  }
  platform::SetRunModalHook([&](QDialog& d) {
    Type(static_cast<CLogOnDlg&>(d), "secret");
    return d.result();
  });
  std::string key;
  int id = 0, result = 0;
  // OpenDB gets RunLogOnDialog as the way to show the dialog; with a single user holding a
  // password it still asks, and the typed password comes back as the key.
  keyward::OpenDB(path, key, id, result, 0, nullptr, keyward::RunLogOnDialog);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(key, "secret");
  EXPECT_EQ(id, 1);
}

TEST_F(LogOnDialog, DestructionPassword) {
  const CEncryption data = DataKeyEncryption();
  {
    Database db(path);
    keyward::ChangePassword(db, 1, "", "secret");
    // The "ddsdof" switch is written straight into the table, encrypted with the data key.
    db.Execute("UPDATE param SET value = ? WHERE param_id = 'ddsdof'", {data.Encrypt("1")});
  }
  // Four characters: not a destruction password even when typed exactly.
  keyward::SetDBParam("ddp", "wipe", path, "");
  // "wipe" has four characters, so it is only a wrong password: the file stays and the usual box
  // appears.
  RunDialog([&](CLogOnDlg& dialog) { Type(dialog, "wipe"); });
  EXPECT_TRUE(std::filesystem::exists(path));
  ASSERT_EQ(boxes.shown.size(), 1u);

  keyward::SetDBParam("ddp", "wipe!", path, "");
  // Five characters: the database file is deleted, the log-on fails, and the box shown carries the
  // same wrong-password text, so nothing on screen hints at the wipe.
  const auto answer = RunDialog([&](CLogOnDlg& dialog) { Type(dialog, "wipe!"); });
  EXPECT_FALSE(answer.ok);
  EXPECT_FALSE(std::filesystem::exists(path));
  ASSERT_EQ(boxes.shown.size(), 2u);
  // Only the opening of the message is compared.
  EXPECT_EQ(boxes.shown[1].text.substr(0, 35), "The password you have typed is inco");
}

TEST_F(LogOnDialog, KeyboardAndPasswordDisplayToggle) {
  CLogOnDlg dialog(path);
  EXPECT_FALSE(dialog.KeyboardShown());
  const int height = dialog.height();
  dialog.OnCommand(CLogOnDlg::kCmdKeyboard);
  EXPECT_TRUE(dialog.KeyboardShown());
  // The keyboard panel adds 145 pixels to the dialog's height, and hiding it takes them away
  // again.
  EXPECT_EQ(dialog.height(), height + 145);
  dialog.show();
  kwtest::RenderIfAsked(dialog, "logon-keyboard");
  dialog.OnCommand(CLogOnDlg::kCmdKeyboard);
  EXPECT_EQ(dialog.height(), height);
  keyward::SetSettingsFile(keyward::GetIniFilePath());
  // The -1 default tells a missing setting apart from a stored 0.
  EXPECT_EQ(keyward::ReadSettingInt("General", "showkeyboard", -1), 0);

  dialog.OnCommand(CLogOnDlg::kCmdShowPassword);
  EXPECT_EQ(Control<QLineEdit>(dialog, ids::kLogOnPassword)->echoMode(), QLineEdit::Normal);
  EXPECT_EQ(keyward::ReadSettingInt("General", "showp", -1), 1);
  // A new dialog opens as the settings say.
  dialog.OnCommand(CLogOnDlg::kCmdKeyboard);
  // The keyboard was turned back on just before, so both stored settings are 1 when the new dialog
  // reads them.
  CLogOnDlg next(path);
  EXPECT_TRUE(next.KeyboardShown());
  EXPECT_EQ(Control<QLineEdit>(next, ids::kLogOnPassword)->echoMode(), QLineEdit::Normal);
}

TEST_F(LogOnDialog, KeyboardPanelTypesIntoThePasswordBox) {
  CLogOnDlg dialog(path);
  auto* box = Control<QLineEdit>(dialog, ids::kLogOnPassword);
  box->setText("ab");
  // With the cursor between the two letters, the space key inserts there: "ab" becomes "a b".
  box->setCursorPosition(1);
  auto* key = Control<QPushButton>(dialog, ids::kKeySpace);
  // Stops before clicking if the panel has no space key.
  ASSERT_NE(key, nullptr);
  key->click();
  EXPECT_EQ(box->text(), "a b");
}

TEST_F(LogOnDialog, CapsLockWarningFollowsTheKey) {
  bool caps = false;
  // The probe reads caps each time it is called, so changing caps changes what the dialog sees on
  // its next check.
  platform::SetCapsLockProbe([&] { return std::optional<bool>(caps); });
  CLogOnDlg dialog(path);
  auto* warning = Control<QLabel>(dialog, ids::kLogOnCapsWarning);
  // The dialog is built while the probe says off.
  EXPECT_TRUE(warning->isHidden());
  caps = true;
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_CapsLock, Qt::NoModifier);
  // A Caps Lock release on the password box makes the dialog ask the probe again; the same event
  // object is sent both times.
  QCoreApplication::sendEvent(Control<QLineEdit>(dialog, ids::kLogOnPassword), &release);
  EXPECT_FALSE(warning->isHidden());
  caps = false;
  QCoreApplication::sendEvent(Control<QLineEdit>(dialog, ids::kLogOnPassword), &release);
  EXPECT_TRUE(warning->isHidden());
}

TEST_F(LogOnDialog, VersionTwoUsersLogOnWithTheirOwnPasswords) {
  const std::string databaseKey = "database key of version two";
  int ann = 0, bob = 0;
  {
    Database db(path);
    // The version is written encrypted with the data key.
    db.Execute("UPDATE param SET value = ? WHERE param_id = 'autversion'",
               {DataKeyEncryption().Encrypt("2")});
    // Every user's check string is made from the one database key before the two users are added
    // with it.
    db.Execute("UPDATE user SET check_string = ?", {MakeCheckString(databaseKey)});
    ann = keyward::AddUser(db, "Ann", "ann pw", databaseKey);
    bob = keyward::AddUser(db, "Bob", "bob pw", databaseKey);
  }
  for (const auto& [user, password] : {std::pair{ann, "ann pw"}, std::pair{bob, "bob pw"}}) {
    const auto answer = RunDialog([&](CLogOnDlg& dialog) {
      auto* users = Control<QComboBox>(dialog, ids::kLogOnUserList);
      users->setCurrentIndex(users->findData(user));
      Type(dialog, password);
    });
    EXPECT_TRUE(answer.ok) << user;
    // Here the answer carries the database key, unlike the typed password returned for the image's
    // own format.
    EXPECT_EQ(answer.userKey, databaseKey) << user;
  }
}

}  // namespace
