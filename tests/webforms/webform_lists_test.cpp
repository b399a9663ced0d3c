// The rows of the web form dialogs' lists, read without the dialogs.
#include <gtest/gtest.h>

#include "core/db/dates.h"
#include "core/db/objects.h"
#include "core/frame/session.h"
#include "core/webforms/webform_lists.h"
#include "tests/webforms/webforms_support.h"

namespace {

class WebFormLists : public kwtest::WebFormsTest {};

TEST_F(WebFormLists, EveryWebFormObjectWithItsNameAddressAndIcon) {
  const int bank = NewWebForm("Bank", "https://bank.example/login");
  const int shop = NewWebForm("Shop", "");
  keyward::CreateNewObject(5, 1);  // a contact: not listed
  keyward::db::Database(path).Execute("UPDATE object SET icon = 12 WHERE object_id = ?", {shop});

  const auto rows = keyward::ListWebForms();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].objectId, bank);
  EXPECT_EQ(rows[0].name, "Bank");
  EXPECT_EQ(rows[0].address, "https://bank.example/login");
  EXPECT_EQ(rows[0].icon, 187);
  EXPECT_EQ(rows[1].objectId, shop);
  EXPECT_EQ(rows[1].address, "");
  EXPECT_EQ(rows[1].icon, 12);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WebFormLists, AnUnreadableDatabaseIsReportedInTheManagersForm) {
  keyward::CurrentSession().databasePath = dir.File("missing/none.zorvik");
  EXPECT_TRUE(keyward::ListWebForms().empty());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text.rfind("ERROR \xB9 ", 0), 0u) << boxes.shown[0].text;
  EXPECT_NE(boxes.shown[0].text.find(" in function CWebFormsDlg::FillWebFormsList"), std::string::npos);
}

TEST_F(WebFormLists, TheSitesWebFormsWithTheirModificationTime) {
  const int mine = NewWebForm("Mine", "https://www.bank.example/login");
  NewWebForm("Other", "https://mail.example/");
  keyward::SetObjectFieldValue(keyward::FormatStoredDate(1700000000), mine, 5);

  const auto rows = keyward::ListSiteWebForms("https://www.bank.example/signin");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].objectId, mine);
  EXPECT_EQ(rows[0].name, "Mine");
  EXPECT_EQ(rows[0].modified, keyward::StoredDateToLocalText(keyward::FormatStoredDate(1700000000), 1));
  EXPECT_FALSE(rows[0].modified.empty());
}

TEST_F(WebFormLists, FoldersDepthFirstWithTheirIndent) {
  const auto folders = keyward::ListVisibleFolders(1);
  ASSERT_EQ(folders.size(), 7u);
  EXPECT_EQ(folders[0].name, "Passwords");
  EXPECT_EQ(folders[0].indent, 0);
  EXPECT_EQ(folders[1].name, "Internet");
  EXPECT_EQ(folders[1].indent, 1);
  // Every folder follows its parent, one level deeper.
  keyward::db::Database db(path);
  for (size_t i = 1; i < folders.size(); ++i) {
    const int parent =
        db.ScalarInt("SELECT parent_id FROM folder WHERE folder_id = ?", {folders[i].folderId});
    size_t at = 0;
    while (at < i && folders[at].folderId != parent) ++at;
    ASSERT_LT(at, i) << folders[i].name;
    EXPECT_EQ(folders[i].indent, folders[at].indent + 1) << folders[i].name;
  }

  // A user with no folder rows sees none.
  EXPECT_TRUE(keyward::ListVisibleFolders(99).empty());
}

}  // namespace
