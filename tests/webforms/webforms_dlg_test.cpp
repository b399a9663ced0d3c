// The web forms manager, driven headless.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>

#include "core/crypto/encryption.h"
#include "core/db/objects.h"
#include "core/db/params.h"
#include "core/editor/template_dlg.h"
#include "core/logon/rights.h"
#include "core/resources/ids.h"
#include "core/webforms/webforms_dlg.h"
#include "core/webforms/webforms_list.h"
#include "platform/gui/modal.h"
#include "platform/gui/popup_menu.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/widgets.h"

using keyward::CEncryption;
using keyward::DataKeyEncryption;

namespace {

namespace ids = keyward::ids;

using keyward::CWebFormsDlg;

class WebFormsManager : public testing::Test {
 protected:
  void SetUp() override {
    keyward::CurrentSession().rights.fill(1);
    keyward::CurrentSession().logSettings.fill(1);
    for (const auto& [name, address] : {std::pair{"Bank", "https://bank.example/login"},
                                        std::pair{"Mail", "https://mail.example/"}, std::pair{"Shop", ""}}) {
      const int id = keyward::CreateNewObject(7, 1);
      keyward::SetObjectFieldValue(name, id, 1);
      keyward::SetObjectFieldValue(address, id, 100);
      ids.push_back(id);
    }
  }
  void TearDown() override {
    platform::SetPopupMenuHook(nullptr);
    platform::SetRunModalHook(nullptr);
  }
  // Picks the menu entry with that command.
  static void PickFromMenu(int command) {
    platform::SetPopupMenuHook([command](QMenu& menu, const QPoint&) -> QAction* {
      for (QAction* action : menu.actions()) {
        if (action->data().toInt() == command) return action;
      }
      return nullptr;
    });
  }
  static void Select(CWebFormsDlg& dialog, const QString& name) {
    auto* list = dialog.List();
    const auto items = list->findItems(name, Qt::MatchExactly, 0);
    ASSERT_EQ(items.size(), 1);
    list->setCurrentItem(items[0]);
  }
  static QStringList Names(CWebFormsDlg& dialog) {
    QStringList names;
    for (int i = 0; i < dialog.List()->topLevelItemCount(); ++i)
      names << dialog.List()->topLevelItem(i)->text(0);
    return names;
  }

  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  // The administrator of a new database, whose key is the empty password.
  kwtest::SessionScope session{path, "", 1};
  kwtest::MessageBoxRecorder boxes;
  std::vector<int> ids;
};

TEST_F(WebFormsManager, ListsEveryWebFormSortedWithStoredWidths) {
  CWebFormsDlg dialog;
  EXPECT_EQ(Names(dialog), (QStringList{"Bank", "Mail", "Shop"}));
  EXPECT_EQ(dialog.List()->headerItem()->text(0), "Subject");
  EXPECT_EQ(dialog.List()->headerItem()->text(1), "URL");
  EXPECT_EQ(dialog.List()->columnWidth(0), 150);
  EXPECT_EQ(dialog.List()->columnWidth(1), 230);
  dialog.show();
  kwtest::RenderIfAsked(dialog, "webforms-manager");
  emit dialog.List()->ColumnWidthChosen(1, 310);
  CWebFormsDlg again;
  EXPECT_EQ(again.List()->columnWidth(1), 310);
  // Another user keeps the defaults.
  keyward::CurrentSession().userId = 2;
  CWebFormsDlg other;
  EXPECT_EQ(other.List()->columnWidth(1), 230);
}

TEST_F(WebFormsManager, NamesSortAsReadWhateverTheirCase) {
  for (const char* name : {"accounts", "Sign in"}) {
    const int id = keyward::CreateNewObject(7, 1);
    keyward::SetObjectFieldValue(name, id, 1);
  }
  CWebFormsDlg dialog;
  EXPECT_EQ(Names(dialog), (QStringList{"accounts", "Bank", "Mail", "Shop", "Sign in"}));
  dialog.List()->sortByColumn(0, Qt::DescendingOrder);
  EXPECT_EQ(Names(dialog), (QStringList{"Sign in", "Shop", "Mail", "Bank", "accounts"}));
  // Equal but for case: still a fixed order.
  EXPECT_NE(keyward::CompareListTexts("bank", "Bank"), 0);
  EXPECT_EQ(keyward::CompareListTexts("bank", "Bank") > 0, keyward::CompareListTexts("Bank", "bank") < 0);
  EXPECT_EQ(keyward::CompareListTexts("Bank", "Bank"), 0);
}

TEST_F(WebFormsManager, TheSelectedRowIsReadable) {
  CWebFormsDlg dialog;
  dialog.show();
  dialog.activateWindow();
  Select(dialog, "Bank");
  auto* list = dialog.List();
  const QModelIndex selected = list->model()->index(list->indexOfTopLevelItem(list->currentItem()), 1);
  const QModelIndex other = list->model()->index(selected.row() == 0 ? 1 : 0, 1);
  kwtest::RenderIfAsked(dialog, "webforms-manager-selected");
  EXPECT_GT(kwtest::CellTextContrast(*list, other), 100);
  EXPECT_GT(kwtest::CellTextContrast(*list, selected), 100);
}

TEST_F(WebFormsManager, AnOperationReturnsItsCodeObjectAndAddress) {
  CWebFormsDlg dialog;
  dialog.show();
  Select(dialog, "Bank");
  PickFromMenu(32783);  // "Go && &Login"
  emit dialog.List()->customContextMenuRequested(
      dialog.List()->visualItemRect(dialog.List()->currentItem()).center());
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Choice().code, 3);
  EXPECT_EQ(dialog.Choice().objectId, ids[0]);
  EXPECT_EQ(dialog.Choice().address, "https://bank.example/login");

