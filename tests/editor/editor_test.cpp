// The object editor and its details page, driven headless.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "core/crypto/encryption.h"
#include "core/db/dates.h"
#include "core/db/field_ids.h"
#include "core/db/objects.h"
#include "core/db/template_ids.h"
#include "core/editor/choose_icon_dlg.h"
#include "core/editor/details_page.h"
#include "core/editor/template_dlg.h"
#include "core/editor/template_tab.h"
#include "core/logon/menu_edit.h"
#include "core/logon/rights.h"
#include "core/options/hyperlink.h"
#include "core/resources/ids.h"
#include "platform/gui/date_picker.h"
#include "platform/gui/modal.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/widgets.h"

using keyward::CEncryption;
using keyward::DataKeyEncryption;

namespace {

namespace ids = keyward::ids;

using keyward::CTemplateDlg;
using keyward::db::Database;

using kwtest::Dump;

// Run installs a modal hook that catches every dialog the code under test runs modally. For the
// editor it calls drive and then closes it with OK or Cancel. Any other dialog goes to nested, if
// one is set. TearDown removes the hook so that no later test reaches this fixture's lambda.
class Editor : public testing::Test {
 protected:
  void TearDown() override { platform::SetRunModalHook(nullptr); }

  // Runs the editor; drive acts on it, then it closes with OK or Cancel.
  keyward::EditorOutcome Run(int templateId, int objectId, int isNew, bool ok,
                             std::function<void(CTemplateDlg&)> drive = nullptr) {
    // The hook stays installed for the whole RunObjectEditor call. Dialogs opened by the editor
    // itself, such as the icon chooser, pass through it too, which is how nested reaches them.
    platform::SetRunModalHook([&](QDialog& d) {
      if (auto* editor = dynamic_cast<CTemplateDlg*>(&d)) {
        if (drive) drive(*editor);
        editor->done(ok ? QDialog::Accepted : QDialog::Rejected);
      } else if (nested) {
        nested(d);
      }
      // The modal runner receives whatever result the dialog ends with. For the editor this is the
      // code passed to done. For nested dialogs it is whatever their handler left.
      return d.result();
    });
    return keyward::RunObjectEditor(templateId, objectId, isNew, 1);
  }

