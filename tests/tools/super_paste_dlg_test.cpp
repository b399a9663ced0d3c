// The super-paste template editor: its menus insert at the caret through
// the clipboard, the speed box and the delay token follow each other, OK
// and Cancel, help, and database errors.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "core/db/objects.h"
#include "core/frame/kwstring.h"
#include "core/options/help.h"
#include "core/resources/ids.h"
#include "core/tools/super_paste.h"
#include "core/tools/super_paste_dlg.h"
#include "keyward/keyward.h"
#include "platform/gui/modal.h"
#include "platform/gui/popup_menu.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/widgets.h"

namespace {

namespace ids = keyward::ids;

using keyward::CSuperPasteDlg;

// Each call looks the control up again by its resource id in the dialog it is given, so these
// helpers always return a widget of the dialog currently running and never one kept from an
// earlier run.
QPlainTextEdit* TemplateBox(QDialog& d) {
  return kwtest::Control<QPlainTextEdit>(d, ids::kSuperPasteTemplate);
}
QLineEdit* SpeedBox(QDialog& d) { return kwtest::Control<QLineEdit>(d, ids::kSuperPasteSpeed); }
QPushButton* Button(QDialog& d, int id) { return kwtest::Control<QPushButton>(d, id); }

// Collects the action texts in menu order, with any "&&" escape kept as it stands, so whole menus
// can be compared as lists.
QStringList Labels(const QMenu& menu) {
  QStringList labels;
  for (const QAction* action : menu.actions()) labels << action->text();
  return labels;
}

// The controls Tab visits, from the template box round to it again.
QStringList TabOrder(QDialog& d) {
  // Follows nextInFocusChain from the template box until the chain comes back to it; the first
  // name listed is therefore the template box's own.
  QStringList order;
  QWidget* w = TemplateBox(d);
  do {
    // Widgets whose focus policy lacks Tab focus are followed through but not listed, so only
    // controls that Tab can land on appear.
    if (w->focusPolicy() & Qt::TabFocus) order << w->objectName();
    w = w->nextInFocusChain();
  } while (w != TemplateBox(d));
  return order;
}

// Each test gets its own copy of the database image in a temporary folder, a session opened on it,
// a recorder for message boxes and one object holding three field values.
class SuperPasteDialog : public testing::Test {
 protected:
  void SetUp() override {
    // The new id is kept in `object`, which Run passes on whenever the test gives no other id.
    object = keyward::CreateNewObject(2, 1);  // a login
    keyward::SetObjectFieldValue("Mail", object, 1);
    keyward::SetObjectFieldValue("joe", object, 9);
    keyward::SetObjectFieldValue("pw", object, 10);
  }
  void TearDown() override {
    // The hooks are process-wide; clearing them stops one test's fakes from answering dialogs,
    // menus or help requests in the next test.
    platform::SetRunModalHook(nullptr);
    platform::SetPopupMenuHook(nullptr);
    keyward::SetHelpHook(nullptr);
  }

  // Runs the editor; drive() plays the user and returns the dialog's result.
  int Run(std::string& tmpl, const std::function<int(CSuperPasteDlg&)>& drive, int objectId = -2) {
    // The hook takes the place of the dialog's own modal loop: drive gets the fully built dialog
    // and its return value becomes the modal result. drive is captured by reference, which holds
    // only while this call is running.
    platform::SetRunModalHook([&](QDialog& d) { return drive(static_cast<CSuperPasteDlg&>(d)); });
    // -2 is the marker for the fixture's object; any other value, -1 included, is passed on as it
    // is. tmpl is in and out: the dialog's final text is written back into it.
    return keyward::RunSuperPaste(tmpl, objectId == -2 ? object : objectId, path);
  }

  // Answers the next menus with the entry of that label; records each menu's labels.
  void Choose(const QString& label) {
    // The hook stays set until it is replaced or TearDown runs, so every menu shown after this
    // call is answered with the same label; returning nullptr is the same as dismissing the menu.
    platform::SetPopupMenuHook([this, label](QMenu& menu, const QPoint& at) -> QAction* {
      menus.push_back(Labels(menu));
      shownAt = at;
      // Only a test's first menu is sized and handed to RenderIfAsked, under a name built from the
      // current test's name.
      if (menus.size() == 1) {
        menu.adjustSize();
        kwtest::RenderIfAsked(menu, QStringLiteral("super_paste_menu_") +
                                        testing::UnitTest::GetInstance()->current_test_info()->name());
      }
      // The match is on the exact action text, so a name containing "&" has to be given in its
      // doubled "&&" form.
      for (QAction* action : menu.actions())
        if (action->text() == label) return action;
      return nullptr;
    });
  }