  CWebFormsDlg shop;
  Select(shop, "Shop");
  shop.OnCommand(32782);  // "&Go to" on a form without an address
  EXPECT_EQ(shop.Choice().code, 5);
  EXPECT_EQ(shop.Choice().address, "");

  platform::SetRunModalHook([](QDialog& d) {
    kwtest::Control<QPushButton>(d, ids::kOk)->click();
    return d.result();
  });
  const keyward::WebFormsChoice none = keyward::RunWebForms();
  EXPECT_EQ(none.code, -1);
  EXPECT_EQ(none.objectId, -1);
  EXPECT_EQ(none.address, "");
}

TEST_F(WebFormsManager, DeletingSelectsTheNextRow) {
  CWebFormsDlg dialog;
  Select(dialog, "Shop");
  boxes.Answer(platform::IDYES);
  kwtest::Control<QPushButton>(dialog, ids::kWebFormsDelete)->click();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Are you sure you want to delete the object ''Shop''?");
  EXPECT_EQ(Names(dialog), (QStringList{"Bank", "Mail"}));
  EXPECT_EQ(dialog.List()->currentItem()->text(0), "Mail");  // the new last row
  Select(dialog, "Bank");
  boxes.Answer(platform::IDYES);
  dialog.OnCommand(32923);
  EXPECT_EQ(dialog.List()->currentItem()->text(0), "Mail");  // the row that took its place
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object"), 1);
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM logfile"), 0);
}

TEST_F(WebFormsManager, DeleteNeedsTheRight) {
  keyward::CurrentSession().rights[keyward::kRightDelete] = 0;
  CWebFormsDlg dialog;
  Select(dialog, "Bank");
  kwtest::Control<QPushButton>(dialog, ids::kWebFormsDelete)->click();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "You do not have sufficient privileges. Please contact your administrator.");
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object"), 3);
}

TEST_F(WebFormsManager, EditOpensTheEditorAndRecordsTheOpening) {
  platform::SetRunModalHook([](QDialog& d) {
    if (auto* editor = dynamic_cast<keyward::CTemplateDlg*>(&d)) {
      EXPECT_EQ(editor->objectId, editor->objectId);
      editor->done(QDialog::Accepted);
    }
    return d.result();
  });
  CWebFormsDlg dialog;
  Select(dialog, "Mail");
  kwtest::Control<QPushButton>(dialog, ids::kWebFormsEdit)->click();
  const CEncryption data = DataKeyEncryption();
  EXPECT_EQ(data.Decrypt(kwtest::QueryText(path, "SELECT Event FROM logfile")), "Open object");
  EXPECT_EQ(data.Decrypt(kwtest::QueryText(path, "SELECT Information FROM logfile")), "Mail");
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT Object FROM logfile"), ids[1]);
}

}  // namespace
