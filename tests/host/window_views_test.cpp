// The desktop window's folder tree and object list on a database, driven as
// the user drives them, offscreen; the library is loaded as the program
// loads it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "core/crypto/encryption.h"
#include "core/db/field_ids.h"
#include "core/db/template_ids.h"
#include "host/library.h"
#include "host/window/folder_tree.h"
#include "host/window/object_list.h"
#include "host/window/view_support.h"
#include "keyward/keyward.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/objects.h"
#include "tests/support/widgets.h"

namespace {

using host::FolderTree;
using host::ObjectList;
using namespace keyward;

// The library's text for a refused right; each case of the rights test expects it as the last
// message box.
constexpr char kNoPrivileges[] = "You do not have sufficient privileges. Please contact your administrator.";
// The folders of the database image.
constexpr int kRoot = 1, kInternet = 2, kEmail = 3, kBanking = 4, kWork = 6;

// Each test gets a fresh copy of the database image, the library, and a session as user 1 with the
// rights set below.
class WindowViews : public testing::Test {
 protected:
  // The body runs after the members are built, so path already names the copy.
  WindowViews() {
    session.path = path;
    session.userId = 1;
    // As the rights test uses them, index 1 gates renaming and both kinds of move, index 2 new
    // folders and index 3 deletion.
    const int rights[KW_RIGHTS_COUNT] = {1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0};
    std::copy(std::begin(rights), std::end(rights), session.rights);
  }

  // Adds a login with this name, user name and password in folderId, and returns the new object
  // id.
  int AddLogin(int folderId, const std::string& name, const std::string& user, const std::string& password) {
    return kwtest::AddObject(path, "", 1,
                             {kTemplateLogin,
                              folderId,
                              {{kFieldSubject, name}, {kFieldUserName, user}, {kFieldPassword, password}}});
  }
  // Read straight from the file, whatever the views show.
  int FolderOf(int objectId) {
    return kwtest::QueryInt(path, "SELECT folder_id FROM object WHERE object_id = ?", {objectId});
  }
  // KwListFolders' lines: what the file holds for the user.
  std::string FolderLines() {
    // lines receives the text the library writes; detached receives a count these tests do not
    // check.
    host::OutString lines(lib);
    int detached = 0;
    lib.Find<KwListFoldersFn>("KwListFolders")(path.c_str(), "", 1, lines.get(), &detached);
    return lines.str();
  }
  // Field names are stored encrypted with the data key, so they are decrypted before being
  // compared with captions.
  std::string FieldName(int fieldId) {
    return DataKeyEncryption().Decrypt(
        kwtest::QueryText(path, "SELECT name FROM field WHERE field_id = ?", {fieldId}));
  }
  // The first top-level row whose name column matches, or nullptr.
  static QTreeWidgetItem* Row(const ObjectList& list, const QString& name) {
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
      if (list.topLevelItem(i)->text(0) == name) return list.topLevelItem(i);
    }
    return nullptr;
  }
  static QStringList Captions(const QTreeWidget& view) {
    QStringList captions;
    for (int i = 0; i < view.columnCount(); ++i) captions.push_back(view.headerItem()->text(i));
    return captions;
  }
  static QStringList Names(const ObjectList& list) {
    QStringList names;
    for (int i = 0; i < list.topLevelItemCount(); ++i) names.push_back(list.topLevelItem(i)->text(0));
    return names;
  }
  // Visits every item, nested ones included; each folder's id is the UserRole data of column 0.
  // The const_cast is there because the iterator takes a non-const tree.
  static QTreeWidgetItem* TreeItem(const FolderTree& tree, int folderId) {
    for (QTreeWidgetItemIterator it(const_cast<FolderTree*>(&tree)); *it; ++it) {
      if ((*it)->data(0, Qt::UserRole).toInt() == folderId) return *it;
    }
    return nullptr;
  }

  // dir is declared before path so that it exists when CopyOfImage uses it, since members are
  // built in declaration order.
  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  host::Library lib;
  host::DatabaseSession session;
  // Records the message boxes the views show and answers them as set with Answer.
  kwtest::MessageBoxRecorder boxes;
};

