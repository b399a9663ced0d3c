// The contact pages of the object editor and the full-name dialog, driven
// headless.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <functional>

#include "core/crypto/encryption.h"
#include "core/db/dates.h"
#include "core/db/field_ids.h"
#include "core/db/objects.h"
#include "core/db/template_ids.h"
#include "core/editor/check_full_name_dlg.h"
#include "core/editor/contact_pages.h"
#include "core/editor/template_dlg.h"
#include "core/editor/template_tab.h"
#include "core/logon/rights.h"
#include "core/options/hyperlink.h"
#include "core/resources/ids.h"
#include "platform/gui/date_picker.h"
#include "platform/gui/modal.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/widgets.h"

namespace {

namespace ids = keyward::ids;

using keyward::CCheckFullNameDlg;
using keyward::CTemplateDlg;
using kwtest::Control;

// Each test works on its own copy of the database image in a temporary directory, with a session
// for user 1 under the key "user key" and message boxes recorded rather than shown. The members
// below are built in declaration order, and that order matters: path needs dir, and session needs
// path.
class ContactPages : public testing::Test {
 protected:
  void SetUp() override {
    // Every right is granted first; a test that needs one missing clears it after SetUp.
    keyward::CurrentSession().rights.fill(1);
    object = keyward::CreateNewObject(keyward::kTemplateContact, 1);
    // A fatal failure here stops the test before its body runs, so every body can use object.
    ASSERT_GT(object, 0);
    // The subject and the split name are what the General page and the full-name dialog read back.
    keyward::SetObjectFieldValue("Ann Smith", object, keyward::kFieldSubject);
    keyward::SetObjectFieldValue("Ann", object, keyward::kFieldFirstName);
    keyward::SetObjectFieldValue("Smith", object, keyward::kFieldLastName);
  }
  // The hook lives on after Run returns and refers to this fixture and to Run's arguments;
  // clearing it keeps a later test from calling into them.
  void TearDown() override { platform::SetRunModalHook(nullptr); }

  // Runs the editor on the contact; drive acts on it, then it closes with
  // OK or Cancel. Dialogs the editor opens go to nested.
  keyward::EditorOutcome Run(bool ok, std::function<void(CTemplateDlg&)> drive) {
    // Every modal dialog passes through this hook. The editor goes to drive and is then closed;
    // any other dialog goes to nested when one is set. A dialog nobody answers returns whatever
    // result it already holds.
    platform::SetRunModalHook([&](QDialog& d) {
      if (auto* editor = dynamic_cast<CTemplateDlg*>(&d)) {
        drive(*editor);
        // done sets the result that the hook hands back to RunObjectEditor, so ok decides between
        // saving and cancelling.
        editor->done(ok ? QDialog::Accepted : QDialog::Rejected);
      } else if (nested) {
        nested(d);
      }
      return d.result();
    });
    return keyward::RunObjectEditor(keyward::kTemplateContact, object, 0, 1);
  }

  // Making the page's tab current is what a user's click does, and the lazily loaded pages load on
  // it. The test assumes the editor holds exactly one page of that type.
  template <typename Page>
  static Page& Show(CTemplateDlg& dialog) {
    auto* page = dialog.findChild<Page*>();
    dialog.Tabs()->setCurrentWidget(page);
    return *page;
  }

