// The secure keyboard: its key rules on the shared panel, and the dialog's
// text box, backspace, "Show text" and results.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <filesystem>
#include <vector>

#include "core/frame/settings.h"
#include "core/resources/ids.h"
#include "core/tools/secure_keyboard_dlg.h"
#include "core/tools/secure_keyboard_panel.h"
#include "platform/gui/modal.h"
#include "tests/support/widgets.h"

namespace {

namespace ids = keyward::ids;

using keyward::CSecureKeyboardDlg;
using keyward::SecureKeyboardPanel;

// Tests SecureKeyboardPanel directly and the CSecureKeyboardDlg dialog through the platform modal
// hook. Panel tests click keys by id through Key(id), which types into the QLineEdit given to
// SetTarget. They then check the text, the caps and shift state, the checked state of those two
// toggle keys and the caption on the "a" key. Dialog tests install a hook that hands the dialog to
// a lambda playing the user, whose returned result RunSecureKeyboard turns into its bool. The ini
// file is removed before and after each dialog test so the "Show text" setting starts unset.
constexpr int kCaps = 276, kShift = 288, kSpace = 301;
constexpr int kKey1 = 251, kKey2 = 252, kKey7 = 257, kKeyQ = 264, kKeyA = 277;

// Every character key of rows 1 to 4, in table order.
std::vector<int> AllCharacterKeys() {
  // The ids come from the panel's own key table, filtered to character keys, so the order matches
  // the expected strings below.
  std::vector<int> ids;
  for (const auto& key : keyward::SecureKeyboardKeys()) {
    if (key.kind == keyward::KeyKind::Character) ids.push_back(key.id);
  }
  return ids;
}

// Returns first with more appended, to build a click sequence from a prefix and the full key list.
std::vector<int> Then(std::vector<int> first, const std::vector<int>& more) {
  first.insert(first.end(), more.begin(), more.end());
  return first;
}

struct KeyCase {
  const char* name;
  std::vector<int> clicks;
  std::string typed;
  bool caps, shift;
  const char* labelOfA;  // caption of the "a" key afterwards
};

TEST(SecureKeyboardPanel, CapsAndShiftRules) {
  // The rules shown here are as follows. Shift affects one character key and is then released, but
  // space does not release it. Caps is a lasting toggle that shifts digits and punctuation as well
  // as letters. Caps and shift together give the unshifted character.
  const KeyCase cases[] = {
      {"plain keys", AllCharacterKeys(), "`1234567890-=\\qwertyuiop[]asdfghjkl;'zxcvbnm,./", false, false,
       "a"},
      {"caps shifts every key", Then({kCaps}, AllCharacterKeys()),
       "~!@#$%^&*()_+|QWERTYUIOP{}ASDFGHJKL:\"ZXCVBNM<>?", true, false, "A"},
      {"shift is released by one key", {kShift, kKey2, kKey2}, "@2", false, false, "a"},
      {"caps and shift cancel", {kCaps, kShift, kKeyA}, "a", true, false, "A"},
      {"caps on, then 1", {kCaps, kKey1}, "!", true, false, "A"},
      {"space keeps shift", {kShift, kSpace, kKeyQ}, " Q", false, false, "a"},
      {"shifted 7 types one ampersand", {kShift, kKey7}, "&", false, false, "a"},
      {"caps twice is off", {kCaps, kCaps, kKeyA}, "a", false, false, "a"},
      {"shift twice is off", {kShift, kShift, kKeyA}, "a", false, false, "a"},
      {"shift left on", {kShift}, "", false, true, "A"},
      {"caps stays on", {kCaps, kKeyQ, kKeyA}, "QA", true, false, "A"},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    QLineEdit box;
    SecureKeyboardPanel panel;
    panel.SetTarget(&box);
    // A fresh box and panel per case keep caps and shift state from leaking between cases.
    for (int id : c.clicks) panel.Key(id)->click();
    EXPECT_EQ(box.text().toStdString(), c.typed);
    EXPECT_EQ(panel.State().caps, c.caps);
    EXPECT_EQ(panel.State().shift, c.shift);
    EXPECT_EQ(panel.Key(kKeyA)->text().toStdString(), c.labelOfA);
    EXPECT_EQ(panel.Key(kCaps)->isChecked(), c.caps);
    EXPECT_EQ(panel.Key(kShift)->isChecked(), c.shift);
  }
}

TEST(SecureKeyboardPanel, LabelsBlankKeysAndFocus) {
  SecureKeyboardPanel panel;
  EXPECT_EQ(panel.Key(kKey7)->text(), "7");
  panel.Key(kShift)->click();
  EXPECT_EQ(panel.Key(kKey7)->text(), "&&");  // a single "&" on screen
  EXPECT_EQ(panel.Key(287)->text(), "\"");
  // These keys exist but are disabled and blank.
  for (int blank : {315, 319, 317, 313, 311}) {
    SCOPED_TRACE(blank);
    ASSERT_NE(panel.Key(blank), nullptr);
    EXPECT_FALSE(panel.Key(blank)->isEnabled());
    EXPECT_TRUE(panel.Key(blank)->text().isEmpty());
  }
  EXPECT_EQ(panel.Key(2040), nullptr);  // no backspace key of its own
  EXPECT_EQ(panel.Key(kSpace)->text(), "Space");
  // Keys never take the focus from the box they type into.
  for (const auto& key : keyward::SecureKeyboardKeys())
    EXPECT_EQ(panel.Key(key.id)->focusPolicy(), Qt::NoFocus);
}

TEST(SecureKeyboardPanel, TypesOverTheSelectionAndAtTheCaret) {
  QLineEdit box("hello");
  SecureKeyboardPanel panel;
  panel.SetTarget(&box);
  QStringList typed;
  QObject::connect(&panel, &SecureKeyboardPanel::Typed, [&](const QString& t) { typed << t; });
  // This selects "ell": a typed key replaces the selection and leaves the caret just after the new
  // character. Typed is emitted once per key with the text inserted.
  box.setSelection(1, 3);  // "ell"
  panel.Key(kKeyQ)->click();
  EXPECT_EQ(box.text(), "hqo");
  EXPECT_EQ(box.cursorPosition(), 2);
  box.setCursorPosition(0);
  panel.Key(kKeyA)->click();
  EXPECT_EQ(box.text(), "ahqo");
  EXPECT_EQ(box.cursorPosition(), 1);
  EXPECT_EQ(typed, QStringList({"q", "a"}));
}

// The dialog run through the modal hook: `drive` plays the user.
class KeyboardDialog : public testing::Test {
 protected:
  void SetUp() override { RemoveSettings(); }
  void TearDown() override {
    platform::SetRunModalHook(nullptr);
    RemoveSettings();
  }
  static void RemoveSettings() {
    std::error_code ignored;
    std::filesystem::remove(keyward::GetIniFilePath(), ignored);
  }