TEST_F(WindowViews, ChoosingAFolderListsItsObjectsWithTheFolderColumns) {
  kwtest::AddListColumn(path, kInternet, 1, kFieldUserName);
  kwtest::AddListColumn(path, kInternet, 1, kFieldPassword);
  AddLogin(kInternet, "Bank", "alice", "s3cret");
  AddLogin(kInternet, "Mail", "bob", "hunter2");
  AddLogin(kEmail, "Elsewhere", "carol", "x");

  // The list gets its session before the tree is shown, because Show itself emits folderChosen for
  // the folder it picks.
  FolderTree tree(lib);
  ObjectList list(lib);
  QObject::connect(&tree, &FolderTree::folderChosen, &list, &ObjectList::ShowFolder);
  list.SetSession(&session);
  tree.Show(&session);
  EXPECT_EQ(tree.CurrentFolder(), kRoot);  // the first folder
  EXPECT_EQ(list.ObjectCount(), 0);

  // SelectFolder emits folderChosen, and the connected list then shows Internet.
  tree.SelectFolder(kInternet);
  EXPECT_EQ(list.ShownFolder(), kInternet);
  ASSERT_EQ(list.ObjectCount(), 2);
  const QStringList captions = Captions(list);
  // The image's four shown columns, the two added, then the optional ones
  // the folder does not show itself.
  ASSERT_EQ(captions.size(), 8);
  // Columns 6 and 7 are Address and Modified.
  EXPECT_EQ(captions.mid(6), (QStringList{"Address", "Modified"}));
  // Column 0 is the name and column 1 the template; the two added columns sit at 4 and 5.
  EXPECT_EQ(captions[0].toStdString(), FieldName(kFieldSubject));
  EXPECT_EQ(captions[4].toStdString(), FieldName(kFieldUserName));
  EXPECT_EQ(captions[5].toStdString(), FieldName(kFieldPassword));
  const QTreeWidgetItem* bank = Row(list, "Bank");
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(bank->text(1), "Login");  // the template by name
  EXPECT_EQ(bank->text(4), "alice");
  EXPECT_EQ(bank->text(5), "********");  // a secret column is masked
  EXPECT_FALSE(bank->icon(0).isNull());
  EXPECT_EQ(Row(list, "Mail")->text(4), "bob");
  // Objects of another folder are not listed.
  EXPECT_EQ(Row(list, "Elsewhere"), nullptr);
}

TEST_F(WindowViews, RowsShowTheirColoursAndBookmark) {
  // Background 0x0000FF and foreground 0xFF0000 in 0x00BBGGRR order: the background is red (RR =
  // FF) and the foreground blue (BB = FF).
  kwtest::AddObject(path, "", 1, {kTemplateNote, kInternet, {{kFieldSubject, "Red"}}, 0x0000FF, 0xFF0000});
  kwtest::AddObject(path, "", 1, {kTemplateNote, kInternet, {{kFieldSubject, "Plain"}}});
  const int marked = kwtest::AddObject(path, "", 1, {kTemplateNote, kInternet, {{kFieldSubject, "Marked"}}});
  // Bookmarks Marked for user 1.
  kwtest::AddBookmark(path, 1, marked);
  ObjectList list(lib);
  // Given a size and shown, so the viewport can be grabbed as pixels below.
  list.resize(700, 200);
  list.SetSession(&session);
  list.ShowFolder(kInternet);
  list.show();
  ASSERT_EQ(list.ObjectCount(), 3);
  EXPECT_EQ(Row(list, "Red")->background(1).color(), QColor(255, 0, 0));  // stored as 0x00BBGGRR
  EXPECT_EQ(Row(list, "Red")->foreground(1).color(), QColor(0, 0, 255));
  // Painted too, under the list's grid lines.
  const QRect red = list.visualItemRect(Row(list, "Red"));
  // Eight pixels short of column 1's right edge on the row's centre line, away from the text, so
  // the pixel is the row's background.
  const int pastText = list.header()->sectionViewportPosition(1) + list.header()->sectionSize(1) - 8;
  EXPECT_EQ(list.viewport()->grab().toImage().pixel(pastText, red.center().y()), qRgb(255, 0, 0));
  // The defaults are the list's own colours.
  EXPECT_EQ(Row(list, "Plain")->background(0).style(), Qt::NoBrush);
  EXPECT_EQ(Row(list, "Plain")->foreground(0).style(), Qt::NoBrush);
  // The bookmark marks the icon.
  const QImage plainIcon = Row(list, "Plain")->icon(0).pixmap(16, 16).toImage();
  EXPECT_NE(Row(list, "Marked")->icon(0).pixmap(16, 16).toImage(), plainIcon);
}