  // Reads back with the same key as the session, so values come back as plain text.
  std::string Field(int fieldId) { return keyward::GetObjectFieldValue(object, fieldId, path, "user key"); }
  // Counts the rows of the log table, to check how many events a save records.
  int EventCount() { return kwtest::QueryInt(path, "SELECT count(*) FROM logfile"); }

  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{path, "user key", 1};
  kwtest::MessageBoxRecorder boxes;
  // Handler for the dialogs the editor itself opens; it stays empty unless a test sets it.
  std::function<void(QDialog&)> nested;
  // Stays -1 until SetUp creates the contact.
  int object = -1;
};

TEST_F(ContactPages, TheContactEditorShowsItsPagesInOrder) {
  // false cancels the editor, so nothing done here is saved.
  Run(false, [](CTemplateDlg& dialog) {
    QTabWidget* tabs = dialog.Tabs();
    ASSERT_GE(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "General");
    EXPECT_EQ(tabs->tabText(1), "Communication");
    EXPECT_EQ(tabs->tabText(2), "Contact's Details");
    EXPECT_EQ(tabs->tabText(3), "Details");
    // Only the first page loads when the editor opens; the others wait until their tab is shown.
    EXPECT_TRUE(dialog.findChild<keyward::CTemplateContactPg1*>()->Loaded());
    EXPECT_FALSE(dialog.findChild<keyward::CTemplateContactPg2*>()->Loaded());
    EXPECT_FALSE(dialog.findChild<keyward::CTemplateContactPg3*>()->Loaded());
  });
}

TEST_F(ContactPages, TheGeneralPageShowsTheStoredValuesAndFieldNames) {
  keyward::SetObjectFieldValue("male", object, keyward::kFieldGender);
  keyward::SetObjectFieldValue("https://ann.example", object, keyward::kFieldPersonalHomePage);
  keyward::SetObjectFieldValue(keyward::FormatStoredDate(481939200), object, keyward::kFieldBirthday);
  // Renames field 17 in the field table, encrypted under the data key, so the label with id 2068
  // must take its caption from the database.
  keyward::db::Database(path).Execute("UPDATE field SET name = ? WHERE field_id = 17",
                                      {keyward::DataKeyEncryption().Encrypt("Known as")});
  Run(false, [](CTemplateDlg& dialog) {
    auto& page = Show<keyward::CTemplateContactPg1>(dialog);
    EXPECT_EQ(Control<QLineEdit>(page, ids::kContactSubject)->text(), "Ann Smith");
    EXPECT_EQ(Control<QLineEdit>(page, ids::kContactFullName)->text(), "Ann Smith");
    EXPECT_EQ(Control<QLabel>(page, 2068)->text(), "Known as");
    auto* gender = Control<QComboBox>(page, ids::kContactGender);
    EXPECT_EQ(gender->currentText(), "male");
    // Two choices in sorted order, with the stored one selected.
    EXPECT_EQ(gender->count(), 2);
    EXPECT_EQ(gender->itemText(0), "female");  // sorted
    EXPECT_EQ(Control<CXTHyperLinkEx>(page, ids::kContactHomePageCaption)->GetURL(), "https://ann.example");
    auto* birthday = Control<platform::CheckedDatePicker>(page, ids::kContactBirthday);
    EXPECT_FALSE(birthday->IsNull());
    // The picker holds exactly the seconds that were stored, while the anniversary, never stored,
    // stays null.
    EXPECT_EQ(birthday->Value().toSecsSinceEpoch(), 481939200);
    EXPECT_TRUE(Control<platform::CheckedDatePicker>(page, ids::kContactAnniversary)->IsNull());
    // Showing the dialog gives its widgets real geometry and a working focus chain.
    dialog.show();
    kwtest::RenderIfAsked(dialog, "contact-general");
    // Tab walks the page in reading order: left to right, row by row.
    QStringList order;
    QWidget* subject = Control<QLineEdit>(page, ids::kContactSubject);
    QWidget* widget = subject;
    // Walks the whole focus chain from the subject box back round to it. It keeps widgets that
    // take Tab focus, lie inside the page and are not Qt's own qt_ parts. A widget with no name
    // stands for its parent, so a control made of several focusable children can appear more than
    // once.
    do {
      const QString name = widget->objectName();
      if ((widget->focusPolicy() & Qt::TabFocus) && page.isAncestorOf(widget) && !name.startsWith("qt_"))
        order << (name.isEmpty() ? widget->parentWidget()->objectName() : name);
      widget = widget->nextInFocusChain();
    } while (widget != subject);
    // The expected names are control ids, in the order Tab visits them.
    EXPECT_EQ(
        order.join(QLatin1Char(' ')).toStdString(),
        "2055 2054 2041 2067 2096 2063 2064 2101 2072 2069 2069 2071 2071 2078 2079 2080 2089 2091 2090 2088 "
        "2092 2094 1071");
    // Typing a home page moves the link; an empty box leaves a blank target.
    auto* homePage = Control<QLineEdit>(page, ids::kContactHomePage);
    homePage->clear();
    // An empty box gives the link a single space as its target, not an empty string.
    EXPECT_EQ(Control<CXTHyperLinkEx>(page, ids::kContactHomePageCaption)->GetURL(), " ");
  });
}

TEST_F(ContactPages, ANicknameTypedIsSavedWithOneEventOnOk) {
  const auto outcome = Run(true, [](CTemplateDlg& dialog) {
    auto& page = Show<keyward::CTemplateContactPg1>(dialog);
    // keyClicks types as a user would, so the box's edit signals fire and the page counts as
    // changed.
    QTest::keyClicks(Control<QLineEdit>(page, ids::kContactNickname), "Annie");
  });
  // One changed field saves with the modifier set to user 1 and exactly one log event.
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(Field(keyward::kFieldNickname), "Annie");
  EXPECT_EQ(Field(keyward::kFieldModifiedBy), "1");
  EXPECT_EQ(EventCount(), 1);
}

TEST_F(ContactPages, ClearingTheBirthdayWritesEmptyText) {
  keyward::SetObjectFieldValue(keyward::FormatStoredDate(481939200), object, keyward::kFieldBirthday);
  const auto outcome = Run(true, [](CTemplateDlg& dialog) {
    auto& page = Show<keyward::CTemplateContactPg1>(dialog);
    // The picker starts ticked because a date is stored; this click unticks it.
    Control<platform::CheckedDatePicker>(page, ids::kContactBirthday)->CheckBox()->click();
  });
  EXPECT_EQ(outcome.changed, 1);
  // A cleared date is stored as empty text and, unlike the nickname, adds no log event.
  EXPECT_EQ(Field(keyward::kFieldBirthday), "");
  EXPECT_EQ(EventCount(), 0);
}

TEST_F(ContactPages, PagesNeverOpenedAndValuesLeftAloneWriteNothing) {
  // Line breaks as an older program stored them, which the box shows as
  // plain line feeds: left alone, they stay as they are.
  keyward::SetObjectFieldValue("line 1\r\nline 2", object, keyward::kFieldComments);
  // A gender that the list does not offer, which the combo must still show.
  keyward::SetObjectFieldValue("Sir", object, keyward::kFieldGender);
  // Comparing full dumps proves that OK did not even rewrite the unchanged values.
  const std::string before = kwtest::Dump(path);
  const auto outcome = Run(true, [](CTemplateDlg& dialog) {
    EXPECT_FALSE(dialog.findChild<keyward::CTemplateContactPg2*>()->Loaded());
    auto& page = Show<keyward::CTemplateContactPg1>(dialog);
    // The combo shows the stored text although it is not one of its items.
    EXPECT_EQ(Control<QComboBox>(page, ids::kContactGender)->currentText(), "Sir");
  });
  EXPECT_EQ(outcome.changed, 0);
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(ContactPages, TheOtherPagesLoadOnFirstFocusAndSaveWhatChanged) {
  // Seeds field 37, which the Communication page shows in its phone box.
  keyward::SetObjectFieldValue("555-0100", object, 37);
  const auto outcome = Run(true, [](CTemplateDlg& dialog) {
    auto& communication = Show<keyward::CTemplateContactPg2>(dialog);
    // Showing the tab is what loads the page.
    EXPECT_TRUE(communication.Loaded());
    auto* phone = Control<QLineEdit>(communication, ids::kContactPhone);
    EXPECT_EQ(phone->text(), "555-0100");
    EXPECT_EQ(Control<QLabel>(communication, ids::kContactPhoneCaption)->text(), "Phone");
    phone->setText("555-0199");
    dialog.show();
    kwtest::RenderIfAsked(dialog, "contact-communication");
    auto& details = Show<keyward::CTemplateContactPg3>(dialog);
    kwtest::RenderIfAsked(dialog, "contact-details");
    // The Details page loads only now, when it is first shown, and its change is saved as well.
    Control<QLineEdit>(details, ids::kContactDefaultUserId)->setText("ann");
  });
  // changed is still 1 with two fields changed, while the log gets two events.
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(Field(37), "555-0199");
  EXPECT_EQ(Field(89), "ann");
  EXPECT_EQ(EventCount(), 2);
}

// The contact's default password and its answer show as dots until their
// Show box is ticked; the other boxes of the page never mask.
TEST_F(ContactPages, ThePasswordAndItsAnswerAreMaskedUntilShown) {
  // Field 92's value is what the answer box must hold behind its mask.
  keyward::SetObjectFieldValue("s3cret", object, 90);
  keyward::SetObjectFieldValue("Rex", object, 92);
  Run(false, [](CTemplateDlg& dialog) {
    auto& details = Show<keyward::CTemplateContactPg3>(dialog);
    auto* answer = Control<QLineEdit>(details, ids::kContactPasswordAnswer);
    EXPECT_EQ(answer->echoMode(), QLineEdit::Password);
    EXPECT_EQ(answer->text(), "Rex");
    EXPECT_EQ(Control<QLineEdit>(details, ids::kContactDefaultUserId)->echoMode(), QLineEdit::Normal);
    // The page has exactly two Show boxes, so no other box of the page can be masked.
    const auto shows = details.findChildren<QCheckBox*>();
    ASSERT_EQ(shows.size(), 2);
    // The test finds the answer's box by its object name.
    auto* showAnswer = details.findChild<QCheckBox*>("show92");
    ASSERT_NE(showAnswer, nullptr);
    // Each click flips the mask, and a second click restores it.
    showAnswer->click();
    EXPECT_EQ(answer->echoMode(), QLineEdit::Normal);
    showAnswer->click();
    EXPECT_EQ(answer->echoMode(), QLineEdit::Password);
    // At its default size every tab's caption shows in full.
    dialog.show();
    QTabBar* tabs = dialog.Tabs()->tabBar();
    // The last tab's right edge must lie within the bar at the dialog's default size.
    EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), tabs->width()) << "the last tab is cut";
  });
}

