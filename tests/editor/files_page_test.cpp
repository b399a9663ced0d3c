// The files page, driven headless.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QPushButton>
#include <QToolTip>
#include <filesystem>

#include "core/db/objects.h"
#include "core/db/params.h"
#include "core/editor/files_page.h"
#include "core/frame/session.h"
#include "core/frame/settings.h"
#include "core/resources/ids.h"
#include "platform/gui/modal.h"
#include "platform/gui/popup_menu.h"
#include "platform/msgbox.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/widgets.h"

namespace {

namespace fs = std::filesystem;
namespace ids = keyward::ids;
using keyward::CTemplatePgFiles;

constexpr char kNoPrivileges[] = "You do not have sufficient privileges. Please contact your administrator.";

// Fixture for driving one files page with no visible window. Members are initialised in the order
// they are declared. `path` copies the database image into `dir`, and `session` opens it, so `dir`
// must stay declared before both. SetUp runs only after all members exist.
class FilesPage : public testing::Test {
 protected:
  void SetUp() override {
    // Every right is granted, so only a test that clears an entry itself meets a refusal.
    keyward::CurrentSession().rights.fill(1);
    // Settings go to a file in the temporary folder, so the folder that Get remembers never
    // reaches the real settings file.
    keyward::SetSettingsFile(dir.File("settings.ini"));
    // The page lists the files of this object; an id of zero or less means creation failed, and
    // the test stops here.
    object = keyward::CreateNewObject(5, 1);
    ASSERT_GT(object, 0);
    // The folder must exist before the fake folder dialog can choose it.
    fs::create_directory(out);
    // The image's settings are under its own user's key: the defaults here.
    keyward::db::Database(path).Execute("DELETE FROM user_param WHERE param_id LIKE 'file%'");
  }
  void TearDown() override {
    // Both hooks are process-wide; clearing them keeps one test's fake dialog or menu from
    // answering in the next test.
    platform::SetRunModalHook(nullptr);
    platform::SetPopupMenuHook(nullptr);
  }