TEST_F(WindowViews, ASortByClickIsRememberedForTheFolder) {
  AddLogin(kInternet, "alpha", "zed", "1");
  AddLogin(kInternet, "Beta", "yan", "2");
  AddLogin(kInternet, "gamma", "xavier", "3");
  {
    ObjectList list(lib);
    list.SetSession(&session);
    list.ShowFolder(kInternet);
    list.resize(800, 300);
    list.show();
    QHeaderView* header = list.header();
    // The image sorts by name, ascending: a click on the name turns it.
    ASSERT_EQ(Names(list), (QStringList{"alpha", "Beta", "gamma"}));
    const QPoint onName(header->sectionViewportPosition(0) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, onName);
    EXPECT_EQ(Names(list), (QStringList{"gamma", "Beta", "alpha"}));
  }
  ObjectList again(lib);
  again.SetSession(&session);
  again.ShowFolder(kInternet);
  // The new list restores column 0 and descending order for this folder.
  EXPECT_EQ(again.header()->sortIndicatorSection(), 0);
  EXPECT_EQ(again.header()->sortIndicatorOrder(), Qt::DescendingOrder);
  EXPECT_EQ(Names(again), (QStringList{"gamma", "Beta", "alpha"}));
  // Another folder keeps its own order.
  again.ShowFolder(kEmail);
  // E-mail keeps its own order, not the descending one set for Internet.
  EXPECT_NE(again.header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

TEST_F(WindowViews, ColumnWidthsAreRemembered) {
  {
    ObjectList list(lib);
    list.SetSession(&session);
    list.ShowFolder(kInternet);
    list.header()->resizeSection(0, 321);
    list.header()->resizeSection(1, 77);
    // Widths are saved explicitly here; a new list for the same folder reads them back.
    list.SaveColumnWidths();
  }
  ObjectList again(lib);
  again.SetSession(&session);
  again.ShowFolder(kInternet);
  EXPECT_EQ(again.header()->sectionSize(0), 321);
  EXPECT_EQ(again.header()->sectionSize(1), 77);
  again.ShowFolder(kEmail);
  // E-mail has widths of its own.
  EXPECT_NE(again.header()->sectionSize(0), 321);
}

// How far the line under the first row stands out from the row's band.
int GridLineContrast(ObjectList& list) {
  // The first row's band; the line under it is sampled at row.bottom().
  const QRect row = list.visualItemRect(list.topLevelItem(0));
  const int x =
      list.header()->sectionViewportPosition(1) + list.header()->sectionSize(1) - 8;  // past the text
  const QImage image = list.viewport()->grab().toImage();
  // The gray difference between the bottom pixel and the row's centre, which is 0 when no line is
  // drawn.
  return std::abs(qGray(image.pixel(x, row.bottom())) - qGray(image.pixel(x, row.center().y())));
}

TEST_F(WindowViews, GridLinesFollowTheOption) {
  AddLogin(kInternet, "Lined", "u", "p");
  AddLogin(kInternet, "Second", "u", "p");
  ObjectList list(lib);
  list.resize(700, 200);
  list.SetSession(&session);
  list.ShowFolder(kInternet);
  list.show();
  // At least 24 gray levels apart by default.
  EXPECT_GE(GridLineContrast(list), 24);  // lines by default, that can be seen
  const auto writeSetting = lib.Find<KwWriteSettingFn>("KwWriteSetting");
  // A result of 1 means the option was written to the settings the library reads.
  ASSERT_EQ(writeSetting("Options", "gridline", "0"), 1);
  // The session and folder are set again so the list fills anew with the changed option.
  list.SetSession(&session);
  list.ShowFolder(kInternet);
  EXPECT_EQ(GridLineContrast(list), 0);
  // The option changes only the lines; extended selection stays.
  EXPECT_EQ(list.selectionMode(), QAbstractItemView::ExtendedSelection);
  writeSetting("Options", "gridline", "1");  // the settings file serves the whole test process
}

TEST_F(WindowViews, ExpandedStateIsRemembered) {
  {
    FolderTree tree(lib);
    tree.Show(&session);
    QTreeWidgetItem* root = TreeItem(tree, kRoot);
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->isExpanded());
    // Collapsed in this tree, which is destroyed at the end of the scope; the next tree must show
    // the root collapsed.
    root->setExpanded(false);
  }
  FolderTree again(lib);
  again.Show(&session);
  EXPECT_FALSE(TreeItem(again, kRoot)->isExpanded());
  // Expanding it in the second tree is stored too, as the third tree shows.
  TreeItem(again, kRoot)->setExpanded(true);
  FolderTree third(lib);
  third.Show(&session);
  EXPECT_TRUE(TreeItem(third, kRoot)->isExpanded());
}

TEST_F(WindowViews, ReloadingKeepsTheSelectedFolder) {
  FolderTree tree(lib);
  // Created before the first Show, so every emission is recorded.
  QSignalSpy chosen(&tree, &FolderTree::folderChosen);
  tree.Show(&session);
  tree.SelectFolder(kBanking);
  // A reload picks the previously selected folder again and emits it.
  tree.Show(&session);
  EXPECT_EQ(tree.CurrentFolder(), kBanking);
  ASSERT_FALSE(chosen.isEmpty());
  EXPECT_EQ(chosen.last().at(0).toInt(), kBanking);
  // Closed: no folders, none chosen.
  host::DatabaseSession closed;
  tree.Show(&closed);
  EXPECT_EQ(tree.topLevelItemCount(), 0);
  EXPECT_EQ(chosen.last().at(0).toInt(), 0);
}

TEST_F(WindowViews, DroppingObjectsOnAFolderMovesThem) {
  const int first = AddLogin(kInternet, "First", "a", "1");
  const int second = AddLogin(kInternet, "Second", "b", "2");
  const int stays = AddLogin(kInternet, "Stays", "c", "3");
  FolderTree tree(lib);
  ObjectList list(lib);
  // The list reloads when objects land on a folder, so the moved ones drop out of it.
  QObject::connect(&tree, &FolderTree::objectsDropped, &list, &ObjectList::Reload);
  list.SetSession(&session);
  tree.Show(&session);
  tree.resize(300, 400);
  tree.show();
  tree.SelectFolder(kInternet);
  list.ShowFolder(kInternet);
  QSignalSpy dropped(&tree, &FolderTree::objectsDropped);

  // The drag the list starts, dropped on E-mail.
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    // Selects every row except Stays.
    list.topLevelItem(i)->setSelected(list.topLevelItem(i)->text(0) != "Stays");
  }
  // The same data the list's own drag carries, owned here by the unique_ptr.
  std::unique_ptr<QMimeData> data(host::MakeObjectDrag(list.SelectedObjects()));
  // The centre of the E-mail item, in viewport coordinates.
  const QPoint onEmail = tree.visualItemRect(TreeItem(tree, kEmail)).center();
  QDragEnterEvent enter(onEmail, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  // Enter, move and drop are sent in the order a real drag delivers them. The view must accept the
  // move over a folder.
  QCoreApplication::sendEvent(tree.viewport(), &enter);
  QDragMoveEvent move(onEmail, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tree.viewport(), &move);
  EXPECT_TRUE(move.isAccepted());
  QDropEvent drop(onEmail, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tree.viewport(), &drop);

  EXPECT_TRUE(drop.isAccepted());
  EXPECT_EQ(FolderOf(first), kEmail);
  EXPECT_EQ(FolderOf(second), kEmail);
  EXPECT_EQ(FolderOf(stays), kInternet);
  ASSERT_EQ(dropped.count(), 1);
  // The signal's second argument is the target folder.
  EXPECT_EQ(dropped.at(0).at(1).toInt(), kEmail);
  // After the reload, only Stays is left in Internet's list.
  EXPECT_EQ(Names(list), QStringList{"Stays"});
  // A move within the user's rights shows no message.
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(WindowViews, AFolderMovesUnderAnother) {
  FolderTree tree(lib);
  tree.Show(&session);
  // True on success; the tree's item moves under Banking.
  ASSERT_TRUE(tree.MoveFolderTo(kWork, kBanking));
  EXPECT_EQ(TreeItem(tree, kWork)->parent(), TreeItem(tree, kBanking));
  // The moved folder becomes the current one.
  EXPECT_EQ(tree.CurrentFolder(), kWork);
}

TEST_F(WindowViews, NewFolderIsMadeUnderTheSelectedOneAndNamedInPlace) {
  FolderTree tree(lib);
  tree.Show(&session);
  tree.resize(300, 400);
  tree.show();
  tree.SelectFolder(kInternet);
  // Adds a folder under the current one, selects it and opens its name for editing.
  tree.NewFolder();
  const int made = tree.CurrentFolder();
  // A fresh id, greater than kWork, the highest folder id named above.
  ASSERT_GT(made, kWork);
  EXPECT_EQ(TreeItem(tree, made)->parent(), TreeItem(tree, kInternet));
  EXPECT_NE(tree.viewport()->findChild<QLineEdit*>(), nullptr);  // its name is being edited
  // Setting the text stands in for the editor committing; the tree writes the name to the file.
  TreeItem(tree, made)->setText(0, "Shopping");                  // what the editor commits
  // Read back through the library, so the name must be in the file, not only in the view.
  EXPECT_NE(FolderLines().find(std::to_string(made) + "\t2\t2\tShopping\t"), std::string::npos)
      << FolderLines();
}

TEST_F(WindowViews, DeleteAsksFirst) {
  const int object = AddLogin(kWork, "Payroll", "p", "q");
  FolderTree tree(lib);
  tree.Show(&session);
  tree.SelectFolder(kWork);
  // No to the question: nothing is deleted.
  boxes.Answer(platform::IDNO);
  tree.DeleteFolder();
  ASSERT_EQ(boxes.shown.size(), 1u);
  // The question quotes the folder's name.
  EXPECT_NE(boxes.shown[0].text.find("\"Work\""), std::string::npos) << boxes.shown[0].text;
  EXPECT_NE(TreeItem(tree, kWork), nullptr);

  // Yes deletes the folder together with the object in it.
  boxes.Answer(platform::IDYES);
  tree.DeleteFolder();
  EXPECT_EQ(TreeItem(tree, kWork), nullptr);
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object WHERE object_id = ?", {object}), 0);
  // Some other folder becomes current after the deletion.
  EXPECT_NE(tree.CurrentFolder(), 0);
}

TEST_F(WindowViews, DetachedFoldersAreSaidOnce) {
  // Gives Work the parent id 99, under which the tree cannot place it.
  db::Database(path).Execute("UPDATE folder SET parent_id = 99 WHERE folder_id = ?", {kWork});
  // A dump of the whole file, to check below that the tree only reports the case and writes
  // nothing.
  const std::string before = kwtest::Dump(path);
  FolderTree tree(lib);
  tree.Show(&session);
  // Shown twice, yet only one message.
  tree.Show(&session);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find("One folder"), std::string::npos) << boxes.shown[0].text;
  EXPECT_EQ(TreeItem(tree, kWork)->parent(), nullptr);  // shown at the top
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(WindowViews, ARefusedRightShowsTheLibraryMessageAndChangesNothing) {
  const int object = AddLogin(kInternet, "Kept", "k", "k");
  // Each case names the action, the rights index it needs, and how to do it on a tree.
  const struct {
    const char* action;
    int right;
    std::function<void(FolderTree&)> act;
  } kCases[] = {
      {"rename", 1, [](FolderTree& tree) { TreeItem(tree, kInternet)->setText(0, "Renamed"); }},
      {"new folder", 2, [](FolderTree& tree) { tree.NewFolder(); }},
      {"delete", 3, [](FolderTree& tree) { tree.DeleteFolder(); }},
      {"move objects", 1, [object](FolderTree& tree) { tree.MoveObjectsTo({object}, kEmail); }},
      {"move folder", 1, [](FolderTree& tree) { tree.MoveFolderTo(kInternet, kWork); }},
  };
  // For each case: revoke one right, dump the file, act on a fresh tree, check, then restore the
  // right.
  for (const auto& c : kCases) {
    session.rights[c.right] = 0;
    const std::string before = kwtest::Dump(path);
    boxes.shown.clear();
    boxes.Answer(platform::IDYES);  // the delete question
    // A fresh tree per case, so no view state carries from one action to the next.
    FolderTree tree(lib);
    tree.Show(&session);
    tree.SelectFolder(kInternet);
    c.act(tree);
    ASSERT_FALSE(boxes.shown.empty()) << c.action;
    EXPECT_EQ(boxes.shown.back().text, kNoPrivileges) << c.action;
    EXPECT_EQ(kwtest::Dump(path), before) << c.action;
    // The rename was refused, so the item keeps its name in the view too.
    EXPECT_EQ(TreeItem(tree, kInternet)->text(0), "Internet") << c.action;
    // Answers are cleared and the right restored, so the next case starts with all rights and no
    // pending answer.
    boxes.answers.clear();
    session.rights[c.right] = 1;
  }
}

TEST_F(WindowViews, SearchShowsWhereEachObjectWasFound) {
  AddLogin(kInternet, "Bank", "alice", "s3cret");
  AddLogin(kEmail, "Alice's mail", "al", "pw");
  ObjectList list(lib);
  QSignalSpy activated(&list, &ObjectList::objectActivated);
  list.SetSession(&session);
  // Matches across folders, in a four-column layout.
  list.ShowSearch("alice");
  EXPECT_TRUE(list.ShowsSearch());
  EXPECT_EQ(Captions(list), (QStringList{"Name", "Folder", "Found in", "Value"}));
  ASSERT_EQ(list.ObjectCount(), 2);
  const QTreeWidgetItem* bank = Row(list, "Bank");
  ASSERT_NE(bank, nullptr);
  EXPECT_EQ(bank->text(1), "Internet");
  // The third column names the field that matched, here the user name.
  EXPECT_EQ(bank->text(2).toStdString(), FieldName(kFieldUserName));
  EXPECT_EQ(bank->text(3), "alice");
  EXPECT_FALSE(bank->icon(0).isNull());

  list.setCurrentItem(Row(list, "Bank"));
  // Return on the current row emits objectActivated with that row's object id.
  QTest::keyClick(&list, Qt::Key_Return);
  ASSERT_EQ(activated.count(), 1);
  EXPECT_EQ(activated.at(0).at(0).toInt(), list.CurrentObject());

  list.ShowSearch("s3cret");  // never by a secret value
  EXPECT_EQ(list.ObjectCount(), 0);
}

// Like WindowViews, but with a tree and list already wired and shown.
class AllObjectsList : public WindowViews {
 protected:
  AllObjectsList() {
    // The tree's choice is routed: the All objects entry goes to ShowAllObjects, any folder id to
    // ShowFolder.
    QObject::connect(&tree, &FolderTree::folderChosen, &list, [this](int folderId) {
      if (folderId == FolderTree::kAllObjects) {
        list.ShowAllObjects();
      } else {
        list.ShowFolder(folderId);
      }
    });
    list.SetSession(&session);
    // Shown once here; tests that add folders afterwards call Show again to load them.
    tree.Show(&session);
  }
  // -1 when no column has that caption.
  int ColumnOf(const QString& caption) const { return Captions(list).indexOf(caption); }
  QString Cell(const QString& name, const QString& caption) const {
    const QTreeWidgetItem* row = Row(list, name);
    // With no such row, a marker text is returned, so the comparison fails with a readable value.
    return row ? row->text(ColumnOf(caption)) : QStringLiteral("<no row>");
  }
  // A login with an address and a password of "pw-" plus its name, so any password that leaks into
  // a cell is easy to spot.
  int AddSite(int folderId, const std::string& name, const std::string& user, const std::string& address) {
    return kwtest::AddObject(path, "", 1,
                             {kTemplateLogin,
                              folderId,
                              {{kFieldSubject, name},
                               {kFieldUserName, user},
                               {kFieldUrl, address},
                               {kFieldPassword, "pw-" + name}}});
  }

  // Declared in the derived class, so they are built after the base's lib and session that they
  // use.
  FolderTree tree{lib};
  ObjectList list{lib};
};

TEST_F(AllObjectsList, ListsTheObjectsOfEveryVisibleFolderWithTheirFolder) {
  const auto addFolder = lib.Find<KwAddFolderFn>("KwAddFolder");
  // KwAddFolder returns the new folder's id.
  const int hidden = addFolder(path.c_str(), "", 1, session.rights, kRoot, "Hidden");
  const int bin = addFolder(path.c_str(), "", 1, session.rights, kRoot, "Bin");
  AddSite(kInternet, "Bank", "alice", "https://bank.example");
  AddSite(kWork, "Intranet", "bob", "intranet.local");
  kwtest::AddObject(path, "", 1, {kTemplateNote, kEmail, {{kFieldSubject, "Mail note"}}});
  AddSite(hidden, "Secret place", "eve", "x");
  AddSite(bin, "Thrown away", "mallory", "y");
  {
    keyward::db::Database db(path);
    // Removing user 1's folder_param row for Hidden takes the folder out of that user's view.
    db.Execute("DELETE FROM folder_param WHERE folder_id = ? AND user_id = ?", {hidden, 1});
    // Type 2 is what the count query below excludes, as the recycle bin.
    db.Execute("UPDATE folder SET type = ? WHERE folder_id = ?", {2, bin});
  }
  // Reloaded so the new folders appear.
  tree.Show(&session);

  // The entry stands above the folders; the first folder is chosen at first.
  EXPECT_EQ(tree.topLevelItem(0)->text(0), "All objects");
  EXPECT_EQ(tree.CurrentFolder(), kRoot);
  tree.SelectFolder(FolderTree::kAllObjects);
  EXPECT_TRUE(tree.ShowsAllObjects());
  EXPECT_TRUE(list.ShowsAllObjects());
  // ShownFolder is 0 in the all-objects view.
  EXPECT_EQ(list.ShownFolder(), 0);
  EXPECT_EQ(Captions(list), (QStringList{"Name", "User Name", "Address", "Folder", "Modified"}));
  EXPECT_EQ(Cell("Bank", "Folder"), "Internet");
  EXPECT_EQ(Cell("Intranet", "Folder"), "Work");
  // Compared with the tree's own text for E-mail.
  EXPECT_EQ(Cell("Mail note", "Folder"), TreeItem(tree, kEmail)->text(0));
  EXPECT_EQ(Row(list, "Secret place"), nullptr);  // no view row for the user
  EXPECT_EQ(Row(list, "Thrown away"), nullptr);   // the recycle bin
  // As many rows as objects in the folders the user sees.
  const int visible = kwtest::QueryInt(
      path,
      "SELECT count(*) FROM object INNER JOIN folder_param ON folder_param.folder_id = object.folder_id AND "
      "folder_param.user_id = 1 INNER JOIN folder ON folder.folder_id = object.folder_id WHERE "
      "folder.visible "
      "= 1 AND folder.type <> 2");
  // The list has exactly as many rows as that query counts.
  EXPECT_EQ(list.ObjectCount(), visible);

  // It is not a folder: no drop on it, no rename.
  EXPECT_FALSE(tree.topLevelItem(0)->flags() & Qt::ItemIsDropEnabled);
  EXPECT_FALSE(tree.topLevelItem(0)->flags() & Qt::ItemIsEditable);
  // Kept across a reload, as a folder is.
  tree.Show(&session);
  EXPECT_TRUE(tree.ShowsAllObjects());
}

TEST_F(AllObjectsList, LoginsShowUserNameAndAddressAndNeverASecret) {
  AddSite(kInternet, "Bank", "alice", "https://bank.example");
  kwtest::AddObject(
      path, "", 1,
      {kTemplateEmailAccount,
       kInternet,
       {{kFieldSubject, "Mailbox"}, {kFieldUserName, "mailuser"}, {kFieldPassword, "pw-Mailbox"}}});
  // Each check runs in two views: Internet's folder list and the all-objects list.
  const struct {
    int folderId;
    const char* view;
  } views[] = {{kInternet, "folder"}, {FolderTree::kAllObjects, "all objects"}};
  for (const auto& v : views) {
    // Chosen through the tree, so the connected list switches view.
    tree.SelectFolder(v.folderId);
    EXPECT_EQ(Cell("Bank", "User Name"), "alice") << v.view;
    EXPECT_EQ(Cell("Bank", "Address"), "https://bank.example") << v.view;
    // Another template's fields stay out of the login columns.
    EXPECT_EQ(Cell("Mailbox", "User Name"), "") << v.view;
    // Every cell of every row is checked for the "pw-" prefix.
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
      for (int column = 0; column < list.columnCount(); ++column) {
        const QString text = list.topLevelItem(i)->text(column);
        EXPECT_FALSE(text.startsWith("pw-")) << v.view << ": " << text.toStdString();
      }
    }
  }
}

TEST_F(AllObjectsList, AClickOnAHeaderSortsByThatColumn) {
  const auto addFolder = lib.Find<KwAddFolderFn>("KwAddFolder");
  // Each site is in its own new folder. Names, users, addresses and folders are in different
  // orders, so each column sorts them differently.
  AddSite(addFolder(path.c_str(), "", 1, session.rights, kRoot, "Birch"), "One", "carol", "c.example");
  AddSite(addFolder(path.c_str(), "", 1, session.rights, kRoot, "Cedar"), "Two", "alice", "a.example");
  AddSite(addFolder(path.c_str(), "", 1, session.rights, kRoot, "Aspen"), "Three", "bob", "b.example");
  tree.Show(&session);
  tree.SelectFolder(FolderTree::kAllObjects);
  list.resize(900, 300);
  list.show();
  const QStringList added{"One", "Two", "Three"};
  // Only the three added names, in list order, so objects from the image stay out of the
  // comparison.
  const auto namesWithUsers = [&] {
    QStringList names;
    for (const QString& name : Names(list)) {
      if (added.contains(name)) names.push_back(name);
    }
    return names;
  };
  // Ascending per column: user names alice, bob, carol give Two, Three, One; addresses a, b, c
  // give the same; folders Aspen, Birch, Cedar give Three, One, Two; names give One, Three, Two.
  const struct {
    const char* caption;
    QStringList ascending;
  } cases[] = {{"User Name", {"Two", "Three", "One"}},
               {"Address", {"Two", "Three", "One"}},
               {"Folder", {"Three", "One", "Two"}},  // Aspen, Birch, Cedar
               {"Name", {"One", "Three", "Two"}}};
  QHeaderView* header = list.header();
  for (const auto& c : cases) {
    const int column = ColumnOf(c.caption);
    ASSERT_GE(column, 0) << c.caption;
    const QPoint on(header->sectionViewportPosition(column) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, on);
    // The first click may sort descending; a second click then makes it ascending.
    if (header->sortIndicatorOrder() != Qt::AscendingOrder) {
      QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, on);
    }
    EXPECT_EQ(namesWithUsers(), c.ascending) << c.caption;
    // One more click sorts descending, which is the reverse order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, on);
    QStringList descending = c.ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(namesWithUsers(), descending) << c.caption;
  }
}