  static keyward::CTemplatePgDetails* Details(CTemplateDlg& dialog) {
    // findChild returns the first matching descendant, or null when the template has no details
    // page.
    return dialog.findChild<keyward::CTemplatePgDetails*>();
  }
  // Makes the details page current (the second tab of a web form).
  static void ShowDetails(CTemplateDlg& dialog) { dialog.Tabs()->setCurrentWidget(Details(dialog)); }

  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{path, "user key", 1};
  kwtest::MessageBoxRecorder boxes;
  // When this is null, dialogs other than the editor come back from the hook with their result
  // untouched.
  std::function<void(QDialog&)> nested;  // answers dialogs the editor opens
  // Built once by an immediately invoked lambda so that the member can stay const. It is keyed
  // like the session and decrypts user-keyed log columns.
  const CEncryption user = [] {
    CEncryption e;
    e.SetKey("user key");
    return e;
  }();
};

TEST_F(Editor, NewContactCancelledLeavesTheDatabaseAsBefore) {
  // Cancelling a new contact gives result 2. The object still got a positive id while the editor
  // was open, yet the dump is unchanged, and the next creation reuses that id, so the new row was
  // fully undone.
  keyward::CurrentSession().rights.fill(1);
  const std::string before = Dump(path);
  const auto outcome = Run(5, -1, 1, false);
  EXPECT_EQ(outcome.result, 2);
  EXPECT_GT(outcome.objectId, 0);
  EXPECT_EQ(Dump(path), before);
  // A second object made after it gets the next id as if nothing happened.
  EXPECT_EQ(keyward::CreateNewObject(5, 1), outcome.objectId);
}

// Every editor opens with the focus in the name box of its first page, new
// or not, so that typing starts there.
TEST_F(Editor, OpensWithTheFocusInTheNameOfItsFirstPage) {
  keyward::CurrentSession().rights.fill(1);
  // Templates that use the generic field boxes name their subject box kFieldsBoxBase plus the
  // subject field id; contact and web form have their own ids.
  const struct {
    int templateId;
    int nameBox;
  } cases[] = {
      {keyward::kTemplateLogin, ids::kFieldsBoxBase + keyward::kFieldSubject},
      {keyward::kTemplateNote, ids::kFieldsBoxBase + keyward::kFieldSubject},
      {keyward::kTemplateCreditCard, ids::kFieldsBoxBase + keyward::kFieldSubject},
      {keyward::kTemplateContact, ids::kContactSubject},
      {keyward::kTemplateWebForm, ids::kWebFormSubject},
  };
  for (const auto& c : cases) {
    for (const int isNew : {1, 0}) {
      SCOPED_TRACE(std::to_string(c.templateId) + (isNew ? " new" : " stored"));
      // Each template is opened twice, once new with id -1 and once on a stored object.
      const int objectId = isNew ? -1 : keyward::CreateNewObject(c.templateId, 1);
      QString focused;
      Run(c.templateId, objectId, isNew, false, [&](CTemplateDlg& dialog) {
        // The dialog is shown, made active and its pending events processed before reading
        // focusWidget. The focused control's objectName holds its id as decimal text, which is
        // what the expectation compares.
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
        if (QWidget* widget = dialog.focusWidget()) focused = widget->objectName();
      });
      EXPECT_EQ(focused, QString::number(c.nameBox));
    }
  }
}

// Esc (and Cancel) close an untouched editor at once; with something typed
// they ask first, No being the default, and No keeps the editor and what was
// typed. A reject from outside (Lock) never asks.
TEST_F(Editor, EscWithChangesAsksBeforeDiscardingThem) {
  keyward::CurrentSession().rights.fill(1);
  // All three steps reopen the same stored login, named "Mail", and the dump taken here must match
  // after each of them.
  const int login = keyward::CreateNewObject(keyward::kTemplateLogin, 1);
  keyward::SetObjectFieldValue("Mail", login, keyward::kFieldSubject);
  const std::string before = Dump(path);
  const auto escape = [](CTemplateDlg& dialog) {
    // The key goes to the focused widget when there is one, so Esc travels the same path as a real
    // key press.
    QTest::keyClick(dialog.focusWidget() != nullptr ? dialog.focusWidget() : &dialog, Qt::Key_Escape);
  };
  const auto nameBox = [](CTemplateDlg& dialog) {
    return kwtest::Control<QLineEdit>(dialog, ids::kFieldsBoxBase + keyward::kFieldSubject);
  };
  // Answers are queued before each run, one per expected question. The questions count and the
  // closed flag give what the step should observe after Esc.
  struct Step {
    const char* description;
    bool type;
    std::vector<int> answers;  // to the question, in turn
    size_t questions;
    bool closed;
  } steps[] = {
      {"untouched: closes at once", false, {}, 0, true},
      {"typed, No: stays with the text", true, {platform::IDNO}, 1, false},
      {"typed, Yes: closes", true, {platform::IDYES}, 1, true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.description);
    boxes.shown.clear();
    for (int answer : step.answers) boxes.Answer(answer);
    bool closed = false;
    QString left;
    // This hook replaces Run's. It shows the editor, appends " typed" to the name in the typing
    // steps, and presses Esc. It records whether the editor closed and what the name box held. If
    // the editor is still open, it then rejects it without a question, so every step ends with
    // result 2.
    platform::SetRunModalHook([&](QDialog& d) {
      auto& dialog = dynamic_cast<CTemplateDlg&>(d);
      dialog.show();
      QApplication::setActiveWindow(&dialog);
      if (step.type) {
        QTest::keyClick(nameBox(dialog), Qt::Key_End);
        QTest::keyClicks(nameBox(dialog), " typed");
      }
      escape(dialog);
      closed = !dialog.isVisible();
      left = nameBox(dialog)->text();
      if (!closed) dialog.reject();  // as Lock does: no question
      return d.result();
    });
    const auto outcome = keyward::RunObjectEditor(keyward::kTemplateLogin, login, 0, 1);
    EXPECT_EQ(outcome.result, 2);
    EXPECT_EQ(closed, step.closed);
    ASSERT_EQ(boxes.shown.size(), step.questions);
    if (step.questions > 0) {
      EXPECT_EQ(boxes.shown[0].text, "Discard the changes made to this object?");
      // A set MB_DEFBUTTON2 bit makes the second button, No, the default.
      EXPECT_NE(boxes.shown[0].style & platform::MB_DEFBUTTON2, 0u) << "No is the default";
    }
    if (!step.closed) {
      EXPECT_EQ(left, "Mail typed");
    }
    // Even the Yes step leaves the dump unchanged, since discarding saves nothing.
    EXPECT_EQ(Dump(path), before);
  }
}

TEST_F(Editor, OkWithoutChangesKeepsTheNewObjectAndWritesNothingMore) {
  std::string afterCreate;
  // For a new object the row is created when the editor opens, so the dump is taken inside drive.
  // The final dump must equal that one: OK keeps the created object but writes nothing more, and
  // changed stays 0.
  const auto outcome = Run(5, -1, 1, true, [&](CTemplateDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Contact");
    ASSERT_NE(Details(dialog), nullptr);
    // The first page is loaded on opening, unlike later pages, which load only when first shown.
    EXPECT_TRUE(dialog.Tabs()->Page(0)->Loaded());  // the first page is shown
    afterCreate = Dump(path);
  });
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.changed, 0);
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object WHERE object_id = ?", {outcome.objectId}), 1);
  EXPECT_EQ(Dump(path), afterCreate);
}

