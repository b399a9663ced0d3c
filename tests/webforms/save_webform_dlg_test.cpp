// The save web form dialog on a page read from a file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>

#include "core/crypto/encryption.h"
#include "core/db/objects.h"
#include "core/logon/rights.h"
#include "core/resources/ids.h"
#include "core/webforms/html_page.h"
#include "core/webforms/lookup.h"
#include "core/webforms/save_webform.h"
#include "core/webforms/save_webform_dlg.h"
#include "core/webforms/webforms_list.h"
#include "platform/gui/modal.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/widgets.h"

using keyward::CEncryption;
using keyward::DataKeyEncryption;

namespace {

namespace ids = keyward::ids;

using keyward::CSaveWebFormDlg;

class SaveWebForm : public testing::Test {
 protected:
  // Every right and log setting is set to 1 before each test, so a test that needs a refusal
  // clears one right itself. The page is loaded from the login fixture at kAddress.
  void SetUp() override {
    keyward::CurrentSession().rights.fill(1);
    keyward::CurrentSession().logSettings.fill(1);
    page = keyward::webforms::LoadHtmlPage(KW_FIXTURES_DIR "/login.html", kAddress);
    ASSERT_NE(page, nullptr);
  }
  // The hook is cleared so that no later dialog runs this test's lambda, which captures locals of
  // Run.
  void TearDown() override { platform::SetRunModalHook(nullptr); }

  // Runs the dialog; drive acts on it, then OK is pressed unless drive closed it.
  int Run(std::function<void(CSaveWebFormDlg&)> drive, const std::string& address = kAddress) {
    // The hook takes the place of the modal loop: it runs drive on the dialog, presses OK if the
    // result is still 0 and closed is unset, then returns the result for RunSaveWebFormDialog to
    // return. A rejected QDialog also has result 0, so closed is what stops OK being pressed after
    // drive has rejected the dialog.
    platform::SetRunModalHook([&](QDialog& d) {
      auto& dialog = static_cast<CSaveWebFormDlg&>(d);
      drive(dialog);
      if (dialog.result() == 0 && !closed) kwtest::Control<QPushButton>(d, ids::kOk)->click();
      return d.result();
    });
    return keyward::RunSaveWebFormDialog("Sign in \xE2\x80\x93 Example Bank", address, &page->browser());
  }
  // Returns the web forms the database finds for address, using an empty key.
  std::vector<keyward::db::WebFormEntry> Stored(const std::string& address) {
    keyward::db::Database db(path);
    return keyward::db::FindWebForms(db, address, "");
  }

  static constexpr char kAddress[] = "https://www.bank.example/login";
  kwtest::TempDir dir;
  // Each test works on its own copy of the database image in a temporary directory, so saves do
  // not carry over between tests.
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{path, "", 1};
  kwtest::MessageBoxRecorder boxes;
  std::unique_ptr<keyward::webforms::HtmlPage> page;
  // Set by drive when it has closed the dialog itself.
  bool closed = false;
};

TEST_F(SaveWebForm, SavesANewWebFormThenOverwritesIt) {
  const int result = Run([](CSaveWebFormDlg& dialog) {
    auto* name = dialog.NameBox();
    // The name box offers the page title first, then the host of the address.
    ASSERT_EQ(name->count(), 2);
    EXPECT_EQ(name->itemText(0), "Sign in \u2013 Example Bank");
    EXPECT_EQ(name->itemText(1), "www.bank.example");
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
    // The folders depth first, the root first.
    auto* folders = dialog.FolderBox();
    // There are seven folders with the root first. Choosing index 1 puts the new object in folder
    // 2, as the folder_id check below shows.
    ASSERT_EQ(folders->count(), 7);
    EXPECT_EQ(folders->itemText(0), "Passwords");
    EXPECT_EQ(folders->itemText(1), "Internet");
    dialog.show();
    kwtest::RenderIfAsked(dialog, "save-webform");
    folders->setCurrentIndex(1);
  });
  EXPECT_EQ(result, CSaveWebFormDlg::kSavedNew);
  const auto stored = Stored("https://bank.example/other");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, "Sign in \xE2\x80\x93 Example Bank");
  const int id = stored[0].objectId;
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT folder_id FROM object WHERE object_id = ?", {id}), 2);
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM webform_param WHERE object_id = ?", {id}), 1);
  const std::string created = keyward::GetObjectFieldValue(id, 3, path, "");