TEST_F(AllObjectsList, TheColumnChooserHidesAColumnForTheUserFromNowOn) {
  AddSite(kInternet, "Bank", "alice", "https://bank.example");
  tree.SelectFolder(FolderTree::kAllObjects);
  // The menu of optional columns, each a checkable action, all checked at first.
  QMenu* chooser = list.ColumnChooser();
  QStringList entries;
  for (const QAction* action : chooser->actions()) {
    EXPECT_TRUE(action->isCheckable());
    EXPECT_TRUE(action->isChecked());
    entries.push_back(action->text());
  }
  EXPECT_EQ(entries, (QStringList{"User Name", "Address", "Folder", "Modified"}));
  // The second entry is Address; triggering it hides that column.
  chooser->actions()[1]->trigger();
  EXPECT_TRUE(list.isColumnHidden(ColumnOf("Address")));
  EXPECT_FALSE(list.isColumnHidden(ColumnOf("User Name")));
  // A folder's list leaves it out too.
  tree.SelectFolder(kInternet);
  // The choice holds for folder lists too.
  EXPECT_TRUE(list.isColumnHidden(ColumnOf("Address")));

  {
    // A new list for the same user, as at the next start.
    ObjectList again(lib);
    again.SetSession(&session);
    // A new list for the same user reads the stored choice.
    again.ShowAllObjects();
    EXPECT_FALSE(again.IsColumnShown(ObjectList::Optional::Address));
    EXPECT_TRUE(again.isColumnHidden(Captions(again).indexOf("Address")));
    EXPECT_FALSE(again.isColumnHidden(Captions(again).indexOf("Folder")));
    // Shown again from its menu.
    QMenu* menu = again.ColumnChooser();
    for (QAction* action : menu->actions()) {
      // Triggering Address again shows it.
      if (action->text() == "Address") action->trigger();
    }
    EXPECT_FALSE(again.isColumnHidden(Captions(again).indexOf("Address")));
  }
  ObjectList third(lib);
  third.SetSession(&session);
  third.ShowAllObjects();
  // A third list sees the column shown again.
  EXPECT_TRUE(third.IsColumnShown(ObjectList::Optional::Address));
}