TEST_F(Editor, CtrlTabCyclesAndPagesNeverShownWriteNothing) {
  const int object = keyward::CreateNewObject(7, 1);
  const std::string before = Dump(path);
  // Template 7 has four tabs, and its details page stays unloaded until it is made current. The
  // next-page action walks the tabs 0, 1, 2, 3 and back to 0. Visiting the details page loads it,
  // but with nothing edited OK reports changed 0 and the dump is unchanged.
  const auto outcome = Run(7, object, 0, true, [](CTemplateDlg& dialog) {
    auto* tabs = dialog.Tabs();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "General");
    EXPECT_EQ(tabs->tabText(1), "Details");
    EXPECT_EQ(tabs->tabText(2), "Files");
    EXPECT_EQ(tabs->tabText(3), "Custom field");
    EXPECT_FALSE(Details(dialog)->Loaded());
    QAction* next = dialog.findChild<QAction*>(QString::number(ids::kEditorNextPage));
    ASSERT_NE(next, nullptr);
    next->trigger();
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_TRUE(Details(dialog)->Loaded());
    next->trigger();
    EXPECT_EQ(tabs->currentIndex(), 2);
    next->trigger();
    EXPECT_EQ(tabs->currentIndex(), 3);
    next->trigger();  // from the last page to the first
    EXPECT_EQ(tabs->currentIndex(), 0);
  });
  EXPECT_EQ(outcome.changed, 0);
  EXPECT_EQ(Dump(path), before);

  // Never shown: the details page is never loaded and saves nothing.
  Run(7, object, 0, true, [](CTemplateDlg& dialog) { EXPECT_FALSE(Details(dialog)->Loaded()); });
  EXPECT_EQ(Dump(path), before);
}