  // A page on the object, loaded as on its first focus.
  std::unique_ptr<CTemplatePgFiles> OpenPage() {
    // The object id is set before Initialise and Activate, the order in which this helper always
    // builds a page.
    auto page = std::make_unique<CTemplatePgFiles>();
    page->SetObjectId(object);
    // A fixed size gives the list a known viewport, which the menu and tooltip tests compute
    // points from.
    page->resize(420, 240);
    page->Initialise();
    page->Activate();
    return page;
  }
  std::string Source(const std::string& name, const std::string& bytes) {
    // Returns the path of a file in the temporary folder holding exactly `bytes`, ready for
    // PutFile or a drop.
    kwtest::WriteFileBytes(dir.File(name), bytes);
    return dir.File(name);
  }
  // The folder dialog chooses folder (or is cancelled when it is empty).
  void ChooseFolder(const std::string& folder) {
    // The hook answers the next modal dialog. The reference dynamic_cast throws std::bad_cast if
    // that dialog is not a QFileDialog. `folder` is captured by value, so it outlives this call.
    platform::SetRunModalHook([this, folder](QDialog& d) {
      auto& dialog = dynamic_cast<QFileDialog&>(d);
      folderTitle = dialog.windowTitle();
      if (folder.empty()) return static_cast<int>(QDialog::Rejected);
      dialog.setDirectory(QString::fromStdString(folder));
      dialog.selectFile(QString::fromStdString(folder));
      return static_cast<int>(QDialog::Accepted);
    });
  }
  static QTreeWidget* List(CTemplatePgFiles& page) {
    return kwtest::Control<QTreeWidget>(page, ids::kFilesList);
  }
  static QStringList Names(CTemplatePgFiles& page) {
    QStringList names;
    // Column 0 texts from top to bottom, which is the order after the list's current sort.
    for (int i = 0; i < List(page)->topLevelItemCount(); ++i) names << List(page)->topLevelItem(i)->text(0);
    return names;
  }
  static void Select(CTemplatePgFiles& page, int row) {
    QTreeWidgetItem* item = List(page)->topLevelItem(row);
    // The row is made both current and selected, as a click would leave it.
    List(page)->setCurrentItem(item);
    item->setSelected(true);
  }
  // Counts rows in the database's files table directly, whatever the list shows.
  int FileRows() { return kwtest::QueryInt(path, "SELECT count(*) FROM files"); }

  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{path, "user key", 1};
  kwtest::MessageBoxRecorder boxes;
  std::string out = dir.File("out");
  // Stays -1 until SetUp creates the object.
  int object = -1;
  // Written by ChooseFolder's hook; it stays empty if no folder dialog opened.
  QString folderTitle;
};

TEST_F(FilesPage, PutListsTheFileAndGetWritesItIntoTheChosenFolder) {
  auto page = OpenPage();
  page->PutFile(Source("notes.txt", std::string(1000, 'n')));
  ASSERT_EQ(List(*page)->topLevelItemCount(), 1);
  EXPECT_EQ(List(*page)->topLevelItem(0)->text(0), "notes.txt");
  // The size column gives the byte count with this unit: 1000 bytes read "1000 byte".
  EXPECT_EQ(List(*page)->topLevelItem(0)->text(1), "1000 byte");
  EXPECT_TRUE(List(*page)->topLevelItem(0)->isSelected());
  ChooseFolder(out);
  // A real click on the button, so the button's connection is exercised and not just the slot.
  kwtest::Control<QPushButton>(*page, ids::kFilesGet)->click();
  EXPECT_EQ(folderTitle, "Select Your Directory");
  EXPECT_EQ(kwtest::ReadFileBytes(out + "/notes.txt"), std::string(1000, 'n'));
  // The chosen folder is stored under Options/getfilepath in the test's settings file.
  EXPECT_EQ(keyward::ReadSettingString("Options", "getfilepath", ""), out);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FilesPage, WithoutTheEditRightPutDropAndDeleteAreRefusedWhileGetWorks) {
  // The file goes in through a page with full rights; that page is destroyed at the end of the
  // statement.
  OpenPage()->PutFile(Source("notes.txt", "notes"));
  keyward::CurrentSession().rights[1] = 0;
  // A fresh page is opened after the right is cleared, so its buttons are set up under the reduced
  // rights.
  auto page = OpenPage();
  EXPECT_FALSE(kwtest::Control<QPushButton>(*page, ids::kFilesPut)->isEnabled());
  EXPECT_FALSE(kwtest::Control<QPushButton>(*page, ids::kFilesDelete)->isEnabled());
  EXPECT_TRUE(kwtest::Control<QPushButton>(*page, ids::kFilesGet)->isEnabled());
  // The slots are called directly, since disabled buttons cannot be clicked; each slot must refuse
  // on its own.
  page->OnBnClickedPut();
  page->OnDropFiles({QString::fromStdString(Source("more.txt", "more"))});
  Select(*page, 0);
  page->OnBnClickedPwdTmplp3Btn2();
  // One refusal each for put, drop and delete.
  ASSERT_EQ(boxes.shown.size(), 3u);
  for (const auto& box : boxes.shown) EXPECT_EQ(box.text, kNoPrivileges);
  // The database still holds only the first file.
  EXPECT_EQ(FileRows(), 1);

  ChooseFolder(out);
  page->OnBnClickedGet();
  EXPECT_EQ(kwtest::ReadFileBytes(out + "/notes.txt"), "notes");
}

TEST_F(FilesPage, NoToTheReplaceQuestionKeepsTheExistingFile) {
  auto page = OpenPage();
  page->PutFile(Source("notes.txt", "new"));
  // An older file with the same name already waits in the target folder.
  kwtest::WriteFileBytes(out + "/notes.txt", "old");
  ChooseFolder(out);
  // The recorder gives this reply to the next message box shown.
  boxes.Answer(platform::IDNO);
  page->OnBnClickedGet();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "This folder already contains a file named \"notes.txt\".\nWould you like to replace it?");
  EXPECT_EQ(boxes.shown[0].style, platform::MB_YESNO | platform::MB_ICONWARNING);
  EXPECT_EQ(kwtest::ReadFileBytes(out + "/notes.txt"), "old");
  // The same Get again, answered Yes this time, overwrites the existing file.
  boxes.Answer(platform::IDYES);
  page->OnBnClickedGet();
  EXPECT_EQ(kwtest::ReadFileBytes(out + "/notes.txt"), "new");
}

TEST_F(FilesPage, DeleteSelectsTheRowThatTookItsPlaceOrTheNewLastRow) {
  auto page = OpenPage();
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) page->PutFile(Source(name, name));
  EXPECT_EQ(Names(*page), (QStringList{"c.txt", "b.txt", "a.txt"}));  // by name, descending
  // Row 1 holds b.txt, the middle row.
  Select(*page, 1);
  boxes.Answer(platform::IDYES);
  page->OnBnClickedPwdTmplp3Btn2();
  // The confirmation wraps the name in two pairs of single quotes.
  EXPECT_EQ(boxes.shown.back().text, "Are you sure you want to delete the file ''b.txt''?");
  EXPECT_EQ(Names(*page), (QStringList{"c.txt", "a.txt"}));
  // a.txt moved up into row 1 and becomes current.
  EXPECT_EQ(List(*page)->currentItem()->text(0), "a.txt");
  boxes.Answer(platform::IDYES);
  page->OnBnClickedPwdTmplp3Btn2();
  EXPECT_EQ(Names(*page), QStringList{"c.txt"});
  // Deleting a.txt, the last row, leaves c.txt selected as the new last row.
  EXPECT_TRUE(List(*page)->topLevelItem(0)->isSelected());
  boxes.Answer(platform::IDNO);
  page->OnBnClickedPwdTmplp3Btn2();
  // Answering No deletes nothing, so one row remains.
  EXPECT_EQ(FileRows(), 1);
}

