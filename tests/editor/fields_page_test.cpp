// The "Fields" page of the object editor, driven headless: the templates
// without pages of their own, through the editor and its export.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <functional>
#include <string>
#include <tuple>

#include "core/crypto/encryption.h"
#include "core/db/dates.h"
#include "core/db/field_ids.h"
#include "core/db/objects.h"
#include "core/db/template_ids.h"
#include "core/editor/fields_page.h"
#include "core/editor/template_dlg.h"
#include "core/editor/template_tab.h"
#include "core/logon/rights.h"
#include "core/options/hyperlink.h"
#include "core/resources/ids.h"
#include "core/tools/password_generator_dlg.h"
#include "keyward/keyward.h"
#include "platform/gui/date_picker.h"
#include "platform/gui/modal.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/widgets.h"

namespace {

namespace ids = keyward::ids;

using keyward::CTemplateDlg;
using keyward::CTemplatePgFields;

// Finds the page's editing box for a field; each field's controls are looked up by a fixed
// per-kind base id plus the field id.
QLineEdit* Box(QWidget& page, int fieldId) {
  return kwtest::Control<QLineEdit>(page, ids::kFieldsBoxBase + fieldId);
}
QString Caption(QWidget& page, int fieldId) {
  auto* caption = kwtest::Control<QLabel>(page, ids::kFieldsCaptionBase + fieldId);
  return caption ? caption->text() : QStringLiteral("<none>");
}
QPushButton* Generate(QWidget& page, int fieldId) {
  return kwtest::Control<QPushButton>(page, ids::kFieldsGenerateBase + fieldId);
}
QCheckBox* Show(QWidget& page, int fieldId) {
  return kwtest::Control<QCheckBox>(page, ids::kFieldsShowBase + fieldId);
}

// The names of the page's controls that Tab visits, in its order.
QString TabOrder(QWidget& page) {
  QStringList order;
  // Walks the whole focus chain once, starting after the page itself and stopping when it comes
  // back to the first widget.
  QWidget* first = page.nextInFocusChain();
  QWidget* widget = first;
  do {
    const QString name = widget->objectName();
    // Keeps only widgets Tab can reach that belong to this page and carry a name of their own;
    // Qt's internal children, whose names start with "qt_", and unnamed widgets are left out.
    if ((widget->focusPolicy() & Qt::TabFocus) && page.isAncestorOf(widget) && !name.startsWith("qt_") &&
        !name.isEmpty())
      order << name;
    widget = widget->nextInFocusChain();
  } while (widget != first);
  // Start at the subject's box, wherever the chain was entered.
  const int subject = order.indexOf(QString::number(ids::kFieldsBoxBase + keyward::kFieldSubject));
  // Rotates the list so it starts at the subject box, for example [A, Subject, B] becomes
  // [Subject, B, A]; when the subject is already first or missing, the order stays as collected.
  if (subject > 0) order = order.mid(subject) + order.mid(0, subject);
  return order.join(QLatin1Char(' '));
}

class FieldsPage : public testing::Test {
 protected:
  // Grants every right before each test; a test that needs a right withheld clears it afterwards.
  void SetUp() override { keyward::CurrentSession().rights.fill(1); }
  // Clears the modal hook so a later test never runs the lambdas of this one, which capture its
  // fixture.
  void TearDown() override { platform::SetRunModalHook(nullptr); }