TEST_F(Editor, ATemplateTheDatabaseLacksGetsNoPages) {
  const int object = keyward::CreateNewObject(2, 1);
  // An object of template 2 is opened under template id 42, which the database lacks. No tabs are
  // built, PageCount reports -1 rather than 0, and the title is empty. OK still returns 1 with
  // changed 0.
  const auto outcome = Run(42, object, 0, true, [](CTemplateDlg& dialog) {
    EXPECT_EQ(dialog.Tabs()->count(), 0);
    EXPECT_EQ(dialog.Tabs()->PageCount(), -1);
    EXPECT_EQ(dialog.windowTitle(), "");
  });
  EXPECT_EQ(outcome.result, 1);
  EXPECT_EQ(outcome.changed, 0);
}

TEST_F(Editor, WithoutTheEditRightDetailsAreDisabled) {
  keyward::CurrentSession().rights.fill(1);
  keyward::CurrentSession().rights[keyward::kRightEdit] = 0;
  const int object = keyward::CreateNewObject(7, 1);
  Run(7, object, 0, true, [](CTemplateDlg& dialog) {
    // With kRightEdit cleared, every listed control must exist and be disabled, while the created
    // field stays enabled.
    for (int id : {1128, 1129, 1221, 308, 309, 1258, 1257, 1087}) {
      auto* control = kwtest::Control<QWidget>(dialog, id);
      ASSERT_NE(control, nullptr) << id;
      EXPECT_FALSE(control->isEnabled()) << id;
    }
    EXPECT_TRUE(kwtest::Control<QWidget>(dialog, ids::kDetailsCreated)->isEnabled());
  });
}

class DetailsPage : public Editor {
 protected:
  // Grants all rights and creates the template-7 object that each test opens, with nothing set in
  // its fields.
  void SetUp() override {
    keyward::CurrentSession().rights.fill(1);
    object = keyward::CreateNewObject(7, 1);
  }
  std::string Field(int fieldId) { return keyward::GetObjectFieldValue(object, fieldId, path, "user key"); }
  int object = -1;
};

TEST_F(DetailsPage, ExpirySetByDaysAndClearedByZero) {
  // Typing 30 into the empty days box sets an expiry 30 days out. OK saves it with changed 1 and
  // also writes the stamp: field 6 becomes "1" and field 5 is filled.
  auto outcome = Run(7, object, 0, true, [](CTemplateDlg& dialog) {
    ShowDetails(dialog);
    auto* days = kwtest::Control<QLineEdit>(dialog, ids::kDetailsDays);
    EXPECT_EQ(days->text(), "0");
    EXPECT_TRUE(kwtest::Control<platform::CheckedDatePicker>(dialog, 1128)->IsNull());  // no expiry yet
    days->selectAll();
    QTest::keyClicks(days, "30");
    dialog.show();
    kwtest::RenderIfAsked(dialog, "editor-details");
  });
  EXPECT_EQ(outcome.changed, 1);
  std::time_t expiry = 0;
  ASSERT_TRUE(keyward::ParseStoredDate(Field(8), expiry));
  // 30 * 86400 = 2,592,000 seconds; 120 seconds of slack covers the run time between typing and
  // checking.
  EXPECT_NEAR(static_cast<double>(expiry - std::time(nullptr)), 30 * 86400.0, 120.0);
  EXPECT_EQ(Field(6), "1");
  EXPECT_FALSE(Field(5).empty());

  // Reopened: 30 days shown; typing 0 clears the date.
  outcome = Run(7, object, 0, true, [](CTemplateDlg& dialog) {
    ShowDetails(dialog);
    auto* days = kwtest::Control<QLineEdit>(dialog, ids::kDetailsDays);
    EXPECT_EQ(days->text(), "30");
    days->selectAll();
    QTest::keyClicks(days, "0");
    // Typing 0 clears the date picker at once, before any save.
    EXPECT_TRUE(kwtest::Control<platform::CheckedDatePicker>(dialog, 1128)->IsNull());
  });
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(Field(8), "");
  // The cleared field is stored as a single newline, which Field reads back as an empty string.
  EXPECT_EQ(
      kwtest::QueryText(path, "SELECT value FROM object_data WHERE object_id = ? AND field_id = 8", {object}),
      "\n");

  // Opened and closed with OK untouched: nothing written, even with an expiry.
  keyward::SetObjectFieldValue(keyward::FormatStoredDate(std::time(nullptr) + 5 * 86400), object, 8);
  const std::string before = Dump(path);
  outcome = Run(7, object, 0, true, ShowDetails);
  EXPECT_EQ(outcome.changed, 0);
  EXPECT_EQ(Dump(path), before);
}

