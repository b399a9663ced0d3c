// The custom field page and its field dialog, driven headless.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <ctime>
#include <functional>
#include <memory>

#include "core/crypto/encryption.h"
#include "core/db/objects.h"
#include "core/db/template_ids.h"
#include "core/editor/custom_field_dlg.h"
#include "core/editor/custom_fields_data.h"
#include "core/editor/custom_page.h"
#include "core/editor/editor_pages.h"
#include "core/frame/secret_clipboard.h"
#include "core/logon/rights.h"
#include "core/resources/ids.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"
#include "core/totp/one_time_code.h"
#include "platform/gui/modal.h"
#include "platform/gui/popup_menu.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/one_time_code.h"
#include "tests/support/widgets.h"

namespace {

namespace ids = keyward::ids;

using keyward::CCustomFieldDlg;
using keyward::CTemplatePgCustom;

// The mask the page shows for hidden values: eight of one character, the same for every value.
const QString kMask(8, QChar(0x2022));

// Each test runs a session for user 2 on a new database copy, where that user has no list
// settings. It also has two objects of templates 7 and 5, and message boxes are recorded.
class CustomPage : public testing::Test {
 protected:
  void SetUp() override {
    // All rights are granted first; tests that need the edit right missing clear it before opening
    // the page.
    keyward::CurrentSession().rights.fill(1);
    object = keyward::CreateNewObject(7, 1);
    other = keyward::CreateNewObject(5, 1);
  }
  void TearDown() override {
    // Both hooks are global and capture this fixture or a test's locals; clearing them keeps them
    // from outliving those.
    platform::SetRunModalHook(nullptr);
    platform::SetPopupMenuHook(nullptr);
  }

  int Add(int objectId, const std::string& name, const std::string& value, bool isUrl) {
    int fieldId = -1;
    std::string type;
    // EXPECT rather than ASSERT, so a failed add is reported but the helper still returns, with -1
    // as the id.
    EXPECT_EQ(keyward::AddCustomField(objectId, name, value,
                                      isUrl ? keyward::CustomFieldKind::Url : keyward::CustomFieldKind::Text,
                                      fieldId, type),
              keyward::CustomFieldSave::Saved);
    return fieldId;
  }

  // The page as the editor makes it, shown and loaded.
  std::unique_ptr<CTemplatePgCustom> OpenPage() {
    // Built as the editor builds it: the object id before Initialise, then shown, then Activate,
    // which loads the list.
    auto page = std::make_unique<CTemplatePgCustom>();
    page->SetObjectId(object);
    // A fixed size keeps header clicks and cell positions the same on every run.
    page->resize(420, 260);
    page->Initialise();
    page->show();
    page->Activate();
    return page;
  }

  // Answers every field dialog the page runs with drive; counts them.
  void OnFieldDialog(std::function<void(CCustomFieldDlg&)> drive) {
    // The hook counts every modal dialog, not only field dialogs. It shows each field dialog so
    // that visibility checks inside drive mean something. A dialog that drive leaves open returns
    // result 0.
    platform::SetRunModalHook([this, drive](QDialog& d) {
      ++dialogsRun;
      if (auto* dialog = dynamic_cast<CCustomFieldDlg*>(&d)) {
        dialog->show();
        drive(*dialog);
      }
      return d.result();
    });
  }

  // The texts of one column, top to bottom as shown.
  static QStringList Column(const CTemplatePgCustom& page, int column) {
    QStringList texts;
    for (int i = 0; i < page.List()->topLevelItemCount(); ++i)
      texts << page.List()->topLevelItem(i)->text(column);
    return texts;
  }
  static void Select(CTemplatePgCustom& page, const QString& name) {
    // The name must match exactly one row, or the test stops.
    const auto items = page.List()->findItems(name, Qt::MatchExactly, 0);
    ASSERT_EQ(items.size(), 1);
    page.List()->setCurrentItem(items[0]);
  }
  static QString Selected(const CTemplatePgCustom& page) { return page.List()->SelectedName(); }
  static QAction* MenuAction(QMenu& menu, int command) {
    for (QAction* action : menu.actions()) {
      // Commands are found by the id each action carries in its data; separators carry none.
      if (!action->isSeparator() && action->data().toInt() == command) return action;
    }
    return nullptr;
  }
  static void ClickHeader(CTemplatePgCustom& page, int column) {
    QHeaderView* header = page.List()->header();
    // Clicks 10 pixels into the section at half the header's height, on the header's viewport,
    // where Qt handles the sort click.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 10, header->height() / 2));
  }
  // Expected texts come from the string table rather than being spelled out.
  static std::string Text(int stringId) { return keyward::LoadString(stringId); }

  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  // A user without list settings of a new database.
  kwtest::SessionScope session{path, "", 2};
  kwtest::MessageBoxRecorder boxes;
  int object = -1, other = -1;
  int dialogsRun = 0;
};

TEST(CustomPageTab, IsTheLastTabOfContactsAndWebForms) {
  // Both templates must end with the custom page, captioned with string 225.
  for (int templateId : {keyward::kTemplateContact, keyward::kTemplateWebForm}) {
    const keyward::EditorLayout* layout = keyward::FindEditorLayout(templateId);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->pages.back().captionStringId, 225) << templateId;
    // make returns a new page, owned here and freed at the end of each pass.
    std::unique_ptr<keyward::CTemplatePage> page(layout->pages.back().make());
    EXPECT_NE(dynamic_cast<CTemplatePgCustom*>(page.get()), nullptr) << templateId;
  }
}