  // Answers the editor with drive and then OK or Cancel, other dialogs with
  // nested.
  void Hook(bool ok, std::function<void(CTemplateDlg&, CTemplatePgFields&)> drive) {
    // The lambda captures this and reads nested when a dialog opens, so a test may set nested
    // before or after calling Hook.
    platform::SetRunModalHook([this, ok, drive](QDialog& d) {
      if (auto* editor = dynamic_cast<CTemplateDlg*>(&d)) {
        // The fields page is found among the editor's children because the editor does not hand it
        // to the hook.
        auto* page = editor->findChild<CTemplatePgFields*>();
        EXPECT_NE(page, nullptr);
        if (page != nullptr && drive) drive(*editor, *page);
        // Ends the editor with the chosen result after drive has run, so the editor's own save or
        // cancel path is what the test checks.
        editor->done(ok ? QDialog::Accepted : QDialog::Rejected);
      } else if (nested) {
        nested(d);
      }
      // For nested dialogs this returns whatever result nested left on them.
      return d.result();
    });
  }
  keyward::EditorOutcome Run(int templateId, int objectId, bool ok,
                             std::function<void(CTemplateDlg&, CTemplatePgFields&)> drive) {
    Hook(ok, std::move(drive));
    // Installs the hook before opening the editor, because the editor reaches the hook only when
    // it runs modally inside this call.
    return keyward::RunObjectEditor(templateId, objectId, 0, 1);
  }
  // Runs the editor through the export, as the host does: result, object
  // id and changed flag.
  std::tuple<int, int, int> RunExport(int templateId, int objectId, int isNew) {
    const std::string settings = dir.File("Keyward.ini");
    int rights[KW_RIGHTS_COUNT];
    // Every right and every log setting is set to 1, the same grant SetUp gives the session.
    std::fill(std::begin(rights), std::end(rights), 1);
    int logSettings[KW_LOG_SETTINGS_COUNT];
    std::fill(std::begin(logSettings), std::end(logSettings), 1);
    // object goes in as the id to edit, -1 for a new object, and comes back holding the id the
    // export used.
    int result = 0, object = objectId, changed = 0;
    RunObjectWebForm(&result, path.c_str(), settings.c_str(), "user key", 1, 1, &object, rights, isNew,
                     templateId, &changed, logSettings);
    return {result, object, changed};
  }
  std::string Field(int object, int fieldId) {
    // Reads the value decrypted with the same user key the session was opened with.
    return keyward::GetObjectFieldValue(object, fieldId, path, "user key");
  }