// A days box without a whole number is refused at OK before any page saves;
// the editor stays open for the user to mend it.
TEST_F(DetailsPage, ADaysBoxWithoutANumberIsRefusedAndTheEditorStaysOpen) {
  // Neither an empty box nor a lone minus sign is a whole number. The subject is renamed as well,
  // so an unchanged dump proves the refusal comes before any page saves.
  for (const char* typed : {"", "-"}) {
    SCOPED_TRACE(typed);
    boxes.shown.clear();
    const std::string before = Dump(path);
    const auto outcome = Run(7, object, 0, false, [&](CTemplateDlg& dialog) {
      ShowDetails(dialog);
      kwtest::Control<QLineEdit>(dialog, ids::kWebFormSubject)
          ->setText("Renamed");  // the general page has a change too
      auto* days = kwtest::Control<QLineEdit>(dialog, ids::kDetailsDays);
      days->selectAll();
      QTest::keyClick(days, Qt::Key_Backspace);
      QTest::keyClicks(days, typed);
      EXPECT_EQ(days->text(), typed);
      // Calling done with Accepted runs the editor's OK check directly. The check refuses: okFlag
      // and result stay 0, and the details tab is made current with one message shown. Run's own
      // done with Rejected then cancels, giving result 2.
      dialog.done(QDialog::Accepted);
      EXPECT_EQ(dialog.okFlag, 0);
      EXPECT_EQ(dialog.result(), 0);  // still open
      EXPECT_EQ(dialog.Tabs()->currentWidget(), Details(dialog));
      ASSERT_EQ(boxes.shown.size(), 1u);
      EXPECT_EQ(boxes.shown[0].text, "Please enter a whole number of days from -99999 to 99999.");
      EXPECT_EQ(Dump(path), before);  // no page saved
    });
    EXPECT_EQ(outcome.result, 2);
    EXPECT_EQ(Dump(path), before);
  }

  // Mended, OK saves.
  const auto outcome = Run(7, object, 0, true, [](CTemplateDlg& dialog) {
    ShowDetails(dialog);
    auto* days = kwtest::Control<QLineEdit>(dialog, ids::kDetailsDays);
    days->selectAll();
    QTest::keyClick(days, Qt::Key_Backspace);
    QTest::keyClicks(days, "5");
  });
  EXPECT_EQ(outcome.result, 1);
  std::time_t expiry = 0;
  ASSERT_TRUE(keyward::ParseStoredDate(Field(8), expiry));
  EXPECT_NEAR(static_cast<double>(expiry - std::time(nullptr)), 5 * 86400.0, 120.0);
}