  // Again on the same site: the stored one is listed; selected and
  // confirmed, it is overwritten and keeps its name and creation.
  const std::string signin = "https://www.bank.example/signin";
  page = keyward::webforms::LoadHtmlPage(KW_FIXTURES_DIR "/login.html", signin);
  // The overwrite question will be answered Yes.
  boxes.Answer(platform::IDYES);
  const int again = Run(
      [](CSaveWebFormDlg& dialog) {
        auto* list = dialog.List();
        ASSERT_EQ(list->topLevelItemCount(), 1);
        list->setCurrentItem(list->topLevelItem(0));
        // The name typed here does not replace the stored name, as the later checks show.
        dialog.NameBox()->setEditText("Another name");
      },
      signin);
  // Overwriting returns kNotNew. There is still one object, its name and creation date are kept,
  // and its URL becomes the signin address.
  EXPECT_EQ(again, CSaveWebFormDlg::kNotNew);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "Web form 'Sign in \xE2\x80\x93 Example Bank' already exists. Do you want to overwrite it?");
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object"), 1);
  EXPECT_EQ(keyward::GetObjectFieldValue(id, 1, path, ""), "Sign in \xE2\x80\x93 Example Bank");
  EXPECT_EQ(keyward::GetObjectFieldValue(id, 3, path, ""), created);
  std::string url;
  keyward::GetWebFormURL(id, url, path);
  EXPECT_EQ(url, "https://www.bank.example/signin");
}

// A page that shows none of the fields of the web form saved a moment ago
// is offered as its next step, checked; a page of its steps is not.
TEST_F(SaveWebForm, ANewStepIsOfferedForTheWebFormJustSaved) {
  // The form is saved from login.html. The next page has only a password input named word, which
  // the saved form does not have.
  const int id = keyward::SaveNewWebForm(&page->browser(), "Bank", kAddress, 1, path, "", 1);
  const auto next = std::make_unique<keyward::webforms::HtmlPage>(
      "<form><input type=password name=word value=w0rd><input type=submit></form>", kAddress);
  // Unlike Run, this hook rejects the dialog if drive left it open. It also passes id, so the
  // dialog can offer the page as a step of that web form.
  const auto run = [&](keyward::webforms::HtmlPage& shown, std::function<void(CSaveWebFormDlg&)> drive) {
    platform::SetRunModalHook([&](QDialog& d) {
      drive(static_cast<CSaveWebFormDlg&>(d));
      if (d.result() == 0) d.reject();
      return d.result();
    });
    return keyward::RunSaveWebFormDialog("Bank", kAddress, &shown.browser(), id);
  };
  // The step box is checked and names the web form, the name box is disabled, and the step box has
  // the focus once the dialog is shown.
  const int added = run(*next, [](CSaveWebFormDlg& dialog) {
    ASSERT_NE(dialog.StepBox(), nullptr);
    EXPECT_TRUE(dialog.StepBox()->isChecked());
    EXPECT_EQ(dialog.StepBox()->text(), "&Add this step to Bank");
    EXPECT_FALSE(dialog.NameBox()->isEnabled());
    dialog.show();
    EXPECT_EQ(dialog.focusWidget(), dialog.StepBox());
    kwtest::RenderIfAsked(dialog, "save-webform-step");
    kwtest::Control<QPushButton>(dialog, ids::kOk)->click();
  });
  EXPECT_EQ(added, CSaveWebFormDlg::kStepAdded);
  // The step goes into the same object, so no new object appears, and its password field is stored
  // with type password#2.
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object"), 1);
  EXPECT_EQ(
      kwtest::QueryInt(path,
                       "SELECT count(*) FROM field JOIN object_data USING (field_id) WHERE object_id = ? "
                       "AND type = 'password#2'",
                       {id}),
      1);
  // Shown again, neither the page just stored as a step nor the original page is offered as a
  // step, so StepBox is null.
  for (auto* shown : {next.get(), page.get()}) {
    run(*shown, [](CSaveWebFormDlg& dialog) { EXPECT_EQ(dialog.StepBox(), nullptr); });
  }
  EXPECT_TRUE(boxes.shown.empty());
}