TEST_F(FilesPage, DroppedFoldersAreSkipped) {
  auto page = OpenPage();
  fs::create_directory(dir.File("folder"));
  page->OnDropFiles({QString::fromStdString(dir.File("folder")), QString::fromStdString(Source("a.txt", "a")),
                     QString::fromStdString(Source("b.txt", "b"))});
  // The folder drops out with no message; the two files follow the descending name order.
  EXPECT_EQ(Names(*page), (QStringList{"b.txt", "a.txt"}));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FilesPage, TheMenuOffersGetAndDeleteOnlyOnTheSelectedRow) {
  auto page = OpenPage();
  page->PutFile(Source("a.txt", "a"));
  // Showing the page and processing events lays out the list, so visualItemRect gives real
  // coordinates.
  page->show();
  QCoreApplication::processEvents();
  QStringList offered;
  // The hook records the texts of the menu's actions, leaving out separators, and returns null as
  // a dismissed menu would, so no action runs.
  platform::SetPopupMenuHook([&](QMenu& menu, const QPoint&) -> QAction* {
    offered.clear();
    for (QAction* action : menu.actions()) {
      if (!action->isSeparator()) offered << action->text();
    }
    return nullptr;
  });
  QTreeWidget* list = List(*page);
  const QPoint onRow = list->visualItemRect(list->topLevelItem(0)).center();
  // These asserts check the geometry the test relies on: the point lies on the one row, and that
  // row is selected.
  ASSERT_EQ(list->itemAt(onRow), list->topLevelItem(0));
  ASSERT_TRUE(list->topLevelItem(0)->isSelected());
  // The signal is emitted directly, in place of a right-click event.
  emit list->customContextMenuRequested(onRow);
  EXPECT_EQ(offered, (QStringList{"Put File...", "Get File...", "Delete"}));
  // A point near the bottom-left of the viewport lies below the only row, so no item is there and
  // only Put is offered.
  emit list->customContextMenuRequested(QPoint(5, list->viewport()->height() - 5));
  EXPECT_EQ(offered, QStringList{"Put File..."});
}

TEST_F(FilesPage, ACutNameShowsWholeAsATooltip) {
  auto page = OpenPage();
  page->PutFile(Source("a rather long name for a file.txt", "a"));
  page->show();
  QCoreApplication::processEvents();
  QTreeWidget* list = List(*page);
  const QRect nameCell = list->visualItemRect(list->topLevelItem(0));
  // Hidden tooltips fade out: a fitting cell is asked first.
  auto tooltipAt = [&](const QPoint& at) {
    // The help event carries the local and global positions and is sent synchronously. The lambda
    // then returns the visible tooltip's text, or an empty string.
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  // Narrowing the name column to 40 pixels cuts the long name.
  list->setColumnWidth(0, 40);
  // The point lies 5 pixels into the size column, on the same row.
  const QPoint sizeCell(list->columnViewportPosition(1) + 5, nameCell.center().y());
  EXPECT_EQ(tooltipAt(sizeCell), "");  // "1 byte" fits
  EXPECT_EQ(tooltipAt(QPoint(10, nameCell.center().y())), "a rather long name for a file.txt");
}

TEST_F(FilesPage, AHeaderClickSortsAndIsRememberedForTheUser) {
  auto page = OpenPage();
  for (const char* name : {"b.txt", "a.txt", "c.txt"}) page->PutFile(Source(name, name));
  // The list starts sorted by name, descending; one click on column 0 turns it ascending.
  emit List(*page)->header()->sectionClicked(0);  // the sort column: direction reversed
  EXPECT_EQ(Names(*page), (QStringList{"a.txt", "b.txt", "c.txt"}));
  // The ascending direction is stored as the user parameter filesasc.
  EXPECT_EQ(keyward::GetUserParamInt("filesasc", 1, -1, path), 1);
  emit List(*page)->header()->sectionClicked(1);
  // The clicked column, 1, is stored as filescols.
  EXPECT_EQ(keyward::GetUserParamInt("filescols", 1, -1, path), 1);
  auto again = OpenPage();
  // A newly opened page reads both stored values back.
  EXPECT_EQ(List(*again)->header()->sortIndicatorSection(), 1);
  EXPECT_EQ(List(*again)->header()->sortIndicatorOrder(), Qt::AscendingOrder);
  kwtest::RenderIfAsked(*again, QStringLiteral("files_page"));
}

}  // namespace