  // Members are initialised in declaration order: the image is copied into dir, and only then is
  // the session opened on that path. Reordering these members would break that.
  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{path, "user key"};
  // Records every message box raised during the test in place of showing it.
  kwtest::MessageBoxRecorder boxes;
  int object = -1;
  // One entry per menu shown, in the order the menus came up, each holding that menu's labels.
  std::vector<QStringList> menus;
  QPoint shownAt;
};

TEST_F(SuperPasteDialog, OkAndCancelBothHandBackTheText) {
  std::string tmpl = "{DELAY=250}<User Name>{TAB}";
  EXPECT_EQ(
      Run(tmpl,
          [](CSuperPasteDlg& d) {
            EXPECT_EQ(d.windowTitle(), "SuperPaste template");
            EXPECT_EQ(TemplateBox(d)->toPlainText(), "{DELAY=250}<User Name>{TAB}");
            // The speed box is filled from the leading delay token when the dialog opens.
            EXPECT_EQ(SpeedBox(d)->text(), "250");
            d.show();
            QApplication::processEvents();
            kwtest::RenderIfAsked(d, QStringLiteral("super_paste"));
            // Loading the template does not count as an undo step, so the initial text cannot be
            // undone.
            EXPECT_FALSE(TemplateBox(d)->document()->isUndoAvailable());
            // "1" and "2" are the ids this file clicks as OK and Cancel.
            EXPECT_EQ(TabOrder(d), QStringList({"2041", "2042", "2040", "2043", "2045", "1", "2", "2044"}));
            // appendPlainText starts a new line, which is where the "\n" in the expected template
            // comes from.
            TemplateBox(d)->appendPlainText("<Password>");
            return static_cast<int>(QDialog::Accepted);
          }),
      1);
  EXPECT_EQ(tmpl, "{DELAY=250}<User Name>{TAB}\n<Password>");

  // Cancel: the edited text comes back too; the caller ignores it.
  EXPECT_EQ(Run(tmpl,
                [](CSuperPasteDlg& d) {
                  TemplateBox(d)->setPlainText("x");
                  // The click sets the dialog's result, and drive hands that result back as the
                  // modal result, 2 here.
                  Button(d, 2)->click();
                  return d.result();
                }),
            2);
  EXPECT_EQ(tmpl, "x");

  // Unchanged bytes come back as they were, even when they are not UTF-8.
  tmpl = "\xB9 {ENTER}";
  // The bytes are not valid UTF-8, and OK with no edit must still give back the very same bytes.
  Run(tmpl, [](CSuperPasteDlg& d) {
    Button(d, 1)->click();
    return d.result();
  });
  EXPECT_EQ(tmpl, "\xB9 {ENTER}");
  // None of the three runs raised a message box.
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SuperPasteDialog, InsertsAFieldAndAKeyAtTheCaretAndGivesTheClipboardBack) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // A known clipboard value makes it visible whether inserting through the clipboard restores what
  // was there before.
  clipboard->setText("what the user copied");
  std::string tmpl = "ab";
  Run(tmpl, [&](CSuperPasteDlg& d) {
    QPlainTextEdit* box = TemplateBox(d);
    QTextCursor caret = box->textCursor();
    // Position 1 lies between "a" and "b".
    caret.setPosition(1);
    box->setTextCursor(caret);
    Choose("User Name");
    Button(d, ids::kSuperPasteGeneral)->click();
    const QPushButton* general = Button(d, ids::kSuperPasteGeneral);
    // The menu opens at the button's bottom-left corner, in global coordinates.
    EXPECT_EQ(shownAt, general->mapToGlobal(QPoint(0, general->height())));  // below the button
    EXPECT_EQ(box->toPlainText(), "a<User Name>b");
    // 1 + 11 characters of "<User Name>" = 12: the caret ends just after the inserted text.
    EXPECT_EQ(box->textCursor().position(), 12);

    caret.setPosition(12);
    // Anchor 12 and position 13 select "b", which the inserted key token replaces.
    caret.setPosition(13, QTextCursor::KeepAnchor);  // "b" selected: replaced
    box->setTextCursor(caret);
    Choose("{TAB}");
    Button(d, ids::kSuperPasteKey)->click();
    EXPECT_EQ(box->toPlainText(), "a<User Name>{TAB}");
    return static_cast<int>(QDialog::Accepted);
  });
  EXPECT_EQ(tmpl, "a<User Name>{TAB}");
  // One menu per button click, two clicks in all.
  ASSERT_EQ(menus.size(), 2u);
  // The general menu lists only the fields with a value, the three stored in SetUp.
  EXPECT_EQ(menus[0], QStringList({"Subject", "User Name", "Password"}));
  EXPECT_EQ(clipboard->text(), "what the user copied");
}