TEST_F(CustomPage, ListsTheObjectsFieldsSortedByValueDescendingAtFirst) {
  Add(object, "Alpha", "1", false);
  Add(object, "Beta", "3", false);
  Add(object, "Gamma", "2", false);
  // A field of the other object, which must not appear.
  Add(other, "Elsewhere", "9", false);
  const auto page = OpenPage();
  auto* list = page->List();
  EXPECT_EQ(list->headerItem()->text(0), "Name");
  EXPECT_EQ(list->headerItem()->text(1), "Value");
  // A user without settings gets the default widths.
  EXPECT_EQ(list->columnWidth(0), 100);
  EXPECT_EQ(list->columnWidth(1), 100);
  // The default sort is by value, descending: 3, 2, 1.
  EXPECT_EQ(Column(*page, 0), (QStringList{"Beta", "Gamma", "Alpha"}));
  EXPECT_EQ(Column(*page, 1), (QStringList{"3", "2", "1"}));
  EXPECT_EQ(list->header()->sortIndicatorSection(), 1);
  EXPECT_EQ(list->header()->sortIndicatorOrder(), Qt::DescendingOrder);
  // The first row is selected once the list loads.
  EXPECT_EQ(Selected(*page), "Beta");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CustomPage, SortingByValuePersistsPerUserAcrossReopening) {
  Add(object, "Alpha", "b", false);
  Add(object, "Beta", "a", false);
  Add(object, "Gamma", "c", false);
  {
    const auto page = OpenPage();
    // A first click on a column other than the sorted one sorts ascending.
    ClickHeader(*page, 0);  // another column: ascending first
    EXPECT_EQ(Column(*page, 0), (QStringList{"Alpha", "Beta", "Gamma"}));
    // After the click before, the value column is no longer the sorted one, so it too starts
    // ascending.
    ClickHeader(*page, 1);
    EXPECT_EQ(Column(*page, 1), (QStringList{"a", "b", "c"}));
  }
  // The first page is gone, and the choice comes back from the user's settings.
  const auto reopened = OpenPage();
  EXPECT_EQ(Column(*reopened, 1), (QStringList{"a", "b", "c"}));
  EXPECT_EQ(reopened->List()->header()->sortIndicatorSection(), 1);
  EXPECT_EQ(reopened->List()->header()->sortIndicatorOrder(), Qt::AscendingOrder);
  {
    // A click on the sorted column reverses it. A page opened at once already sees the new order,
    // so the choice is saved on the click.
    ClickHeader(*reopened, 1);  // the same column: reversed
    const auto again = OpenPage();
    EXPECT_EQ(Column(*again, 1), (QStringList{"c", "b", "a"}));
  }
  // The click made under user 3 is saved for user 3, so user 2's order stays descending.
  keyward::CurrentSession().userId = 3;  // another user's choice is that user's
  ClickHeader(*reopened, 0);
  keyward::CurrentSession().userId = 2;
  EXPECT_EQ(Column(*OpenPage(), 1), (QStringList{"c", "b", "a"}));
}

TEST_F(CustomPage, ColumnWidthsAreSavedWhenChosen) {
  {
    const auto page = OpenPage();
    // setColumnWidth alone is not what saves; the test emits the signal that a chosen width sends.
    page->List()->setColumnWidth(1, 230);
    emit page->List()->ColumnWidthChosen(1, 230);
  }
  // The new page reads the saved width back.
  EXPECT_EQ(OpenPage()->List()->columnWidth(1), 230);
}