// Overwriting is editing: without the edit right it is refused before the
// question, and the dialog stays open.
TEST_F(SaveWebForm, OverwritingNeedsTheEditRight) {
  const int id = keyward::SaveNewWebForm(&page->browser(), "Mine", kAddress, 1, path, "", 1);
  keyward::SetObjectFieldValue("", id, 5);
  // The edit right is cleared only after saving. The dump taken next is what the database must
  // still match at the end.
  keyward::CurrentSession().rights[keyward::kRightEdit] = 0;
  const std::string before = kwtest::Dump(path);
  Run([&](CSaveWebFormDlg& dialog) {
    auto* list = dialog.List();
    ASSERT_EQ(list->topLevelItemCount(), 1);
    list->setCurrentItem(list->topLevelItem(0));
    // OK with a stored form selected shows the privileges message without asking the overwrite
    // question, and the dialog stays open.
    kwtest::Control<QPushButton>(dialog, ids::kOk)->click();
    EXPECT_EQ(dialog.result(), 0);  // still open
    closed = true;
    dialog.reject();
  });
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "You do not have sufficient privileges. Please contact your administrator.");
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(SaveWebForm, TheDateIsWholeAndTheSelectionReadable) {
  // Two saves give two rows, so one row can be selected and the other not, and the date is checked
  // in both states.
  for (const char* name : {"Mine", "Also mine"}) {
    keyward::SaveNewWebForm(&page->browser(), name, kAddress, 1, path, "", 1);
  }
  CSaveWebFormDlg dialog("t", kAddress, &page->browser());
  dialog.show();
  dialog.activateWindow();
  auto* list = dialog.List();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  list->setCurrentItem(list->topLevelItem(0));
  kwtest::RenderIfAsked(dialog, "save-webform-selected");
  // The columns fill the width, the date column as wide as its text needs.
  EXPECT_EQ(list->header()->sectionSize(0) + list->header()->sectionSize(1), list->viewport()->width());
  const QString date = list->topLevelItem(0)->text(1);
  ASSERT_FALSE(date.isEmpty());
  EXPECT_GT(list->header()->sectionSize(1), list->fontMetrics().horizontalAdvance(date) + 4);
  // A contrast above 100 for both the unselected row 1 and the selected row 0 keeps the date
  // readable in either state.
  EXPECT_GT(kwtest::CellTextContrast(*list, list->model()->index(1, 1)), 100);
  EXPECT_GT(kwtest::CellTextContrast(*list, list->model()->index(0, 1)), 100);
}

TEST_F(SaveWebForm, AnEmptyNameSavesNothing) {
  Run([&](CSaveWebFormDlg& dialog) {
    // After the name is cleared, OK shows the Subject message, the dialog stays open and no object
    // is written.
    dialog.NameBox()->setEditText("");
    kwtest::Control<QPushButton>(dialog, ids::kOk)->click();
    EXPECT_EQ(dialog.result(), 0);  // still open
    closed = true;
    dialog.reject();
  });
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "The Subject field cannot be empty.");
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object"), 0);
}

TEST_F(SaveWebForm, DeleteNeedsTheRightAndSelectsTheNewLastRow) {
  for (int i = 0; i < 3; ++i) {
    keyward::SaveNewWebForm(&page->browser(), "Form " + std::to_string(i), kAddress, 1, path, "", 1);
  }
  // With the delete right cleared, the delete command on the third row shows the privileges
  // message, and all three objects stay.
  keyward::CurrentSession().rights[keyward::kRightDelete] = 0;
  CSaveWebFormDlg refused("t", kAddress, &page->browser());
  refused.List()->setCurrentItem(refused.List()->topLevelItem(2));
  refused.OnCommand(32923);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "You do not have sufficient privileges. Please contact your administrator.");
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object"), 3);

  keyward::CurrentSession().rights[3] = 1;
  CSaveWebFormDlg dialog("t", kAddress, &page->browser());
  auto* list = dialog.List();
  list->setCurrentItem(list->topLevelItem(2));
  boxes.Answer(platform::IDYES);
  // With Yes answered, the third row goes from the list and the database, and the new last row,
  // index 1, becomes current. The deletion is logged with the object's name under the data key.
  dialog.OnCommand(32923);
  EXPECT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->currentItem(), list->topLevelItem(1));
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object"), 2);
  const CEncryption data = DataKeyEncryption();
  EXPECT_EQ(data.Decrypt(kwtest::QueryText(path, "SELECT Event FROM logfile")), "Delete object");
  EXPECT_EQ(data.Decrypt(kwtest::QueryText(path, "SELECT Information FROM logfile")), "Form 2");
}

TEST_F(SaveWebForm, OnlyTheSitesOwnFormsAreListed) {
  // Of three forms, only the one on bank.example's own site is listed. The look-alike host and the
  // address that names the site only in its query are left out.
  keyward::SaveNewWebForm(&page->browser(), "Mine", kAddress, 1, path, "", 1);
  keyward::SaveNewWebForm(&page->browser(), "Look-alike", "https://mybank.example/login", 1, path, "", 1);
  keyward::SaveNewWebForm(&page->browser(), "In the query", "https://evil.example/?next=bank.example", 1,
                          path, "", 1);
  CSaveWebFormDlg dialog("t", kAddress, &page->browser());
  ASSERT_EQ(dialog.List()->topLevelItemCount(), 1);
  EXPECT_EQ(dialog.List()->topLevelItem(0)->text(0), "Mine");
}

}  // namespace