TEST_F(ContactPages, WithoutTheEditRightTheControlsAreReadOnlyOrDisabled) {
  // Only the edit right is withdrawn; every other right stays granted from SetUp.
  keyward::CurrentSession().rights[keyward::kRightEdit] = 0;
  const std::string before = kwtest::Dump(path);
  // The editor is closed with OK, so the unchanged dump shows that nothing is saved even then.
  const auto outcome = Run(true, [this](CTemplateDlg& dialog) {
    auto& general = Show<keyward::CTemplateContactPg1>(dialog);
    for (int id :
         {ids::kContactSubject, ids::kContactFullName, ids::kContactNickname, ids::kContactHomePage}) {
      // The text boxes become read-only, so their text can still be selected, while the combo, the
      // pickers and the full-name button below are disabled instead.
      EXPECT_TRUE(Control<QLineEdit>(general, id)->isReadOnly()) << id;
    }
    EXPECT_TRUE(Control<QPlainTextEdit>(general, ids::kContactComments)->isReadOnly());
    for (int id : {ids::kContactGender, ids::kContactBirthday, ids::kContactAnniversary,
                   ids::kContactFullNameButton}) {
      EXPECT_FALSE(Control<QWidget>(general, id)->isEnabled()) << id;
    }
    auto& communication = Show<keyward::CTemplateContactPg2>(dialog);
    for (QLineEdit* box : communication.findChildren<QLineEdit*>()) EXPECT_FALSE(box->isEnabled());
    // The counts keep the loops honest: a page with no boxes would pass the loop without checking
    // anything.
    EXPECT_EQ(communication.findChildren<QLineEdit*>().size(), 17);
    auto& details = Show<keyward::CTemplateContactPg3>(dialog);
    for (QLineEdit* box : details.findChildren<QLineEdit*>()) EXPECT_FALSE(box->isEnabled());
    EXPECT_EQ(details.findChildren<QLineEdit*>().size(), 4);

    // The full-name dialog is built here without being run, only to check its controls under the
    // same rights.
    CCheckFullNameDlg names(object, "Ann Smith");
    for (int id : {ids::kFullNameTitle, ids::kFullNameFirst, ids::kFullNameMiddle, ids::kFullNameLast}) {
      EXPECT_FALSE(Control<QWidget>(names, id)->isEnabled()) << id;
    }
  });
  EXPECT_EQ(outcome.changed, 0);
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(ContactPages, ALoadErrorShowsThePagesOperation) {
  // With the data table renamed, every page's load query fails.
  keyward::db::Database(path).Execute("ALTER TABLE object_data RENAME TO gone");
  // Showing the third page makes it load and fail, as the first page did when the editor opened.
  Run(false, [](CTemplateDlg& dialog) { Show<keyward::CTemplateContactPg3>(dialog); });
  ASSERT_GE(boxes.shown.size(), 2u);
  // Each box joins the database error to the page class and method that failed, with nothing
  // between them.
  EXPECT_EQ(boxes.shown[0].text,
            "ERROR \xB9 SQLITE_ERROR[1]: no such table: object_data"
            "CTemplateContactPg1::SetControlsTextAndLoadObject");
  EXPECT_EQ(boxes.shown[1].text,
            "ERROR \xB9 SQLITE_ERROR[1]: no such table: object_data"
            "CTemplateContactPg3::SetControlsTextAndLoadObject");
}

TEST_F(ContactPages, TheFullNameDialogSplitsStoresTheTitleAndJoinsTheNameBack) {
  // Handles the full-name dialog that the button opens inside the editor.
  nested = [](QDialog& d) {
    auto& names = dynamic_cast<CCheckFullNameDlg&>(d);
    EXPECT_EQ(names.windowTitle(), "Check Full Name");
    auto* title = Control<QComboBox>(names, ids::kFullNameTitle);
    EXPECT_EQ(title->count(), 6);
    // Six titles are offered and none is selected, since the contact has no title stored.
    EXPECT_EQ(title->currentIndex(), -1);
    EXPECT_EQ(Control<QLabel>(names, ids::kFullNameTitleCaption)->text(), "Title");
    EXPECT_EQ(Control<QLineEdit>(names, ids::kFullNameFirst)->text(), "Ann");
    EXPECT_EQ(Control<QLineEdit>(names, ids::kFullNameMiddle)->text(), "");
    // The parts come from splitting the box's text, so the dialog shows Smyth rather than the
    // stored Smith.
    EXPECT_EQ(Control<QLineEdit>(names, ids::kFullNameLast)->text(), "Smyth");
    title->setCurrentIndex(title->findText("Dr."));
    Control<QLineEdit>(names, ids::kFullNameMiddle)->setText("Marie");
    names.show();
    kwtest::RenderIfAsked(names, "contact-full-name");
    // Accepting joins the parts back into the box.
    names.done(QDialog::Accepted);
  };
  const auto outcome = Run(true, [this](CTemplateDlg& dialog) {
    auto& page = Show<keyward::CTemplateContactPg1>(dialog);
    auto* fullName = Control<QLineEdit>(page, ids::kContactFullName);
    fullName->setText("Ann Smyth");  // the dialog takes the box's name, not the stored one
    Control<QPushButton>(page, ids::kContactFullNameButton)->click();
    // The joined name includes the middle name but not the title.
    EXPECT_EQ(fullName->text(), "Ann Marie Smyth");
    EXPECT_EQ(Field(keyward::kFieldTitle), "Dr.");  // stored at once
  });
  // The names are stored only on the editor's OK, as one change and with no log event.
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(Field(keyward::kFieldFirstName), "Ann");
  EXPECT_EQ(Field(keyward::kFieldMiddleName), "Marie");
  EXPECT_EQ(Field(keyward::kFieldLastName), "Smyth");
  EXPECT_EQ(EventCount(), 0);

  // Cancel changes nothing; a stored title the list lacks is shown and kept.
  keyward::SetObjectFieldValue("Sir", object, keyward::kFieldTitle);
  // The stored title is one the list does not offer, and the combo must still show it.
  nested = [](QDialog& d) {
    EXPECT_EQ(Control<QComboBox>(d, ids::kFullNameTitle)->currentText(), "Sir");
    d.done(QDialog::Rejected);
  };
  std::string name = "Ann Smyth";
  // RunCheckFullName runs the dialog on its own, so this hook sends every dialog to nested.
  platform::SetRunModalHook([&](QDialog& d) {
    nested(d);
    return d.result();
  });
  // Cancel returns 2 and leaves the name as it was.
  EXPECT_EQ(keyward::RunCheckFullName(object, name), 2);
  EXPECT_EQ(name, "Ann Smyth");
  nested = [](QDialog& d) { d.done(QDialog::Accepted); };
  // Accepting without changes returns 1 and keeps both the name and the stored title that the list
  // lacks.
  EXPECT_EQ(keyward::RunCheckFullName(object, name), 1);
  EXPECT_EQ(name, "Ann Smyth");
  EXPECT_EQ(Field(keyward::kFieldTitle), "Sir");
}

}  // namespace
