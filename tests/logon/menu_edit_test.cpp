// CMenuEdit: its own context menu, greyed by the box's state, its commands,
// and "&Keyboard" through the secure keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <functional>

#include "core/logon/menu_edit.h"
#include "platform/gui/edit_box.h"
#include "platform/gui/modal.h"
#include "platform/gui/popup_menu.h"

namespace {

using keyward::CMenuEdit;

// "text" for an enabled item, "(text)" for a greyed one, "-" for a separator.
QStringList Items(QMenu& menu) {
  QStringList items;
  for (QAction* a : menu.actions()) {
    // Order follows menu.actions(), so each expected list below must match the menu's items and
    // separators one for one; a greyed item keeps its ampersand inside the parentheses.
    items << (a->isSeparator() ? "-" : a->isEnabled() ? a->text() : "(" + a->text() + ")");
  }
  return items;
}

// The clipboard is the application's own and outlives the fixture, so a test sets it before
// reading it. TearDown clears both hooks because the tests install lambdas that capture their
// locals by reference, and a hook left in place would call into a finished test.
class MenuEdit : public testing::Test {
 protected:
  void TearDown() override {
    platform::SetPopupMenuHook(nullptr);
    platform::SetRunModalHook(nullptr);
  }
  QClipboard* clipboard = QApplication::clipboard();
  CMenuEdit box;
};

// A fresh box per case keeps undo history, selection and the read-only flag from leaking between
// cases. The clipboard is not reset: the first case clears it, the second puts "x" there, and the
// later cases still see that "x", which is why Paste is enabled for them until the read-only case
// greys it.
TEST_F(MenuEdit, ItemsAreGreyedByTheBoxState) {
  const struct {
    const char* name;
    std::function<void(CMenuEdit&, QClipboard*)> setUp;
    QStringList items;
  } cases[] = {
      {"empty box, empty clipboard",
       [](CMenuEdit&, QClipboard* c) { c->clear(); },
       {"(&Undo)", "-", "(Cu&t)", "(&Copy)", "(&Paste)", "(&Delete)", "-", "(Select &All)", "-",
        "&Keyboard"}},
      {"typed text, clipboard text",
       [](CMenuEdit& b, QClipboard* c) {
         c->setText("x");
         // insert, unlike setText in the later cases, leaves an undo step, so only this case shows
         // Undo enabled; it selects nothing, so Cut, Copy and Delete stay greyed.
         b.insert("abc");
       },
       {"&Undo", "-", "(Cu&t)", "(&Copy)", "&Paste", "(&Delete)", "-", "Select &All", "-", "&Keyboard"}},
      {"part selected",
       [](CMenuEdit& b, QClipboard*) {
         b.setText("abc");
         // Selects "ab" of "abc": some text stays unselected, so Select All is still enabled,
         // while the next case selects all three characters and greys it.
         b.setSelection(0, 2);
       },
       {"(&Undo)", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-", "Select &All", "-", "&Keyboard"}},
      {"all selected",
       [](CMenuEdit& b, QClipboard*) {
         b.setText("abc");
         b.selectAll();
       },
       {"(&Undo)", "-", "Cu&t", "&Copy", "&Paste", "&Delete", "-", "(Select &All)", "-", "&Keyboard"}},
      {"read-only with a selection",
       [](CMenuEdit& b, QClipboard*) {
         b.setText("abc");
         // Only "b" is selected; read-only then greys every item that would change the text,
         // Keyboard included, and leaves Copy and Select All.
         b.setSelection(1, 1);
         b.setReadOnly(true);
       },
       {"(&Undo)", "-", "(Cu&t)", "&Copy", "(&Paste)", "(&Delete)", "-", "Select &All", "-", "(&Keyboard)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMenuEdit fresh;
    c.setUp(fresh, clipboard);
    EXPECT_EQ(Items(*fresh.MakeContextMenu()), c.items);
  }
}

TEST_F(MenuEdit, EditCommands) {
  box.setText("hello");
  box.setSelection(1, 3);
  // With "ell" (start 1, length 3 of "hello") selected, Cut leaves "ho" and puts "ell" on the
  // clipboard; Undo then restores "hello".
  box.OnCommand(CMenuEdit::kCut);
  EXPECT_EQ(box.text(), "ho");
  EXPECT_EQ(clipboard->text(), "ell");
  box.OnCommand(CMenuEdit::kUndo);
  EXPECT_EQ(box.text(), "hello");
  // The cursor is put at the end so Paste appends the clipboard's "ell" rather than inserting
  // wherever Undo left it.
  box.setCursorPosition(5);
  box.OnCommand(CMenuEdit::kPaste);
  EXPECT_EQ(box.text(), "helloell");
  box.OnCommand(CMenuEdit::kClear);  // nothing selected: nothing deleted
  EXPECT_EQ(box.text(), "helloell");
  box.OnCommand(CMenuEdit::kSelectAll);
  EXPECT_EQ(box.selectedText(), "helloell");
  box.OnCommand(CMenuEdit::kClear);
  EXPECT_EQ(box.text(), "");
  box.setText("abc");
  box.setSelection(0, 3);
  box.OnCommand(CMenuEdit::kCopy);
  EXPECT_EQ(clipboard->text(), "abc");
}

// Both commands run on a full selection under password style; neither the earlier "before" on the
// clipboard nor the box's text may change, so Cut removes nothing either.
TEST_F(MenuEdit, MaskedTextNeverReachesTheClipboard) {
  clipboard->setText("before");
  platform::SetPasswordStyle(&box, true);
  box.setText("secret");
  box.selectAll();
  box.OnCommand(CMenuEdit::kCopy);
  box.OnCommand(CMenuEdit::kCut);
  EXPECT_EQ(clipboard->text(), "before");
  EXPECT_EQ(box.text(), "secret");
}

// Whatever command reaches a read-only box, its text stays; copying still works.
TEST_F(MenuEdit, AReadOnlyBoxRefusesEveryCommandThatChangesIt) {
  int keyboards = 0;
  // The hook clicks a key and counts its runs; keyboards staying 0 shows the Keyboard command
  // never opened the dialog on a read-only box.
  platform::SetRunModalHook([&](QDialog& d) {
    ++keyboards;
    d.findChild<QPushButton*>("264")->click();  // q
    return QDialog::Accepted;
  });
  clipboard->setText("pasted");
  box.setText("hello");
  // Gives kUndo a step it could revert; "hello!" is then the text every command in the loop must
  // leave.
  box.insert("!");  // something to undo
  box.setReadOnly(true);
  for (int command :
       {CMenuEdit::kUndo, CMenuEdit::kCut, CMenuEdit::kPaste, CMenuEdit::kClear, CMenuEdit::kKeyboard}) {
    SCOPED_TRACE(command);
    // "ell" is selected again on each pass so Cut, Paste and Clear each have selected text to act
    // on.
    box.setSelection(1, 3);
    box.OnCommand(command);
    EXPECT_EQ(box.text(), "hello!");
  }
  EXPECT_EQ(keyboards, 0);
  box.setSelection(0, 5);
  // Copy is the one command still honoured: the first five characters reach the clipboard as
  // "hello".
  box.OnCommand(CMenuEdit::kCopy);
  EXPECT_EQ(clipboard->text(), "hello");
}

// A right click tracks the menu; "&Keyboard" composes the box's text.
TEST_F(MenuEdit, KeyboardFromTheContextMenu) {
  box.setText("ab");
  QStringList offered;
  // Replaces tracking the popup: it records the offered items and returns the last action as if
  // the user had chosen it.
  platform::SetPopupMenuHook([&](QMenu& menu, const QPoint&) -> QAction* {
    offered = Items(menu);
    return menu.actions().back();
  });
  QString seen;
  int answer = QDialog::Accepted;
  platform::SetRunModalHook([&](QDialog& d) {
    // The line edit is read before any click, showing the dialog opens with the box's current
    // text; the hook's return value stands for the dialog's result.
    seen = d.findChild<QLineEdit*>("2041")->text();
    d.findChild<QPushButton*>("288")->click();  // Shift
    d.findChild<QPushButton*>("264")->click();  // q
    return answer;
  });
  auto rightClick = [&] {
    // Sent straight to the box so its context-menu handling runs without a real mouse; the global
    // position is mapped from the same local point.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3), box.mapToGlobal(QPoint(3, 3)));
    QApplication::sendEvent(&box, &event);
  };
  rightClick();
  EXPECT_EQ(offered.back(), "&Keyboard");
  EXPECT_EQ(seen, "ab");
  // The two clicks produce "Q", appended after "ab", with the cursor left after it at position 3.
  EXPECT_EQ(box.text(), "abQ");
  EXPECT_EQ(box.cursorPosition(), 3);

  // A rejected dialog discards what was typed, so the text stays "abQ".
  answer = QDialog::Rejected;
  rightClick();
  EXPECT_EQ(box.text(), "abQ");

  platform::SetPopupMenuHook([](QMenu&, const QPoint&) -> QAction* { return nullptr; });  // dismissed
  rightClick();
  EXPECT_EQ(box.text(), "abQ");
}

}  // namespace