TEST_F(CustomPage, ANewFieldWithAKnownNameReusesItsDefinitionAndTheTypeFollowsTheUrlBox) {
  Add(other, "Portal", "p", false);
  Add(object, "Code", "c", false);
  const auto page = OpenPage();
  OnFieldDialog([](CCustomFieldDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "New Field");
    auto* name = kwtest::Control<QComboBox>(dialog, ids::kCustomFieldName);
    auto* url = kwtest::Control<QCheckBox>(dialog, ids::kCustomFieldUrl);
    // Names the object already has are not offered.
    ASSERT_EQ(name->count(), 1);  // not "Code": the object has it
    EXPECT_EQ(name->itemText(0), "Portal");
    // Chosen from the list: the definition's flag, fixed.
    name->setCurrentIndex(0);
    // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
    // test emits it.
    emit name->activated(0);
    EXPECT_FALSE(url->isChecked());
    // A chosen name takes its definition's URL flag and locks the box.
    EXPECT_FALSE(url->isEnabled());
    // Typed: the flag is the user's again.
    name->lineEdit()->clear();
    QTest::keyClicks(name->lineEdit(), "Portal");
    // Typing a name unlocks the box, even when the typed name is a known one.
    EXPECT_TRUE(url->isEnabled());
    url->setChecked(true);
    kwtest::Control<QLineEdit>(dialog, ids::kCustomFieldValue)->setText("https://portal.example/");
    kwtest::RenderIfAsked(dialog, "custom-field-new");
    // OK saves through the dialog and closes it, so only one dialog is run.
    kwtest::Control<QPushButton>(dialog, ids::kOk)->click();
  });
  page->OnCommand(ids::kCmdCustomNewField);
  EXPECT_EQ(dialogsRun, 1);
  // The new row is selected and shows the value typed.
  EXPECT_EQ(Selected(*page), "Portal");
  EXPECT_EQ(page->List()->SelectedValue(), "https://portal.example/");
  // The known name reused its definition: there is still one, and it is now url.
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM field WHERE name = ? AND is_custom = 1",
                             {keyward::DataKeyEncryption().Encrypt("Portal")}),
            1);
  EXPECT_EQ(kwtest::QueryText(path, "SELECT type FROM field WHERE name = ?",
                              {keyward::DataKeyEncryption().Encrypt("Portal")}),
            "url");
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CustomPage, ANameTheObjectHasOrNoNameIsRefusedAndTheDialogStaysOpen) {
  Add(object, "Portal", "p", false);
  const auto page = OpenPage();
  const std::string before = kwtest::Dump(path);
  OnFieldDialog([&](CCustomFieldDlg& dialog) {
    auto* name = kwtest::Control<QComboBox>(dialog, ids::kCustomFieldName);
    auto* ok = kwtest::Control<QPushButton>(dialog, ids::kOk);
    // OK with no name shows the missing-name message and leaves the dialog open with no result.
    ok->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Please enter a name for the field.");
    EXPECT_EQ(boxes.shown[0].text, Text(keyward::kStrFieldNameMissing));
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.isVisible());

    QTest::keyClicks(name->lineEdit(), "Portal");
    // A name the object has is refused with an information box, again without closing.
    ok->click();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, Text(keyward::kStrFieldNameTaken));
    EXPECT_EQ(boxes.shown[1].style & 0xF0, platform::MB_ICONINFORMATION);
    EXPECT_TRUE(dialog.isVisible());
    // Rejecting ends the only dialog run, and nothing was written.
    dialog.reject();
  });
  page->OnCommand(ids::kCmdCustomNewField);
  EXPECT_EQ(Column(*page, 0), QStringList{"Portal"});
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(CustomPage, DeletingSelectsTheRowInItsPlaceOrTheNewLastAndLeavesTheDefinition) {
  // Values 3, 2 and 1 under the descending default put Alpha, Beta and Gamma in that order.
  const int alpha = Add(object, "Alpha", "3", false);
  Add(object, "Beta", "2", false);
  Add(object, "Gamma", "1", false);
  const auto page = OpenPage();
  ASSERT_EQ(Column(*page, 0), (QStringList{"Alpha", "Beta", "Gamma"}));

  Select(*page, "Gamma");  // the last row
  // The recorder now answers question boxes with No.
  boxes.Answer(platform::IDNO);
  page->OnCommand(ids::kCmdCustomDelete);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, Text(keyward::kStrDeleteFieldQuestion));
  // The question has Yes and No buttons and a question icon.
  EXPECT_EQ(boxes.shown[0].style, platform::MB_YESNO | platform::MB_ICONQUESTION);
  EXPECT_EQ(page->List()->topLevelItemCount(), 3);  // No keeps it

  boxes.Answer(platform::IDYES);
  // Deleting the last row selects the row that is now last.
  page->OnCommand(ids::kCmdCustomDelete);
  EXPECT_EQ(Column(*page, 0), (QStringList{"Alpha", "Beta"}));
  EXPECT_EQ(Selected(*page), "Beta");  // the new last row

  Select(*page, "Alpha");
  boxes.Answer(platform::IDYES);
  // The Delete button runs the same command as the menu.
  kwtest::Control<QPushButton>(*page, ids::kCustomDelete)->click();
  // Deleting the first row selects the row that moved into its place.
  EXPECT_EQ(Selected(*page), "Beta");  // the row that took its place

  boxes.Answer(platform::IDYES);
  page->OnCommand(ids::kCmdCustomDelete);  // the only row
  EXPECT_EQ(page->List()->topLevelItemCount(), 0);
  // With no rows left, the selected field id is -1.
  EXPECT_EQ(page->List()->SelectedFieldId(), -1);
  EXPECT_TRUE(keyward::ListCustomFields(object).empty());
  // The definition of a deleted field stays in the field table.
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM field WHERE field_id = ?", {alpha}), 1);
}