TEST_F(SuperPasteDialog, EveryKeyEntryInsertsItsOwnToken) {
  const auto tokens = keyward::SuperPasteKeyTokens();
  // The count is pinned, so any token added to or removed from the list shows up here.
  ASSERT_EQ(tokens.size(), 31u);
  for (const char* token : tokens) {
    SCOPED_TRACE(token);
    std::string tmpl;
    // Each run starts from an empty template, so the result must be exactly the chosen token.
    Choose(token);
    Run(tmpl, [](CSuperPasteDlg& d) {
      Button(d, ids::kSuperPasteKey)->click();
      return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_EQ(tmpl, token);
  }
  ASSERT_FALSE(menus.empty());
  QStringList expected;
  for (const char* token : tokens) expected << token;
  // The first run's menu must hold every token, in the order SuperPasteKeyTokens gives them.
  EXPECT_EQ(menus.front(), expected);
  EXPECT_EQ(expected.front(), "{ENTER}");
  EXPECT_EQ(expected.back(), "{BREAK}");
}

TEST_F(SuperPasteDialog, CustomFieldsMenu) {
  std::string tmpl;
  Run(tmpl, [](CSuperPasteDlg& d) {
    // The object has no custom field with a value yet, so the custom button starts disabled.
    EXPECT_FALSE(Button(d, ids::kSuperPasteCustom)->isEnabled());  // no custom field with a value
    EXPECT_TRUE(Button(d, ids::kSuperPasteGeneral)->isEnabled());
    return static_cast<int>(QDialog::Rejected);
  });

  // Names are shown as they stand and always inserted as placeholders, even
  // one that looks like a key token; and every entry can be chosen, not just
  // the first sixty.
  ASSERT_GT(keyward::InsertCustomField(object, "1", "{F1} & more", "string", 0, 1), 0);
  // Together with the field above this makes 61 custom fields.
  for (int i = 0; i < 60; ++i)
    ASSERT_GT(keyward::InsertCustomField(object, "v", "Field " + std::to_string(i), "string", 0, 1), 0);
  // Each pair is the menu label to pick and the text it must insert; the label doubles "&" because
  // menu text uses "&&" for a literal ampersand.
  for (const auto& [label, inserted] :
       {std::pair{"{F1} && more", "<{F1} & more>"}, std::pair{"Field 59", "<Field 59>"}}) {
    SCOPED_TRACE(label);
    Choose(label);
    tmpl.clear();
    Run(tmpl, [](CSuperPasteDlg& d) {
      EXPECT_TRUE(Button(d, ids::kSuperPasteCustom)->isEnabled());
      Button(d, ids::kSuperPasteCustom)->click();
      return static_cast<int>(QDialog::Accepted);
    });
    EXPECT_EQ(tmpl, inserted);
    // Every custom field is listed: 1 + 60 = 61 entries.
    EXPECT_EQ(menus.back().size(), 61);
  }
}

TEST_F(SuperPasteDialog, SpeedBoxAndDelayTokenFollowEachOther) {
  std::string tmpl = "<Password>";
  Run(tmpl, [&](CSuperPasteDlg& d) {
    QPlainTextEdit* box = TemplateBox(d);
    // "<Password>" holds no delay token, so the speed reads 0.
    EXPECT_EQ(SpeedBox(d)->text(), "0");
    box->moveCursor(QTextCursor::End);
    // Changing the box text rewrites the template at once, putting a token in front.
    SpeedBox(d)->setText("250");
    EXPECT_EQ(box->toPlainText(), "{DELAY=250}<Password>");
    // The caret was at the end and stays there even though the text grew at its front.
    EXPECT_EQ(box->textCursor().position(), box->toPlainText().size());  // the caret stays put
    SpeedBox(d)->setText("40");
    EXPECT_EQ(box->toPlainText(), "{DELAY=40}<Password>");

    // An empty box is refused and gets the speed back.
    SpeedBox(d)->setText("");
    // The refusal raises the one message box checked after the run.
    EXPECT_EQ(SpeedBox(d)->text(), "40");
    EXPECT_EQ(box->toPlainText(), "{DELAY=40}<Password>");

    // Editing the token moves the box.
    box->setPlainText("{DELAY=7}<Password>");
    // Replacing the text makes the dialog read the speed from the new leading token.
    EXPECT_EQ(SpeedBox(d)->text(), "7");
    EXPECT_EQ(d.TypingSpeed(), 7u);
    box->setPlainText("<Password>");
    // With no token left, the speed reads 0.
    EXPECT_EQ(SpeedBox(d)->text(), "0");
    box->setPlainText("{DELAY=300}<Password>");
    return static_cast<int>(QDialog::Accepted);
  });
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Please enter a positive integer.");
  EXPECT_EQ(boxes.shown[0].caption, "Zorvik Password Manager");

  // The template saved through OK opens with its speed.
  EXPECT_EQ(tmpl, "{DELAY=300}<Password>");
  Run(tmpl, [](CSuperPasteDlg& d) {
    EXPECT_EQ(SpeedBox(d)->text(), "300");
    // The five-character limit matches the five-digit cap that WithTypingSpeed applies.
    EXPECT_EQ(SpeedBox(d)->maxLength(), 5);
    return static_cast<int>(QDialog::Rejected);
  });
}

TEST_F(SuperPasteDialog, HelpButtonAndF1) {
  std::vector<int> contexts;
  keyward::SetHelpHook([&](int context) { contexts.push_back(context); });
  std::string tmpl;
  Run(tmpl, [](CSuperPasteDlg& d) {
    Button(d, ids::kSuperPasteHelp)->click();
    // F1 in either edit box asks for the same help context as the Help button.
    QTest::keyClick(TemplateBox(d), Qt::Key_F1);
    QTest::keyClick(SpeedBox(d), Qt::Key_F1);
    return static_cast<int>(QDialog::Rejected);
  });
  EXPECT_EQ(contexts, std::vector<int>({1552, 1552, 1552}));
  // Rejecting without any edit leaves the empty template empty.
  EXPECT_TRUE(tmpl.empty());
}

TEST_F(SuperPasteDialog, DatabaseErrorsAreReportedAndNoMenuShown) {
  // A custom field with a value keeps the custom button enabled when the dialog opens.
  ASSERT_GT(keyward::InsertCustomField(object, "1", "PIN", "string", 0, 1), 0);
  Choose("PIN");
  std::string tmpl = "kept";
  Run(tmpl, [&](CSuperPasteDlg& d) {
    EXPECT_TRUE(Button(d, ids::kSuperPasteCustom)->isEnabled());
    // The table is renamed only after opening, so both menu queries fail while the dialog is up.
    keyward::db::Database(path).Execute("ALTER TABLE field RENAME TO field_gone");
    Button(d, ids::kSuperPasteCustom)->click();
    Button(d, ids::kSuperPasteGeneral)->click();
    EXPECT_EQ(TemplateBox(d)->toPlainText(), "kept");
    return static_cast<int>(QDialog::Accepted);
  });
  // Neither failing query leads to a menu, and the template text stays as it was.
  EXPECT_TRUE(menus.empty());
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(
      boxes.shown[0].text,
      "ERROR \xB9 SQLITE_ERROR[1]: no such table: FIELD in function CSuperPasteDlg::OnBnClickedCustom()");
  EXPECT_EQ(
      boxes.shown[1].text,
      "ERROR \xB9 SQLITE_ERROR[1]: no such table: FIELD in function CSuperPasteDlg::OnBnClickedGeneral()");
  // Each message names the SQLite error and the handler in which it occurred.
  EXPECT_EQ(boxes.shown[0].caption, "Zorvik Password Manager");

  // A file that is no database: reported at opening, custom fields off.
  kwtest::WriteFileBytes(path, std::string(4096, 'x'));
  // Filling the whole file with 'x' leaves no SQLite database; the error is raised while the
  // dialog opens, and the custom button stays disabled.
  Run(tmpl, [](CSuperPasteDlg& d) {
    EXPECT_FALSE(Button(d, ids::kSuperPasteCustom)->isEnabled());
    return static_cast<int>(QDialog::Rejected);
  });
  ASSERT_EQ(boxes.shown.size(), 3u);
  EXPECT_EQ(
      boxes.shown[2].text,
      "ERROR \xB9 SQLITE_NOTADB[26]: file is not a database in function CSuperPasteDlg::OnInitDialog()");
}

TEST_F(SuperPasteDialog, ExportAssignsResultAndTemplate) {
  KwString text{"<Password>"};
  int result = -1;
  // The hook is set directly here because RunSuperPasteDlg is called in place of Run.
  platform::SetRunModalHook([](QDialog& d) {
    EXPECT_EQ(TemplateBox(d)->toPlainText(), "<Password>");
    // A speed of 12 puts a token in front of "<Password>", as the final text shows.
    SpeedBox(d)->setText("12");
    return static_cast<int>(QDialog::Accepted);
  });
  // The result and the template are written through the two out pointers.
  RunSuperPasteDlg(&result, &text, object, path.c_str());
  EXPECT_EQ(result, 1);
  EXPECT_EQ(text.text, "{DELAY=12}<Password>");

  platform::SetRunModalHook([](QDialog& d) {
    TemplateBox(d)->setPlainText("dropped");
    return static_cast<int>(QDialog::Rejected);
  });
  RunSuperPasteDlg(&result, &text, object, nullptr);  // the session's database
  EXPECT_EQ(result, 2);
  EXPECT_EQ(text.text, "dropped");
  RunSuperPasteDlg(nullptr, nullptr, object, path.c_str());  // missing out arguments are skipped
  // None of the three calls raised a message box.
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