  // Runs the keyboard on text; the hook hands the dialog to drive(), which
  // returns the dialog's result.
  template <typename Drive>
  bool Run(QString& text, Drive drive) {
    // The hook receives a QDialog&, and this test knows it is the keyboard dialog. drive is
    // captured by reference, so the hook is valid only during this call, and TearDown clears it.
    platform::SetRunModalHook([&](QDialog& d) { return drive(static_cast<CSecureKeyboardDlg&>(d)); });
    return keyward::RunSecureKeyboard(text);
  }

  static QLineEdit* TextBox(QDialog& d) { return kwtest::Control<QLineEdit>(d, ids::kKeyboardText); }
  // Keys are found by an object name equal to their id as a decimal string.
  static void Click(QDialog& d, int id) { d.findChild<QPushButton*>(QString::number(id))->click(); }
  static QCheckBox* ShowText(QDialog& d) { return kwtest::Control<QCheckBox>(d, ids::kKeyboardShowText); }
};

TEST_F(KeyboardDialog, OkGivesTheComposedTextCancelKeepsIt) {
  QString text = "pa";
  EXPECT_TRUE(Run(text, [](CSecureKeyboardDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Keyboard");
    EXPECT_EQ(TextBox(d)->text(), "pa");
    EXPECT_EQ(TextBox(d)->cursorPosition(), 2);
    Click(d, kShift);
    Click(d, kKey1);
    Click(d, kKey1);
    return static_cast<int>(QDialog::Accepted);
  }));
  EXPECT_EQ(text, "pa!1");

  EXPECT_FALSE(Run(text, [](CSecureKeyboardDlg& d) {
    // Q is typed, but rejecting leaves the caller's text as it was, and Run returns false.
    Click(d, kKeyQ);
    return static_cast<int>(QDialog::Rejected);
  }));
  EXPECT_EQ(text, "pa!1");
}

TEST_F(KeyboardDialog, Backspace) {
  QString text = "abcd";
  Run(text, [](CSecureKeyboardDlg& d) {
    QLineEdit* box = TextBox(d);
    // With no selection, backspace deletes the character before the caret. With a selection, it
    // deletes the selection and leaves the caret where it began.
    Click(d, ids::kKeyboardBackspace);
    EXPECT_EQ(box->text(), "abc");
    box->setSelection(0, 2);
    Click(d, ids::kKeyboardBackspace);
    EXPECT_EQ(box->text(), "c");
    EXPECT_EQ(box->cursorPosition(), 0);
    Click(d, ids::kKeyboardBackspace);  // at the start: nothing to delete
    EXPECT_EQ(box->text(), "c");
    Click(d, kShift);
    Click(d, ids::kKeyboardBackspace);  // keeps Shift
    EXPECT_TRUE(d.Keys()->State().shift);
    Click(d, kKeyA);
    EXPECT_EQ(box->text(), "Ac");
    return static_cast<int>(QDialog::Accepted);
  });
  EXPECT_EQ(text, "Ac");
}

TEST_F(KeyboardDialog, ShowTextFollowsAndWritesTheSetting) {
  QString text = "secret";
  auto readSetting = [] {
    // The reader is pointed at the ini file again each time so it sees what the dialog just wrote.
    keyward::SetSettingsFile(keyward::GetIniFilePath());
    return keyward::ReadSettingInt("General", "showp2", -1);
  };
  // No setting: the text is shown and the box ticked.
  Run(text, [&](CSecureKeyboardDlg& d) {
    EXPECT_TRUE(ShowText(d)->isChecked());
    EXPECT_EQ(TextBox(d)->echoMode(), QLineEdit::Normal);
    ShowText(d)->click();
    EXPECT_FALSE(ShowText(d)->isChecked());
    EXPECT_EQ(TextBox(d)->echoMode(), QLineEdit::Password);
    QLineEdit* box = TextBox(d);
    EXPECT_EQ(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box), '*');
    return static_cast<int>(QDialog::Rejected);
  });
  // Unticking writes 0 to "showp2" in the General section even though the dialog was cancelled.
  EXPECT_EQ(readSetting(), 0);
  // The next dialog opens masked; a click shows the text again.
  Run(text, [&](CSecureKeyboardDlg& d) {
    EXPECT_FALSE(ShowText(d)->isChecked());
    EXPECT_EQ(TextBox(d)->echoMode(), QLineEdit::Password);
    ShowText(d)->click();
    EXPECT_TRUE(ShowText(d)->isChecked());
    EXPECT_EQ(TextBox(d)->echoMode(), QLineEdit::Normal);
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_EQ(readSetting(), 1);
}

TEST_F(KeyboardDialog, OpensWithTheCaretAfterTheText) {
  CSecureKeyboardDlg dialog("pass");
  // processEvents lets events posted by show() be handled before the selection and caret are
  // checked.
  dialog.show();
  QApplication::processEvents();
  EXPECT_FALSE(TextBox(dialog)->hasSelectedText());  // a first key adds, never replaces
  EXPECT_EQ(TextBox(dialog)->cursorPosition(), 4);
  EXPECT_FALSE(dialog.Keys()->State().caps || dialog.Keys()->State().shift);
}

TEST_F(KeyboardDialog, TabOrderSkipsTheKeys) {
  QString text;
  Run(text, [](CSecureKeyboardDlg& d) {
    std::vector<QString> order;
    QWidget* w = TextBox(d);
    // Walks the focus chain from the text box back round to it, collecting enabled widgets that
    // take tab focus. The keys use NoFocus, so none of them should appear.
    do {
      if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) order.push_back(w->objectName());
      w = w->nextInFocusChain();
    } while (w != TextBox(d));
    EXPECT_EQ(order, (std::vector<QString>{"2041", "2136", "1", "2"}));
    return static_cast<int>(QDialog::Rejected);
  });
}

}  // namespace