TEST_F(CustomPage, OpenUrlOnlyForAUrlFieldAndThroughTheBrowserSetting) {
  Add(object, "Portal", "https://portal.example/", true);
  Add(object, "Code", "1234", false);
  const auto page = OpenPage();
  // Collects the open requests the page sends to the shell.
  kwtest::ShellRecorder shell;

  Select(*page, "Code");
  auto menu = page->MakeContextMenu();
  EXPECT_EQ(menu->objectName(), QString::number(ids::kCustomMenu));
  QStringList texts;
  for (QAction* action : menu->actions()) texts << (action->isSeparator() ? "-" : action->text());
  // The menu's items and separator, in order; the doubled single quotes are part of the text.
  EXPECT_EQ(texts, (QStringList{"Open", "New Field...", "&Delete", "-", "Copy ''Value''",
                                "Copy One-Time &Code", "Open URL"}));
  // Open URL is disabled on a field that is not a URL, and the command does nothing there.
  EXPECT_FALSE(MenuAction(*menu, ids::kCmdCustomOpenUrl)->isEnabled());
  page->OnCommand(ids::kCmdCustomOpenUrl);
  EXPECT_TRUE(shell.requests.empty());

  Select(*page, "Portal");
  EXPECT_TRUE(MenuAction(*page->MakeContextMenu(), ids::kCmdCustomOpenUrl)->isEnabled());
  // From the keyboard, at the selected row, through the menu.
  platform::SetPopupMenuHook(
      [](QMenu& shown, const QPoint&) { return MenuAction(shown, ids::kCmdCustomOpenUrl); });
  // Both positions of a keyboard event are zero here; the hook answers the menu by picking Open
  // URL.
  QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
  QApplication::sendEvent(page->List(), &byKey);
  ASSERT_EQ(shell.requests.size(), 1u);
  // The request carries the field's value as its URL.
  EXPECT_EQ(shell.requests[0].url, QUrl("https://portal.example/"));

  // A right click shows the menu inside the selected row only.
  int menus = 0;
  // From here on, the hook only counts menus and picks nothing.
  platform::SetPopupMenuHook([&menus](QMenu&, const QPoint&) -> QAction* {
    ++menus;
    return nullptr;
  });
  QWidget* viewport = page->List()->viewport();
  auto rightClick = [&](const QPoint& at) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &event);
  };
  // A right click at the centre of the selected row opens the menu.
  rightClick(page->List()->visualItemRect(page->List()->currentItem()).center());
  EXPECT_EQ(menus, 1);
  // A click near the viewport's bottom-left corner, below the rows, opens none.
  rightClick(viewport->rect().bottomLeft() + QPoint(5, -5));
  EXPECT_EQ(menus, 1);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CustomPage, WithoutTheEditRightNewAndDeleteRefuseAndEditIsReadOnly) {
  Add(object, "Code", "1234", false);
  keyward::CurrentSession().rights[keyward::kRightEdit] = 0;
  const auto page = OpenPage();
  // New and Delete are disabled, but Edit stays enabled so a field can still be viewed.
  EXPECT_FALSE(kwtest::Control<QPushButton>(*page, ids::kCustomNew)->isEnabled());
  EXPECT_FALSE(kwtest::Control<QPushButton>(*page, ids::kCustomDelete)->isEnabled());
  EXPECT_TRUE(kwtest::Control<QPushButton>(*page, ids::kCustomEdit)->isEnabled());
  const std::string before = kwtest::Dump(path);
  OnFieldDialog([](CCustomFieldDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Edit Field");
    auto* value = kwtest::Control<QLineEdit>(dialog, ids::kCustomFieldValue);
    EXPECT_EQ(value->text(), "1234");
    EXPECT_TRUE(value->isReadOnly());
    EXPECT_FALSE(kwtest::Control<QComboBox>(dialog, ids::kCustomFieldName)->isEnabled());
    EXPECT_FALSE(kwtest::Control<QCheckBox>(dialog, ids::kCustomFieldUrl)->isEnabled());
    kwtest::Control<QPushButton>(dialog, ids::kOk)->click();
  });

  // The commands can still arrive from the menu or from keys; each is refused with the
  // no-privileges box before any dialog runs.
  page->OnCommand(ids::kCmdCustomNewField);
  page->OnCommand(ids::kCmdCustomDelete);
  ASSERT_EQ(boxes.shown.size(), 2u);
  for (const auto& box : boxes.shown) EXPECT_EQ(box.text, Text(keyward::kMsgNoPrivileges));
  EXPECT_EQ(dialogsRun, 0);

  // Open runs the dialog read-only, and its OK writes nothing.
  page->OnCommand(ids::kCmdCustomOpen);
  EXPECT_EQ(dialogsRun, 1);
  EXPECT_EQ(page->List()->topLevelItemCount(), 1);
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(CustomPage, EditingChangesTheValueInPlace) {
  const int code = Add(object, "Code", "1234", false);
  const auto page = OpenPage();
  OnFieldDialog([](CCustomFieldDlg& dialog) {
    auto* value = kwtest::Control<QLineEdit>(dialog, ids::kCustomFieldValue);
    EXPECT_EQ(value->echoMode(), QLineEdit::Normal);
    // The Show box appears only for masked values.
    EXPECT_FALSE(kwtest::Control<QCheckBox>(dialog, ids::kCustomFieldShowValue)->isVisible());
    value->setText("5678");
    kwtest::Control<QPushButton>(dialog, ids::kOk)->click();
  });
  // A double click on a row opens the same dialog as the Open command.
  emit page->List()->itemDoubleClicked(page->List()->currentItem(), 0);
  EXPECT_EQ(Column(*page, 1), QStringList{"5678"});
  keyward::CustomFieldRow row;
  ASSERT_TRUE(keyward::ReadObjectCustomField(object, code, row));
  EXPECT_EQ(row.value, "5678");
}

// A web form's captured password: masked in the list, its tooltip and the
// dialog until asked; the copy command gives the real value.
TEST_F(CustomPage, ACapturedPasswordShowsMaskedButCopiesInClear) {
  // Value, name, type: captured web form fields, the second one a password.
  keyward::InsertCustomField(object, "alice@example.com", "user", "text", 1, 0);
  keyward::InsertCustomField(object, "p@ss w0rd", "pass", "password", 1, 0);
  // A long plain value for the tooltip checks below.
  Add(object, "Notes", "A note long enough to be cut off by a narrow column", false);
  const auto page = OpenPage();
  page->List()->setColumnWidth(1, 170);
  Select(*page, "pass");
  kwtest::RenderIfAsked(*page, "custom-page");
  const auto item = page->List()->findItems("pass", Qt::MatchExactly, 0)[0];
  // The list cell shows the mask, not the password.
  EXPECT_EQ(item->text(1), kMask);

  // The column is made narrow so the cell's text is cut off and a tooltip applies.
  page->List()->setColumnWidth(1, 20);
  const QPoint cell =
      page->List()->visualItemRect(item).topLeft() + QPoint(page->List()->columnViewportPosition(1) + 5, 5);
  // The tooltip of a masked cell is the mask.
  EXPECT_EQ(page->List()->TooltipTextAt(cell), kMask);
  // The mouse resting on it shows the mask, never the password.
  QWidget* viewport = page->List()->viewport();
  QMouseEvent move(QEvent::MouseMove, cell, viewport->mapToGlobal(cell), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(viewport, &move);
  // Qt shows a tooltip after a delay, so the test waits for it.
  ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }));
  EXPECT_EQ(QToolTip::text(), kMask);
  QToolTip::hideText();
  const auto notes = page->List()->findItems("Notes", Qt::MatchExactly, 0)[0];
  const QPoint notesCell =
      page->List()->visualItemRect(notes).topLeft() + QPoint(page->List()->columnViewportPosition(1) + 5, 5);
  // A plain value that is cut off gets its full text as the tooltip.
  EXPECT_EQ(page->List()->TooltipTextAt(notesCell), "A note long enough to be cut off by a narrow column");
  page->List()->setColumnWidth(1, 400);
  // Now the column is wide enough to show the text, so there is no tooltip.
  EXPECT_EQ(page->List()->TooltipTextAt(notesCell), "");  // not cut: no tooltip

  QApplication::clipboard()->clear();
  // Copying gives the real value, not the mask.
  page->OnCommand(ids::kCmdCustomCopyValue);
  EXPECT_EQ(QApplication::clipboard()->text(), "p@ss w0rd");
  // Through the clipboard guard: marked secret, and cleared later.
  EXPECT_EQ(QApplication::clipboard()->mimeData()->data("x-kde-passwordManagerHint"), "secret");
  EXPECT_TRUE(keyward::CopiedSecretClearPending());
  keyward::ClearCopiedSecret();
  EXPECT_TRUE(QApplication::clipboard()->text().isEmpty());

  OnFieldDialog([](CCustomFieldDlg& dialog) {
    auto* value = kwtest::Control<QLineEdit>(dialog, ids::kCustomFieldValue);
    auto* show = kwtest::Control<QCheckBox>(dialog, ids::kCustomFieldShowValue);
    // The password starts masked in the dialog, with its Show box visible.
    EXPECT_EQ(value->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(show->isVisible());
    kwtest::RenderIfAsked(dialog, "custom-field-masked");
    show->click();
    EXPECT_EQ(value->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(value->text(), "p@ss w0rd");
    value->setText("n3w pass");
    kwtest::Control<QPushButton>(dialog, ids::kOk)->click();
  });
  page->OnCommand(ids::kCmdCustomOpen);
  // The row holds the new value, and it stays masked.
  EXPECT_EQ(item->text(1), kMask);  // still masked after a change
  EXPECT_EQ(page->List()->SelectedValue(), "n3w pass");
  EXPECT_TRUE(boxes.shown.empty());
}

// "Hide value": a new field made hidden is masked in the list and stored as
// a secret; shown again when no other object holds it, refused (and said)
// when one does, since their values would show too.
TEST_F(CustomPage, HideValueMasksAFieldAndShowsItAgainOnlyWhenNoOtherObjectHoldsIt) {
  // Gives the type of a custom definition by name, matching on the encrypted name.
  const auto storedType = [this](const std::string& name) {
    return kwtest::QueryText(path, "SELECT type FROM field WHERE name = ? AND is_custom = 1",
                             {keyward::DataKeyEncryption().Encrypt(name)});
  };
  const auto page = OpenPage();
  OnFieldDialog([](CCustomFieldDlg& dialog) {
    auto* hide = kwtest::Control<QCheckBox>(dialog, ids::kCustomFieldHide);
    auto* value = kwtest::Control<QLineEdit>(dialog, ids::kCustomFieldValue);
    // setEditText enters the new name without choosing one from the list.
    kwtest::Control<QComboBox>(dialog, ids::kCustomFieldName)->setEditText("Door code");
    value->setText("4711");
    EXPECT_EQ(value->echoMode(), QLineEdit::Normal);
    // Ticking Hide masks the value box at once and brings out its Show box.
    hide->click();
    EXPECT_EQ(value->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(kwtest::Control<QCheckBox>(dialog, ids::kCustomFieldShowValue)->isVisible());
    kwtest::Control<QPushButton>(dialog, ids::kOk)->click();
  });
  page->OnCommand(ids::kCmdCustomNewField);
  EXPECT_EQ(Column(*page, 1), QStringList{kMask});
  // A hidden field is stored with the password type.
  EXPECT_EQ(storedType("Door code"), "password");

  // Shown again: this object alone holds the field.
  OnFieldDialog([](CCustomFieldDlg& dialog) {
    auto* hide = kwtest::Control<QCheckBox>(dialog, ids::kCustomFieldHide);
    EXPECT_TRUE(hide->isChecked());
    // The box can be unticked because no other object holds the field yet.
    EXPECT_TRUE(hide->isEnabled());
    hide->click();
    kwtest::Control<QPushButton>(dialog, ids::kOk)->click();
  });
  page->OnCommand(ids::kCmdCustomOpen);
  EXPECT_EQ(Column(*page, 1), QStringList{"4711"});
  // Shown again, the definition goes back to string.
  EXPECT_EQ(storedType("Door code"), "string");

  // Another object holds it too: hiding hides both, showing is refused.
  Add(other, "Door code", "0815", false);
  // The other object now holds the same definition, added as plain text.
  OnFieldDialog([](CCustomFieldDlg& dialog) {
    // Hiding is allowed even though another object holds the field, and it turns the type to
    // password for both.
    kwtest::Control<QCheckBox>(dialog, ids::kCustomFieldHide)->click();
    kwtest::Control<QPushButton>(dialog, ids::kOk)->click();
  });
  page->OnCommand(ids::kCmdCustomOpen);
  EXPECT_EQ(storedType("Door code"), "password");
  bool stayedOpen = false;
  OnFieldDialog([&stayedOpen](CCustomFieldDlg& dialog) {
    kwtest::Control<QCheckBox>(dialog, ids::kCustomFieldHide)->click();
    kwtest::Control<QPushButton>(dialog, ids::kOk)->click();
    // Read before reject, so it tells whether OK left the dialog open.
    stayedOpen = dialog.isVisible();
    dialog.reject();
  });
  page->OnCommand(ids::kCmdCustomOpen);
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(storedType("Door code"), "password");
  EXPECT_EQ(Column(*page, 1), QStringList{kMask});
  ASSERT_EQ(boxes.shown.size(), 1u);
  // The refusal says the field must stay hidden.
  EXPECT_NE(boxes.shown[0].text.find("stay hidden"), std::string::npos) << boxes.shown[0].text;
}

constexpr char kSecret[] = "JBFHX9CSUMMI2IFV";
constexpr char kAddress[] = "otpauth://totp/Bank:ann?secret=JBFHX9CSUMMI2IFV&issuer=Bank";

// What the list shows for the secret at a moment: the code in two groups
// and the seconds it holds.
QString CodeText(const std::string& secret, std::time_t at) {
  // The parsed secret and the time give the code and the seconds it stays valid.
  const keyward::OtpCode code = keyward::ComputeOtpCode(keyward::ParseOtpSecret(secret), at);
  // The list shows the digits in groups, followed by the remaining seconds in brackets.
  return QString::fromStdString(keyward::GroupOtpDigits(code.code)) +
         QString(" (%1 s)").arg(code.secondsLeft);
}

TEST_F(CustomPage, TheFieldDialogMakesAOneTimeCodeFieldOnlyOfAUsableSecret) {
  const struct {
    const char* value;
    bool checked;      // the one-time code box ticked by hand
    const char* type;  // the field stored
  } cases[] = {
      {kAddress, false, "totp"},  // an address ticks the box itself
      {kSecret, true, "totp"},
      {kSecret, false, "string"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.checked);
    const std::string name = "Code " + std::to_string(++n);
    // Each case gets its own page, dialog and fresh name.
    const auto page = OpenPage();
    OnFieldDialog([&](CCustomFieldDlg& dialog) {
      QTest::keyClicks(kwtest::Control<QComboBox>(dialog, ids::kCustomFieldName)->lineEdit(),
                       QString::fromStdString(name));
      auto* box = kwtest::Control<QCheckBox>(dialog, ids::kCustomFieldOneTimeCode);
      // The box is ticked by hand, before the value is entered.
      if (c.checked) box->click();
      auto* value = kwtest::Control<QLineEdit>(dialog, ids::kCustomFieldValue);
      value->setText(c.value);
      // An otpauth address ticks the box by itself; a bare secret makes a one-time code only when
      // the box is ticked by hand.
      EXPECT_EQ(box->isChecked(), std::string(c.type) == "totp");
      // A secret shows masked while it is entered.
      EXPECT_EQ(value->echoMode(), box->isChecked() ? QLineEdit::Password : QLineEdit::Normal);
      kwtest::Control<QPushButton>(dialog, ids::kOk)->click();
    });
    page->OnCommand(ids::kCmdCustomNewField);
    // The stored type follows the box: totp or string.
    EXPECT_EQ(kwtest::QueryText(path, "SELECT type FROM field WHERE name = ?",
                                {keyward::DataKeyEncryption().Encrypt(name)}),
              c.type);
  }
  EXPECT_TRUE(boxes.shown.empty());

  // A bad secret is refused with the reason and the dialog stays open to
  // correct it; nothing is stored until then.
  const auto page = OpenPage();
  const std::string before = kwtest::Dump(path);
  OnFieldDialog([&](CCustomFieldDlg& dialog) {
    QTest::keyClicks(kwtest::Control<QComboBox>(dialog, ids::kCustomFieldName)->lineEdit(), "Bank code");
    auto* value = kwtest::Control<QLineEdit>(dialog, ids::kCustomFieldValue);
    // The secret has a digit outside Base32.
    value->setText("otpauth://totp/Bank:ann?secret=JBSWY3DP1&issuer=Bank");
    kwtest::RenderIfAsked(dialog, "custom-field-one-time-code");
    kwtest::Control<QPushButton>(dialog, ids::kOk)->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "This one-time code secret cannot be used: The secret is not Base32 (letters A to Z and digits "
              "2 to 7).");
    // Refused without closing and without writing, so the user can correct the value.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(kwtest::Dump(path), before);
    // A usable address in the same dialog then saves.
    value->setText(kAddress);
    kwtest::Control<QPushButton>(dialog, ids::kOk)->click();
  });
  page->OnCommand(ids::kCmdCustomNewField);
  EXPECT_EQ(Selected(*page), "Bank code");
  // The saved row counts as a one-time code row.
  EXPECT_TRUE(page->List()->SelectedIsOneTimeCode());
  // There is still only the one refusal box.
  EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST_F(CustomPage, AOneTimeCodeFieldShowsAndCopiesTheCurrentCodeNeverTheSecret) {
  Add(object, "Notes", "plain", false);
  int fieldId = -1;
  std::string type;
  // Added directly, so the page opens with a one-time code field already there.
  ASSERT_EQ(keyward::AddCustomField(object, "Bank code", kAddress, keyward::CustomFieldKind::OneTimeCode,
                                    fieldId, type),
            keyward::CustomFieldSave::Saved);
  const auto page = OpenPage();
  Select(*page, "Bank code");
  QTreeWidgetItem* item = page->List()->currentItem();
  // The cell shows the code for the current time, not the stored address.
  kwtest::ExpectOfNow([&] { return item->text(1); }, [](std::time_t t) { return CodeText(kSecret, t); });
  kwtest::RenderIfAsked(*page, "custom-page-one-time-code");
  // Renewed every second while the editor is open.
  const QString first = item->text(1);
  // The cell is renewed every second, so the test waits up to 2.5 seconds for it to change.
  EXPECT_TRUE(QTest::qWaitFor([&] { return item->text(1) != first; }, 2500));
  kwtest::ExpectOfNow([&] { return item->text(1); }, [](std::time_t t) { return CodeText(kSecret, t); });
  // Nowhere as text: not the cell, its tooltip or the value the row keeps.
  page->List()->setColumnWidth(1, 20);
  const QPoint cell =
      page->List()->visualItemRect(item).topLeft() + QPoint(page->List()->columnViewportPosition(1) + 5, 5);
  // Even when cut off, the cell's tooltip holds no part of the secret.
  EXPECT_THAT(page->List()->TooltipTextAt(cell).toStdString(), testing::Not(testing::HasSubstr("JBSWY3DP")));
  // The row keeps no value at all for a code field.
  EXPECT_EQ(page->List()->SelectedValue(), "");

  // The menu copies the code; its value is not copied at all.
  auto menu = page->MakeContextMenu();
  // Copy value is disabled on this row, and the command copies nothing.
  EXPECT_FALSE(MenuAction(*menu, ids::kCmdCustomCopyValue)->isEnabled());
  EXPECT_TRUE(MenuAction(*menu, ids::kCmdCustomCopyCode)->isEnabled());
  QClipboard* clipboard = QApplication::clipboard();
  clipboard->clear();
  page->OnCommand(ids::kCmdCustomCopyValue);
  EXPECT_TRUE(clipboard->text().isEmpty());
  // Copy code puts the current code on the clipboard, marked secret like the copied password.
  page->OnCommand(ids::kCmdCustomCopyCode);
  kwtest::ExpectOfNow([&] { return clipboard->text(); },
                      [](std::time_t t) { return kwtest::OneTimeCodeAt(kSecret, t); });
  EXPECT_EQ(clipboard->mimeData()->data("x-kde-passwordManagerHint"), "secret");
  EXPECT_TRUE(keyward::CopiedSecretClearPending());
  keyward::ClearCopiedSecret();

  // Ctrl+T from the list does the same; on another row it copies nothing.
  page->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
  page->List()->setFocus();
  // Ctrl+T copies the code, as the menu command does.
  QTest::keyClick(page->List(), Qt::Key_T, Qt::ControlModifier);
  kwtest::ExpectOfNow([&] { return clipboard->text(); },
                      [](std::time_t t) { return kwtest::OneTimeCodeAt(kSecret, t); });
  // Clears the clipboard so the next check starts empty.
  keyward::ClearCopiedSecret();
  Select(*page, "Notes");
  EXPECT_FALSE(MenuAction(*page->MakeContextMenu(), ids::kCmdCustomCopyCode)->isEnabled());
  // On a plain row the shortcut copies nothing.
  QTest::keyClick(page->List(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_TRUE(clipboard->text().isEmpty());
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