TEST_F(DetailsPage, BookmarkListAndItsQuestion) {
  // Qt's combo box emits activated only for user choices, not for setCurrentIndex, so the signal
  // is emitted by hand. After the No answer the selection returns to -1 and no bookmark row
  // exists.
  Run(7, object, 0, false, [&](CTemplateDlg& dialog) {
    ShowDetails(dialog);
    auto* list = kwtest::Control<QComboBox>(dialog, ids::kDetailsBookmark);
    // A web form has none of fields 9 to 12: actions 1, 2 and 7.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(0), "Open:Current object");
    EXPECT_EQ(list->itemText(1), "Copy:Current object 'Subject' field");
    EXPECT_EQ(list->itemText(2), "Go to current object");
    EXPECT_EQ(list->currentIndex(), -1);
    boxes.Answer(platform::IDNO);
    list->setCurrentIndex(2);
    emit list->activated(2);
    EXPECT_EQ(list->currentIndex(), -1);
  });
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Do you want to add this object to your bookmarks?");
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM bookmarks"), 0);

  // Yes: stored at once, whatever the editor's outcome.
  Run(7, object, 0, false, [&](CTemplateDlg& dialog) {
    ShowDetails(dialog);
    auto* list = kwtest::Control<QComboBox>(dialog, ids::kDetailsBookmark);
    boxes.Answer(platform::IDYES);
    list->setCurrentIndex(2);
    emit list->activated(2);
  });
  EXPECT_EQ(
      kwtest::QueryInt(path, "SELECT action FROM bookmarks WHERE user_id = 1 AND object_id = ?", {object}),
      7);
}

TEST_F(DetailsPage, IconChoiceAndColours) {
  // For the icon chooser, nested clicks its no-icon button. The page's icon button then reads
  // "No", and OK stores -1 in object.icon.
  nested = [](QDialog& d) {
    if (auto* chooser = dynamic_cast<CChooseIconDlg*>(&d))
      kwtest::Control<QPushButton>(*chooser, ids::kChooseIconNoIcon)->click();
  };
  const auto outcome = Run(7, object, 0, true, [](CTemplateDlg& dialog) {
    ShowDetails(dialog);
    kwtest::Control<QToolButton>(dialog, ids::kDetailsIcon)->click();
    EXPECT_EQ(kwtest::Control<QToolButton>(dialog, ids::kDetailsIcon)->text(), "No");
  });
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT icon FROM object WHERE object_id = ?", {object}), -1);
}

TEST_F(DetailsPage, SaveIsOneTransaction) {
  // The same aborting trigger, reached through the page. The days box changes field 8 first, and
  // the icon change then fails on the object table. The editor reports changed 0 and shows one
  // error box, and the unchanged dump shows field 8 was rolled back too.
  Database(path).Execute(
      "CREATE TRIGGER frozen BEFORE UPDATE ON object BEGIN SELECT RAISE(ABORT, 'frozen'); END");
  nested = [](QDialog& d) {
    if (auto* chooser = dynamic_cast<CChooseIconDlg*>(&d))
      kwtest::Control<QPushButton>(*chooser, ids::kChooseIconNoIcon)->click();
  };
  const std::string before = Dump(path);
  const auto outcome = Run(7, object, 0, true, [](CTemplateDlg& dialog) {
    ShowDetails(dialog);
    auto* days = kwtest::Control<QLineEdit>(dialog, ids::kDetailsDays);
    days->selectAll();
    QTest::keyClicks(days, "10");                                      // field 8: the first update
    kwtest::Control<QToolButton>(dialog, ids::kDetailsIcon)->click();  // object.icon: the second, which fails
  });
  EXPECT_EQ(outcome.changed, 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "ERROR \xB9 SQLITE_CONSTRAINT[19]: frozen in function CTemplatePgDetails::SaveObject");
  EXPECT_EQ(Dump(path), before);
}

}  // namespace