// With KW_RENDER_DIR set, the two views side by side on a database as people
// keep one.
TEST_F(WindowViews, RendersARealisticDatabase) {
  const auto addFolder = lib.Find<KwAddFolderFn>("KwAddFolder");
  const int shopping = addFolder(path.c_str(), "", 1, session.rights, kInternet, "Shopping");
  const int social = addFolder(path.c_str(), "", 1, session.rights, kInternet, "Social");
  addFolder(path.c_str(), "", 1, session.rights, kWork, "Servers");
  const char* sites[] = {"Bookshop", "Train tickets", "Garden centre", "Weather", "News",  "Photo prints",
                         "Maps",     "Recipes",       "Music shop",    "Cinema",  "Forum", "Translator"};
  int n = 0;
  for (const char* site : sites) {
    const std::string user = "me" + std::to_string(++n) + "@example.org";
    AddLogin(kInternet, site, user, "pw" + std::to_string(n));
  }
  for (const char* name : {"Clothes", "Electronics", "Groceries"}) AddLogin(shopping, name, "shopper", "pw");
  for (const char* name : {"Chat", "Pictures"}) AddLogin(social, name, "friend", "pw");
  kwtest::AddObject(path, "", 1, {kTemplateNote, kInternet, {{kFieldSubject, "Router settings"}}, 0xCCFFFF});
  kwtest::AddObject(path, "", 1,
                    {kTemplateCreditCard, kInternet, {{kFieldSubject, "Visa card"}}, 0xFFFFFF, 0x0000C0});
  kwtest::AddObject(path, "", 1, {kTemplateBankAccount, kInternet, {{kFieldSubject, "Savings"}}});
  kwtest::AddObject(path, "", 1, {kTemplateContact, kInternet, {{kFieldSubject, "Webmaster"}}});
  kwtest::AddObject(path, "", 1, {kTemplateEmailAccount, kInternet, {{kFieldSubject, "Home mail"}}});
  kwtest::AddObject(path, "", 1, {kTemplateWebForm, kInternet, {{kFieldSubject, "Library login"}}});
  kwtest::AddBookmark(path, 1, AddLogin(kInternet, "Online banking", "acct-0042", "pw"));
  kwtest::AddListColumn(path, kInternet, 1, kFieldUserName, 160);
  kwtest::AddListColumn(path, kInternet, 1, kFieldPassword, 90);
  for (int i = 1; i <= 10; ++i) AddLogin(kWork, "Server " + std::to_string(i), "admin", "pw");

  // The splitter is the parent of the tree and list, so it deletes them when it goes.
  QSplitter window;
  auto* tree = new FolderTree(lib, &window);
  auto* list = new ObjectList(lib, &window);
  QObject::connect(tree, &FolderTree::folderChosen, list, &ObjectList::ShowFolder);
  window.setSizes({220, 780});
  window.resize(1000, 520);
  list->SetSession(&session);
  tree->Show(&session);
  tree->SelectFolder(kInternet);
  // The third row is selected so the rendering shows a selection.
  list->topLevelItem(2)->setSelected(true);
  window.show();
  // 19 = 12 sites, 6 objects of other templates, and Online banking. Objects in Shopping and
  // Social are in subfolders and are not listed.
  EXPECT_EQ(list->ObjectCount(), 19);
  kwtest::RenderIfAsked(window, "window_views_folder");
  // A search across folders for "ex", which the example.org user names contain.
  list->ShowSearch("ex");
  EXPECT_GT(list->ObjectCount(), 0);
  kwtest::RenderIfAsked(window, "window_views_search");
  // Disconnected first, or choosing the entry below would also call ShowFolder with the
  // all-objects id.
  QObject::disconnect(tree, &FolderTree::folderChosen, list, &ObjectList::ShowFolder);
  // The lambda ignores the folder id and always shows all objects.
  QObject::connect(tree, &FolderTree::folderChosen, list, [list] { list->ShowAllObjects(); });
  tree->SelectFolder(FolderTree::kAllObjects);
  EXPECT_TRUE(list->ShowsAllObjects());
  kwtest::RenderIfAsked(window, "window_views_all");
}

}  // namespace