  // The members are built in declaration order: dir must exist before path copies the database
  // image into it, and the session opens that copy; in reverse order the session closes before the
  // folder is removed.
  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{path, "user key", 1};
  kwtest::MessageBoxRecorder boxes;
  // Answers the dialogs the editor opens from inside itself, such as the password generator; left
  // empty, those dialogs keep their own result.
  std::function<void(QDialog&)> nested;
};

TEST_F(FieldsPage, ANewLoginMadeThroughTheExportKeepsWhatWasTyped) {
  std::string generated;
  // The generator opens modally when Generate is clicked inside drive, so it arrives here through
  // the same hook while drive is still running.
  nested = [&](QDialog& d) {
    auto* generator = dynamic_cast<keyward::CPasswordGeneratorDlg*>(&d);
    ASSERT_NE(generator, nullptr);
    kwtest::Control<QPushButton>(d, ids::kGeneratorGenerate)->click();
    // Records the generated password before accepting, so the test can check that exactly this
    // text reached the box and then the database.
    generated = generator->PasswordText();
    d.accept();
  };
  Hook(true, [&](CTemplateDlg& dialog, CTemplatePgFields& page) {
    auto* tabs = dialog.Tabs();
    ASSERT_EQ(tabs->count(), 4);
    EXPECT_EQ(tabs->tabText(0), "Fields");
    EXPECT_EQ(tabs->tabText(1), "Details");
    EXPECT_EQ(tabs->tabText(2), "Custom field");
    EXPECT_EQ(tabs->tabText(3), "Files");
    EXPECT_EQ(dialog.windowTitle(), "Login");
    EXPECT_FALSE(dialog.windowIcon().isNull());
    // Typing through QTest::keyClicks goes through the same key events as a user, which setText
    // would skip.
    EXPECT_TRUE(page.Loaded());
    QTest::keyClicks(Box(page, keyward::kFieldSubject), "Mail");
    QTest::keyClicks(Box(page, keyward::kFieldUserName), "ann");
    Generate(page, keyward::kFieldPassword)->click();
    EXPECT_EQ(Box(page, keyward::kFieldPassword)->text().toStdString(), generated);
    QTest::keyClicks(Box(page, keyward::kFieldUrl), "https://mail.example");
  });
  // -1 with isNew 1 makes the export create the object; its new id comes back in object.
  const auto [result, object, changed] = RunExport(keyward::kTemplateLogin, -1, 1);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(changed, 1);
  ASSERT_GT(object, 0);
  EXPECT_FALSE(generated.empty());
  EXPECT_EQ(Field(object, keyward::kFieldSubject), "Mail");
  EXPECT_EQ(Field(object, keyward::kFieldUserName), "ann");
  EXPECT_EQ(Field(object, keyward::kFieldPassword), generated);
  EXPECT_EQ(Field(object, keyward::kFieldUrl), "https://mail.example");
  EXPECT_EQ(Field(object, keyward::kFieldTemplateMarker), "2");
  // A new object records no changes of its values.
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM logfile"), 0);
}

TEST_F(FieldsPage, EveryTemplateWithoutPagesOfItsOwnGetsFieldsDetailsCustomFieldAndFiles) {
  // Each template id in this list opens in turn, and each editor is cancelled.
  for (int templateId : {1, 2, 3, 4, 6, 8, 9}) {
    SCOPED_TRACE(templateId);
    // The database is dumped before each run so that the cancel can be shown to remove the object
    // the editor made.
    const std::string before = kwtest::Dump(path);
    Hook(false, [](CTemplateDlg& dialog, CTemplatePgFields&) {
      auto* tabs = dialog.Tabs();
      ASSERT_EQ(tabs->count(), 4);
      QStringList captions;
      for (int i = 0; i < tabs->count(); ++i) captions << tabs->tabText(i);
      EXPECT_EQ(captions.join(", "), "Fields, Details, Custom field, Files");
      EXPECT_EQ(tabs->PageCount(), 4);
    });
    const auto outcome = keyward::RunObjectEditor(templateId, -1, 1, 1);
    EXPECT_EQ(outcome.result, 2);
    // The editor reports an id even for a cancelled new object, while the dump check below shows
    // that the object is no longer stored.
    EXPECT_GT(outcome.objectId, 0);
    EXPECT_EQ(kwtest::Dump(path), before);  // the cancelled new object is gone
  }
}

TEST_F(FieldsPage, AnExistingCreditCardEditedThroughTheExport) {
  const int card = keyward::CreateNewObject(keyward::kTemplateCreditCard, 1);
  keyward::SetObjectFieldValue("Visa", card, keyward::kFieldSubject);
  // Field 73 gets a value before the editor opens, so the page has to load an existing value
  // instead of starting empty.
  keyward::SetObjectFieldValue("1234", card, 73);
  Hook(true, [](CTemplateDlg& dialog, CTemplatePgFields& page) {
    EXPECT_EQ(dialog.windowTitle(), "Credit Card");
    EXPECT_EQ(Box(page, 73)->text(), "1234");
    // setText changes the value without key events; the save still has to notice the difference.
    Box(page, 73)->setText("9876");
  });
  const auto [result, object, changed] = RunExport(keyward::kTemplateCreditCard, card, 0);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(object, card);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(Field(card, 73), "9876");
  // The logged event masks the old and new values and names the field id in parentheses; only one
  // field changed, so there is exactly one event.
  EXPECT_EQ(kwtest::LogEvents(path, "user key"),
            std::vector<std::string>{"Data changed: Visa ******** -> ******** (73)"});
}

TEST_F(FieldsPage, ACancelledGeneratorLeavesThePasswordAsItWas) {
  const int login = keyward::CreateNewObject(keyward::kTemplateLogin, 1);
  keyward::SetObjectFieldValue("kept", login, keyward::kFieldPassword);
  // Clicking Generate and then rejecting checks that a generated password is used only when the
  // generator is accepted.
  nested = [](QDialog& d) {
    kwtest::Control<QPushButton>(d, ids::kGeneratorGenerate)->click();
    d.reject();
  };
  // The editor ends with OK, so a zero changed count shows that the cancelled generator left
  // nothing behind to save.
  const auto outcome = Run(keyward::kTemplateLogin, login, true, [](CTemplateDlg&, CTemplatePgFields& page) {
    Generate(page, keyward::kFieldPassword)->click();
    EXPECT_EQ(Box(page, keyward::kFieldPassword)->text(), "kept");
  });
  EXPECT_EQ(outcome.changed, 0);
  EXPECT_EQ(Field(login, keyward::kFieldPassword), "kept");
}

TEST_F(FieldsPage, AChangedPasswordOfALoginIsSavedWithOneEvent) {
  const int login = keyward::CreateNewObject(keyward::kTemplateLogin, 1);
  keyward::SetObjectFieldValue("Mail", login, keyward::kFieldSubject);
  keyward::SetObjectFieldValue("old", login, keyward::kFieldPassword);
  // The comment is stored with CRLF line ends to check how the multi-line box shows them.
  keyward::SetObjectFieldValue("one\r\ntwo", login, keyward::kFieldComments);
  const auto outcome = Run(keyward::kTemplateLogin, login, true, [](CTemplateDlg&, CTemplatePgFields& page) {
    auto* comments = kwtest::Control<QPlainTextEdit>(page, ids::kFieldsBoxBase + keyward::kFieldComments);
    ASSERT_NE(comments, nullptr);
    // The box shows a plain newline where the stored text holds CRLF.
    EXPECT_EQ(comments->toPlainText(), "one\ntwo");
    Box(page, keyward::kFieldPassword)->setText("new");
  });
  // Only the password changed, so changed is 1 and the log below holds a single event even though
  // the comment box shows different line ends.
  EXPECT_EQ(outcome.changed, 1);
  EXPECT_EQ(Field(login, keyward::kFieldPassword), "new");
  EXPECT_EQ(Field(login, keyward::kFieldComments), "one\r\ntwo");  // shown, not rewritten
  EXPECT_EQ(kwtest::LogEvents(path, "user key"),
            std::vector<std::string>{"Data changed: Mail ******** -> ******** (10)"});
}

TEST_F(FieldsPage, TheMaskedBoxShowsDotsUntilShow) {
  const int login = keyward::CreateNewObject(keyward::kTemplateLogin, 1);
  keyward::SetObjectFieldValue("s3cret", login, keyward::kFieldPassword);
  Run(keyward::kTemplateLogin, login, false, [](CTemplateDlg&, CTemplatePgFields& page) {
    QLineEdit* box = Box(page, keyward::kFieldPassword);
    EXPECT_EQ(box->text(), "s3cret");
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(box->displayText().contains("s3cret"));
    // The masked text has one mask character per character, so six for "s3cret".
    EXPECT_EQ(box->displayText().size(), 6);
    Show(page, keyward::kFieldPassword)->click();
    EXPECT_EQ(box->displayText(), "s3cret");
    // A second click on Show masks the text again.
    Show(page, keyward::kFieldPassword)->click();
    EXPECT_FALSE(box->displayText().contains("s3cret"));
    // Other boxes show their text.
    EXPECT_EQ(Box(page, keyward::kFieldUserName)->echoMode(), QLineEdit::Normal);
  });
}

TEST_F(FieldsPage, ACreditCardAndANoteOpenWithTheirFields) {
  const int card = keyward::CreateNewObject(keyward::kTemplateCreditCard, 1);
  keyward::SetObjectFieldValue("Visa", card, keyward::kFieldSubject);
  keyward::SetObjectFieldValue("4111 1111 1111 1111", card, 68);
  keyward::SetObjectFieldValue("123", card, 72);
  Run(keyward::kTemplateCreditCard, card, false, [](CTemplateDlg& dialog, CTemplatePgFields& page) {
    EXPECT_EQ(dialog.windowTitle(), "Credit Card");
    // Captions come from the field definitions, so card fields get their own names rather than
    // generic ones.
    EXPECT_EQ(Caption(page, 68), "Card Number");
    EXPECT_EQ(Box(page, 68)->text(), "4111 1111 1111 1111");
    EXPECT_EQ(Caption(page, 72), "Security Code");
    EXPECT_EQ(Box(page, 72)->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Box(page, 72)->text(), "123");
    EXPECT_NE(Generate(page, 73), nullptr);  // the card PIN
    // The details page's fields are not repeated here.
    for (int fieldId : {2, 3, 4, 5, 6, 8, 101}) EXPECT_EQ(Caption(page, fieldId), "<none>") << fieldId;
  });

  const int note = keyward::CreateNewObject(keyward::kTemplateNote, 1);
  keyward::SetObjectFieldValue("Door code", note, keyward::kFieldSubject);
  keyward::SetObjectFieldValue("first\nsecond", note, keyward::kFieldComments);
  Run(keyward::kTemplateNote, note, false, [](CTemplateDlg& dialog, CTemplatePgFields& page) {
    EXPECT_EQ(dialog.windowTitle(), "Note");
    EXPECT_EQ(Box(page, keyward::kFieldSubject)->text(), "Door code");
    auto* comments = kwtest::Control<QPlainTextEdit>(page, ids::kFieldsBoxBase + keyward::kFieldComments);
    ASSERT_NE(comments, nullptr);
    EXPECT_EQ(comments->toPlainText(), "first\nsecond");
    // A note shows only two captions on this page, for its subject and its comments.
    EXPECT_EQ(page.findChildren<QLabel*>().size(), 2);
  });
}

TEST_F(FieldsPage, TabGoesRowByRowAndTheLinkFollowsTheBox) {
  const int login = keyward::CreateNewObject(keyward::kTemplateLogin, 1);
  keyward::SetObjectFieldValue("https://mail.example", login, keyward::kFieldUrl);
  Run(keyward::kTemplateLogin, login, false, [](CTemplateDlg& dialog, CTemplatePgFields& page) {
    // The dialog is shown before the focus chain is read, the way a user would see it.
    dialog.show();
    auto name = [](int base, int fieldId) { return QString::number(base + fieldId); };
    const QStringList expected = {name(ids::kFieldsBoxBase, keyward::kFieldSubject),
                                  name(ids::kFieldsBoxBase, keyward::kFieldUserName),
                                  name(ids::kFieldsBoxBase, keyward::kFieldPassword),
                                  name(ids::kFieldsShowBase, keyward::kFieldPassword),
                                  name(ids::kFieldsGenerateBase, keyward::kFieldPassword),
                                  name(ids::kFieldsBoxBase, keyward::kFieldUrl),
                                  name(ids::kFieldsLinkBase, keyward::kFieldUrl),
                                  name(ids::kFieldsBoxBase, keyward::kFieldUrl2),
                                  name(ids::kFieldsLinkBase, keyward::kFieldUrl2),
                                  name(ids::kFieldsBoxBase, keyward::kFieldComments)};
    EXPECT_EQ(TabOrder(page).toStdString(), expected.join(QLatin1Char(' ')).toStdString());
    // The link of a URL field sits right after its box in the expected Tab order and follows the
    // box's text as it is edited.
    auto* link = kwtest::Control<CXTHyperLinkEx>(page, ids::kFieldsLinkBase + keyward::kFieldUrl);
    EXPECT_EQ(link->GetURL(), "https://mail.example");
    Box(page, keyward::kFieldUrl)->setText("https://post.example");
    EXPECT_EQ(link->GetURL(), "https://post.example");
    Box(page, keyward::kFieldUrl)->clear();
    // Clearing the box leaves the link with a single space as its URL, not an empty string.
    EXPECT_EQ(link->GetURL(), " ");
  });
}

TEST_F(FieldsPage, WithoutTheEditRightTheBoxesOnlyShow) {
  // Only the edit right is withdrawn; every other right stays as SetUp granted it.
  keyward::CurrentSession().rights[keyward::kRightEdit] = 0;
  const int login = keyward::CreateNewObject(keyward::kTemplateLogin, 1);
  keyward::SetObjectFieldValue("pw", login, keyward::kFieldPassword);
  const std::string before = kwtest::Dump(path);
  const auto outcome = Run(keyward::kTemplateLogin, login, true, [](CTemplateDlg&, CTemplatePgFields& page) {
    for (int fieldId : {1, 9, 10, 11, 12}) EXPECT_TRUE(Box(page, fieldId)->isReadOnly()) << fieldId;
    EXPECT_TRUE(
        kwtest::Control<QPlainTextEdit>(page, ids::kFieldsBoxBase + keyward::kFieldComments)->isReadOnly());
    EXPECT_FALSE(Generate(page, keyward::kFieldPassword)->isEnabled());
    EXPECT_TRUE(Show(page, keyward::kFieldPassword)->isEnabled());  // reading is allowed
    // setText ignores read-only, so the box really does hold different text; the checks below show
    // that the editor still saves nothing.
    Box(page, keyward::kFieldUserName)->setText("changed anyway");
  });
  EXPECT_EQ(outcome.changed, 0);
  // A byte-for-byte equal dump shows that no value, log event or other row was written even though
  // the editor was closed with OK.
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(FieldsPage, ADateFieldOfAnAddedTemplateCanBeEmptyAndIsStoredAsADate) {
  {
    // The Database object is scoped so its connection closes before the editor opens the same
    // file.
    keyward::db::Database db(path);
    // Adds template 12 straight into the tables, with its name encrypted under the data key, to
    // check that a template without built-in pages still gets the standard editor.
    db.Execute("INSERT INTO template (template_id, name, icon, is_enable) VALUES (12, ?, 42, 1)",
               {keyward::DataKeyEncryption().Encrypt("Licence")});
    for (int fieldId : {1, 2, 3, 4, 5, 6, 7, 8, 101, 34}) {
      db.Execute("INSERT INTO template_fields (template_id, field_id) VALUES (12, ?)", {fieldId});
    }
  }
  const int licence = keyward::CreateNewObject(12, 1);
  const auto outcome = Run(12, licence, true, [](CTemplateDlg& dialog, CTemplatePgFields& page) {
    EXPECT_EQ(dialog.windowTitle(), "Licence");
    EXPECT_EQ(dialog.Tabs()->count(), 4);
    auto* picker =
        kwtest::Control<platform::CheckedDatePicker>(page, ids::kFieldsBoxBase + keyward::kFieldBirthday);
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->IsNull());
    // Ticking the picker's check box turns the empty date into a date that can be set.
    picker->CheckBox()->click();
    picker->Editor()->setDateTime(QDateTime(QDate(2030, 5, 1), QTime(12, 0)));
  });
  EXPECT_EQ(outcome.changed, 1);
  std::time_t stored = 0;
  // The stored value is a date string that ParseStoredDate turns into seconds since the epoch; it
  // fails the test if the text does not parse.
  ASSERT_TRUE(keyward::ParseStoredDate(Field(licence, keyward::kFieldBirthday), stored));
  // The comparison is made in local time because the picker was set to a local 12:00.
  EXPECT_EQ(QDateTime::fromSecsSinceEpoch(stored).toLocalTime(), QDateTime(QDate(2030, 5, 1), QTime(12, 0)));
}

// With KW_RENDER_DIR set, the editor of a login, a credit card and a bank
// account is saved as a picture to look at.
TEST_F(FieldsPage, Renders) {
  const struct {
    int templateId;
    const char* name;
  } cases[] = {{keyward::kTemplateLogin, "editor-fields-login"},
               {keyward::kTemplateCreditCard, "editor-fields-credit-card"},
               {keyward::kTemplateBankAccount, "editor-fields-bank-account"}};
  for (const auto& c : cases) {
    // Every case gets the same four values; each template shows those of its fields it has.
    const int object = keyward::CreateNewObject(c.templateId, 1);
    keyward::SetObjectFieldValue("Example", object, keyward::kFieldSubject);
    keyward::SetObjectFieldValue("ann", object, keyward::kFieldUserName);
    keyward::SetObjectFieldValue("secret", object, keyward::kFieldPassword);
    keyward::SetObjectFieldValue("https://example.org", object, keyward::kFieldUrl);
    Run(c.templateId, object, false, [&](CTemplateDlg& dialog, CTemplatePgFields& page) {
      dialog.show();
      // Processing events lets the shown dialog finish its layout before sizes are measured.
      QApplication::processEvents();
      // The window is never smaller than its pages need, whatever size
      // another template's editor left remembered.
      EXPECT_GE(dialog.height(), dialog.minimumSizeHint().height());
      EXPECT_GE(dialog.width(), dialog.minimumSizeHint().width());
      // Every caption is shown whole.
      for (QLabel* caption : page.findChildren<QLabel*>()) {
        // A caption narrower than its size hint would cut off its text; the caption is printed to
        // show which one failed.
        EXPECT_GE(caption->width(), caption->sizeHint().width()) << caption->text().toStdString();
      }
      kwtest::RenderIfAsked(dialog, c.name);
    });
  }
}

}  // namespace