namespace {

class WebFormGeneralPage : public DetailsPage {
 protected:
  // On top of the details setup, the subject field 1 is set to "Bank" and field 100 to a URL. All
  // log settings are turned on, so every saved change writes a logfile row.
  void SetUp() override {
    DetailsPage::SetUp();
    keyward::SetObjectFieldValue("Bank", object, 1);
    keyward::SetObjectFieldValue("https://bank.example/login", object, 100);
    keyward::CurrentSession().logSettings.fill(1);
  }
  // Each log row is rebuilt as "Event: Information old -> new (field)". Event and Information are
  // decrypted with the data key, the old and new values with the user key, and the field id is
  // read as plain text.
  std::vector<std::string> Events() {
    const CEncryption data = DataKeyEncryption();
    std::vector<std::string> events;
    Database db(path);
    for (auto q = db.ExecQuery("SELECT Event, Information, custom_1, custom_2, custom_3 FROM logfile");
         !q.Eof(); q.NextRow()) {
      events.push_back(data.Decrypt(q.GetString(0)) + ": " + data.Decrypt(q.GetString(1)) + " " +
                       user.Decrypt(q.GetString(2)) + " -> " + user.Decrypt(q.GetString(3)) + " (" +
                       q.GetString(4) + ")");
    }
    return events;
  }
};

TEST_F(WebFormGeneralPage, LoadsAndSavesAChangedUrlWithOneEvent) {
  // Only the URL changes, so OK writes field 100 and exactly one event with the old value, the new
  // value and field id 100, plus the stamp in field 6. The caption keeps its fixed label text
  // while carrying the URL as its link.
  const auto outcome = Run(7, object, 0, true, [](CTemplateDlg& dialog) {
    auto* url = kwtest::Control<QLineEdit>(dialog, ids::kWebFormUrl);
    EXPECT_EQ(kwtest::Control<QLineEdit>(dialog, ids::kWebFormSubject)->text(), "Bank");
    EXPECT_EQ(url->text(), "https://bank.example/login");
    EXPECT_EQ(kwtest::Control<CXTHyperLinkEx>(dialog, ids::kWebFormUrlCaption)->GetURL(),
              "https://bank.example/login");
    EXPECT_EQ(kwtest::Control<QLabel>(dialog, ids::kWebFormUrlCaption)->text(), "WebForm URL");
    url->setText("https://bank.example/signin");
    dialog.show();
    kwtest::RenderIfAsked(dialog, "editor-webform-general");
  });
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(Field(100), "https://bank.example/signin");
  EXPECT_EQ(Events(),
            (std::vector<std::string>{
                "Data changed: Bank https://bank.example/login -> https://bank.example/signin (100)"}));
  EXPECT_EQ(Field(6), "1");
}

TEST_F(WebFormGeneralPage, EmptyUrlAndCommentsThroughTheirEditor) {
  // The comments dialog starts empty; nested fills in two lines and accepts them, and the page's
  // comments box then shows them. Clearing the URL leaves the caption's link as a single space. OK
  // saves an empty field 100 and field 7, one event for each changed field.
  nested = [](QDialog& d) {
    if (auto* box = d.findChild<QPlainTextEdit*>(QString::number(ids::kEditCommentsText))) {
      EXPECT_EQ(box->toPlainText(), "");
      box->setPlainText("line one\nline two");
      d.accept();
    }
  };
  Run(7, object, 0, true, [](CTemplateDlg& dialog) {
    auto* url = kwtest::Control<QLineEdit>(dialog, ids::kWebFormUrl);
    url->clear();
    EXPECT_EQ(kwtest::Control<CXTHyperLinkEx>(dialog, ids::kWebFormUrlCaption)->GetURL(), " ");
    kwtest::Control<QToolButton>(dialog, ids::kWebFormEditComments)->click();
    EXPECT_EQ(kwtest::Control<QPlainTextEdit>(dialog, ids::kWebFormComments)->toPlainText(),
              "line one\nline two");
  });
  EXPECT_EQ(Field(100), "");
  EXPECT_EQ(Field(7), "line one\nline two");
  EXPECT_EQ(Events().size(), 2u);
}

// Without the edit right no command of the page changes the object: the
// boxes' menus offer nothing that edits, and the comments dialog only shows.
TEST_F(WebFormGeneralPage, WithoutTheEditRightNothingChangesTheObject) {
  // Both boxes have their text selected, and every menu command except Copy and Select All must be
  // disabled. The keyboard command still opens its dialog, where nested clicks the button named
  // "264", yet the box text stays as it was.
  keyward::CurrentSession().rights[keyward::kRightEdit] = 0;
  keyward::SetObjectFieldValue("old notes", object, 7);
  bool commentsShown = false;
  nested = [&](QDialog& d) {
    if (auto* box = d.findChild<QPlainTextEdit*>(QString::number(ids::kEditCommentsText))) {
      commentsShown = true;
      EXPECT_TRUE(box->isReadOnly());
      // Inside the read-only comments dialog the handler sets new text and accepts, but the page
      // must keep "old notes".
      EXPECT_EQ(d.findChild<QPushButton*>("1"), nullptr);  // no OK
      box->setPlainText("new notes");
      d.accept();
    } else if (auto* keyboard = d.findChild<QPushButton*>("264")) {
      keyboard->click();  // q
      d.accept();
    }
  };
  const std::string before = Dump(path);
  const auto outcome = Run(7, object, 0, true, [](CTemplateDlg& dialog) {
    for (int id : {1125, 1058}) {
      auto* box = kwtest::Control<keyward::CMenuEdit>(dialog, id);
      box->selectAll();
      const auto menu = box->MakeContextMenu();
      for (QAction* action : menu->actions()) {
        const int command = action->data().toInt();
        if (!action->isSeparator() && command != keyward::CMenuEdit::kCopy &&
            command != keyward::CMenuEdit::kSelectAll) {
          EXPECT_FALSE(action->isEnabled()) << id << " " << action->text().toStdString();
        }
      }
      const QString text = box->text();
      box->OnCommand(keyward::CMenuEdit::kKeyboard);
      EXPECT_EQ(box->text(), text) << id;
    }
    kwtest::Control<QToolButton>(dialog, ids::kWebFormEditComments)->click();
    EXPECT_EQ(kwtest::Control<QPlainTextEdit>(dialog, ids::kWebFormComments)->toPlainText(), "old notes");
  });
  // commentsShown proves the dialog really opened, so the unchanged notes do not come from it
  // being skipped.
  EXPECT_TRUE(commentsShown);
  EXPECT_EQ(outcome.changed, 0);
  EXPECT_EQ(Field(7), "old notes");
  EXPECT_TRUE(Events().empty());
  EXPECT_EQ(Dump(path), before);
}

// The four buttons' styles report a 500 ms tooltip wake-up delay, and the two named buttons carry
// their tooltip texts.
TEST_F(WebFormGeneralPage, ButtonTooltipsShowAfterHalfASecond) {
  Run(7, object, 0, false, [](CTemplateDlg& dialog) {
    for (int id : {1127, 1106, 1113, 1114}) {
      auto* button = kwtest::Control<QToolButton>(dialog, id);
      EXPECT_EQ(button->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, button), 500) << id;
    }
    EXPECT_EQ(kwtest::Control<QToolButton>(dialog, ids::kWebFormEditComments)->toolTip(), "Edit Comments");
    EXPECT_EQ(kwtest::Control<QToolButton>(dialog, ids::kWebFormCopySubject)->toolTip(), "Copy to clipboard");
  });
}

TEST_F(WebFormGeneralPage, WithoutTheEditRightBoxesAreReadOnlyButCopy) {
  // Without the edit right, both boxes and the comments box are read-only. The copy button still
  // puts the stored URL on the clipboard.
  keyward::CurrentSession().rights[keyward::kRightEdit] = 0;
  Run(7, object, 0, false, [](CTemplateDlg& dialog) {
    for (int id : {1125, 1058}) EXPECT_TRUE(kwtest::Control<QLineEdit>(dialog, id)->isReadOnly()) << id;
    EXPECT_TRUE(kwtest::Control<QPlainTextEdit>(dialog, ids::kWebFormComments)->isReadOnly());
    kwtest::Control<QToolButton>(dialog, ids::kWebFormCopyUrl)->click();
    EXPECT_EQ(QApplication::clipboard()->text(), "https://bank.example/login");
  });
}

}  // namespace
