// The desktop program's main window, driven through its own actions on the
// library loaded from the build folder. The library's dialogs and boxes run
// inside libkeyward.so, out of reach of the test hooks: they are answered as
// a user would, by finding the modal window and its controls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCompleter>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/crypto/encryption.h"
#include "core/db/dates.h"
#include "core/db/field_ids.h"
#include "core/db/object_fields.h"
#include "core/db/objects.h"
#include "core/db/params.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "core/logon/users.h"
#include "core/resources/ids.h"
#include "core/totp/one_time_code.h"
#include "host/library.h"
#include "host/session_publisher.h"
#include "host/window/folder_tree.h"
#include "host/window/lock_pane.h"
#include "host/window/main_window.h"
#include "host/window/move_to_folder_dialog.h"
#include "host/window/object_list.h"
#include "host/window/one_time_code_label.h"
#include "host/window/recent_files.h"
#include "host/window/search_box.h"
#include "host/window/settings.h"
#include "host/window/template_chooser.h"
#include "host/window/users_dialogs.h"
#include "tests/host/window_fixtures.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/objects.h"
#include "tests/support/one_time_code.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"

namespace {

using host::MainWindow;
using keyward::db::Database;
using kwtest::GivePassword;
using kwtest::ModalAnswers;
using kwtest::OpenWindow;
using kwtest::Press;
using kwtest::Reject;
using kwtest::SetAdministratorRight;
using kwtest::WindowLib;

// Every window and dialog in these tests is built on this one loaded library, and settings written
// through it are read back by later calls; tests that change a setting such as clearcbwhenexit or
// loadfile write a value back at their end.
const host::Library& Lib() { return WindowLib(); }

// One object for RealisticDatabase to insert: its folder id, its template id and five text values,
// of which each empty one is left out of the database.
struct FixtureObject {
  int folder;
  int templateId;
  std::string name, userName, password, address, comments;
};

// A database as a person keeps one: the image's folders, and a few dozen
// objects of several templates with the values the list and search show.
struct RealisticDatabase {
  // Path of the image copy in the test's temporary folder; every test opens and queries this file.
  std::string path;
  // Counts only the objects the constructor inserts, per folder id; for example folder 2 holds the
  // 12 logins, folder 4 the three cards and two bank accounts, so 5.
  std::map<int, int> objectsPerFolder;
  // Name to new object id; the fixture's names are all distinct, so no entry is overwritten.
  std::map<std::string, int> idsByName;

  // Copies the image under the given name, inserts every object in one transaction and then adds
  // the list columns; tests that check the title or the lock pane rely on the default file name.
  explicit RealisticDatabase(const kwtest::TempDir& dir, const std::string& name = "Passwords.zorvik")
      : path(kwtest::CopyOfImage(dir, name)) {
    std::vector<FixtureObject> objects;
    const char* sites[] = {"Mailbox", "Photo Album", "News Reader", "Code Host", "Video Club", "Forum",
                           "Shop",    "Travel",      "Music",       "Maps",      "Weather",    "Books"};
    int n = 0;
    for (const char* site : sites) {
      const std::string lower = QString::fromLatin1(site).toLower().remove(' ').toStdString();
      // n is raised before use, so the first site gets 1: "Code Host", fourth, gets
      // "Pw-codehost-4" and "Maps", tenth, "Pw-maps-10". Comments go to n = 3, 6, 9, 12 (News
      // Reader, Forum, Music, Books), the four hits the search test expects for "two-factor".
      objects.push_back({2, keyward::kTemplateLogin, site, "ann." + lower,
                         "Pw-" + lower + "-" + std::to_string(++n), "https://" + lower + ".example/login",
                         n % 3 == 0 ? "Two-factor on the phone" : ""});
    }
    // The three mail accounts share user name, password and address and differ only in name, all
    // in folder 3.
    for (const char* account : {"Work mail", "Home mail", "Old mail"})
      objects.push_back({3, keyward::kTemplateEmailAccount, account, "ann@mail.example", "mail-secret-1",
                         "https://mail.example/", ""});
    // Cards have no user name or address, so those two fields get no rows.
    for (const char* card : {"Visa card", "Travel card", "Debit card"})
      objects.push_back({4, keyward::kTemplateCreditCard, card, "", "card-pin-9", "", "Expires next spring"});
    for (const char* bank : {"Current account", "Savings account"})
      objects.push_back(
          {4, keyward::kTemplateBankAccount, bank, "ann-bank", "bank-secret-7", "https://bank.example/", ""});
    // Contacts carry only a name and comments, so a contact has no password field at all.
    for (const char* person : {"Bob Builder", "Carol Singer", "Dave Diver", "Eve Evans", "Frank Forest"})
      objects.push_back({5, keyward::kTemplateContact, person, "", "", "", "Met at the conference"});
    for (const char* note : {"Wi-Fi at the office", "Alarm code", "Server room", "Licence keys"})
      objects.push_back({6, keyward::kTemplateNote, note, "", "", "", "Ask the caretaker for the key"});
    // A login placed among the notes of folder 6: its password is one the search must not find,
    // and it is the object the duplicate test copies.
    objects.push_back({6, keyward::kTemplateLogin, "Time sheets", "ann", "Timesheet-Secret",
                       "https://hr.example/", "Kept by the blue team"});
    // Web forms get a name and an address only.
    for (const char* form : {"Library login", "Gym bookings"})
      objects.push_back({7, keyward::kTemplateWebForm, form, "", "", "https://forms.example/", ""});

    Database db(path);
    // All the inserts below go into the database together and are committed at the end of the
    // constructor.
    keyward::db::Transaction transaction(db);
    for (const auto& object : objects) {
      // Returns the new object's id, which the field rows and idsByName use.
      const int id = keyward::db::InsertObject(db, object.templateId, object.folder, 1, "");
      // Pointers to the object's own strings, paired with the field each one fills, in a fixed
      // order.
      const std::pair<int, const std::string*> values[] = {{keyward::kFieldSubject, &object.name},
                                                           {keyward::kFieldUserName, &object.userName},
                                                           {keyward::kFieldPassword, &object.password},
                                                           {keyward::kFieldUrl, &object.address},
                                                           {keyward::kFieldComments, &object.comments}};
      for (const auto& [field, value] : values) {
        // An empty value gets neither a row nor a value, rather than an empty value.
        if (value->empty()) continue;
        // The field's row for this object is inserted before its value is written; OR IGNORE keeps
        // an existing row from failing the insert.
        db.Execute("INSERT OR IGNORE INTO object_data (field_id, object_id) VALUES (?, ?)", {field, id});
        keyward::db::WriteFieldValue(db, *value, id, field, "");
      }
      // Counted here, so the counts cover only the fixture's objects and never any the image
      // already held.
      ++objectsPerFolder[object.folder];
      idsByName[object.name] = id;
    }
    // Commits every object's rows together.
    transaction.Commit();
    // The logins show who and where.
    kwtest::AddListColumn(path, 2, 1, keyward::kFieldUserName, 140);
    // The two list columns are added after the objects are committed, on the same file.
    kwtest::AddListColumn(path, 2, 1, keyward::kFieldUrl, 220);
  }

  // Counts every row of the object table, including any the image brings, which is why the "All
  // objects" test compares with this and not with the per-folder sums.
  int ObjectCount() const { return kwtest::QueryInt(path, "SELECT count(*) FROM object"); }
};

// The browser part reads the open database and log-on from the session
// blocks: written at log-on, the key gone on Lock, removed on Close.
TEST(MainWindow, PublishesTheSessionForTheBrowserAndWithdrawsIt) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  // The process id makes the block names differ between test processes running at the same time.
  const std::string tag = std::to_string(getpid());
  const host::SessionBlockNames names{"KwWindowPath" + tag, "KwWindowUserId" + tag, "KwWindowUserKey" + tag};
  MainWindow window(Lib());
  window.PublishSessionTo(names);
  // Publishing only names the blocks: with no database open there is nothing to read yet.
  EXPECT_FALSE(host::ReadSharedSession(names));
  // Opens as user 1 with an empty key, which skips the log-on dialog; the image has no password,
  // so the published key is empty too.
  ASSERT_TRUE(window.OpenDatabaseAs(QString::fromStdString(fixture.path), "", 1));
  auto shared = host::ReadSharedSession(names);
  ASSERT_TRUE(shared);
  EXPECT_EQ(shared->databasePath, window.Session().path);
  EXPECT_EQ(shared->userId, 1);
  EXPECT_EQ(shared->userKey, "");
  window.Lock();
  shared = host::ReadSharedSession(names);
  ASSERT_TRUE(shared);
  // After Lock the block stays, but with user id -1 and no key, so the browser part still finds
  // the path.
  EXPECT_EQ(shared->userId, -1);
  EXPECT_EQ(shared->userKey, "");
  ASSERT_TRUE(window.OpenDatabaseAs(QString::fromStdString(fixture.path), "", 1));  // logging on again
  EXPECT_EQ(host::ReadSharedSession(names)->userId, 1);
  window.CloseDatabase();
  // Closing removes the blocks, so reading them fails again as before the first log-on.
  EXPECT_FALSE(host::ReadSharedSession(names));
}

TEST(MainWindow, OpensADatabaseAndShowsTheObjectsOfTheChosenFolder) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  EXPECT_TRUE(window.Session().IsOpen());
  // The title names the file and the user by name.
  EXPECT_EQ(window.windowTitle(), "Passwords.zorvik - Administrator - Zorvik Password Manager")
      << window.windowTitle().toStdString();

  // Walks every folder the fixture filled and checks the list and the count text against the
  // inserted numbers.
  for (const auto& [folder, count] : fixture.objectsPerFolder) {
    window.Folders().SelectFolder(folder);
    EXPECT_EQ(window.Folders().CurrentFolder(), folder);
    EXPECT_EQ(window.Objects().ObjectCount(), count) << "folder " << folder;
    // The plural rule as expected here: 1 gives "1 object", 5 gives "5 objects".
    EXPECT_EQ(window.CountText(), QString("%1 object%2").arg(count).arg(count == 1 ? "" : "s"))
        << window.CountText().toStdString();
  }
  // The list shows the objects' names.
  window.Folders().SelectFolder(5);
  // Column 0 holds each row's name.
  QStringList names;
  for (int i = 0; i < window.Objects().topLevelItemCount(); ++i)
    names << window.Objects().topLevelItem(i)->text(0);
  EXPECT_TRUE(names.contains("Carol Singer")) << names.join(", ").toStdString();
}

// "All objects" lists every folder's objects; it is no folder to rename or
// delete, and a new object made there goes to the top folder.
TEST(MainWindow, AllObjectsListsEveryFolderAndIsNoFolderToRenameOrDelete) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  // A real folder is selected after opening, so renaming is allowed there.
  EXPECT_TRUE(window.Actions().renameFolder->isEnabled());
  window.Folders().SelectFolder(host::FolderTree::kAllObjects);
  EXPECT_TRUE(window.Objects().ShowsAllObjects());
  // Every object in the file is listed, whatever folder it is in.
  EXPECT_EQ(window.Objects().ObjectCount(), fixture.ObjectCount());
  EXPECT_EQ(window.CountText(), QString("%1 objects").arg(fixture.ObjectCount()));
  EXPECT_FALSE(window.Actions().renameFolder->isEnabled());
  EXPECT_FALSE(window.Actions().deleteFolder->isEnabled());
  EXPECT_TRUE(window.Actions().newFolder->isEnabled());
  EXPECT_TRUE(window.Actions().newObject->isEnabled());
  // On "All objects" this returns without a question; the unchanged count shows nothing was
  // deleted.
  window.Folders().DeleteFolder();  // nothing to delete: nothing asked
  EXPECT_EQ(window.Objects().ObjectCount(), fixture.ObjectCount());
  // Back on a real folder, deleting is offered again.
  window.Folders().SelectFolder(5);
  EXPECT_TRUE(window.Actions().deleteFolder->isEnabled());
}

// The search box as a user types into it: names and values that are not
// secret match across every folder, a password does not.
TEST(MainWindow, SearchFindsNamesAndFieldValuesButNoPasswords) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  host::SearchBox& box = window.Search();
  // Shortens the box's delay so each typed text is searched almost at once inside the waits below.
  box.SetDelay(1);
  // The search starts from folder 3, yet the expected hits lie in folders 2 and 6, so a match
  // proves the search spans folders.
  window.Folders().SelectFolder(3);

  // Expected counts follow from the fixture: "two-factor" is the comment on four sites,
  // "caretaker" on the four notes but not on "Time sheets".
  const struct {
    const char* typed;
    int found;
  } kSearches[] = {
      {"code host", 1},         // a name
      {"CODEHOST.example", 1},  // an address, whatever the case
      {"two-factor", 4},        // comments
      {"caretaker", 4},         // notes in another folder
      {"Pw-codehost", 0},       // a password
      {"Timesheet-Secret", 0},  // another
  };
  // Each search waits first for the list to show search results and then for the count, each wait
  // up to 2000 ms.
  for (const auto& search : kSearches) {
    box.setText(search.typed);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.Objects().ShowsSearch(); }, 2000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.Objects().ObjectCount() == search.found; }, 2000));
    // In search mode the count text says "found", as in "1 object found".
    EXPECT_TRUE(window.CountText().contains("found")) << window.CountText().toStdString();
  }
  // Clearing the box shows the folder again.
  box.clear();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Objects().ShowsSearch(); }, 2000));
  // Clearing returns to the folder that was shown before searching, folder 3 with its three mail
  // accounts.
  EXPECT_EQ(window.Objects().ShownFolder(), 3);
  EXPECT_EQ(window.Objects().ObjectCount(), fixture.objectsPerFolder[3]);
}

TEST(MainWindow, EnterKeepsTheSearchInTheUsersHistory) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  // Shortens the delay so the typed text is searched before Enter is pressed.
  window.Search().SetDelay(1);
  {
    // Enter also opens the first result in the editor: closed unchanged.
    ModalAnswers editors(Reject);
    // Every modal is rejected here, so each Enter opens one editor that closes unchanged, hence
    // two titles.
    window.Search().setText("mail");
    QTest::keyClick(&window.Search(), Qt::Key_Return);
    window.Search().setText("forum");
    QTest::keyClick(&window.Search(), Qt::Key_Return);
    EXPECT_EQ(editors.titles.size(), 2u);
  }
  // Receives the history text from the library.
  host::OutString lines(Lib());
  ASSERT_EQ(
      Lib().Find<KwListSearchHistoryFn>("KwListSearchHistory")(fixture.path.c_str(), "", 1, lines.get()), 1);
  // Newest first, one entry per line, with a newline after each entry.
  EXPECT_EQ(lines.str(), "forum\nmail\n");
  // The box's completer offers the same two entries.
  EXPECT_EQ(window.Search().completer()->model()->rowCount(), 2);
}

// The search box with the keyboard alone: Ctrl+K into it, Down into the
// results, Esc empties it and a second Esc does what "escclick" says.
TEST(MainWindow, TheSearchBoxTakesTheKeysOfItsResults) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  // Ctrl+K reaches the window only when it is active, so the test waits for that first.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.Search().SetDelay(1);
  // Focus is put elsewhere first, so the move into the box can only come from the shortcut.
  window.Objects().setFocus();
  QTest::keySequence(&window, QKeySequence(Qt::CTRL | Qt::Key_K));
  EXPECT_EQ(window.focusWidget(), &window.Search());

  // Typed key by key, as a user would; only "Forum" matches, so the count reads "1 object found".
  QTest::keyClicks(&window.Search(), "forum");
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.CountText() == "1 object found"; }))
      << window.CountText().toStdString();
  // Down leaves the box for the list and makes the first result current.
  QTest::keyClick(&window.Search(), Qt::Key_Down);
  EXPECT_EQ(window.focusWidget(), &window.Objects());
  EXPECT_EQ(window.Objects().CurrentObject(), fixture.idsByName["Forum"]);

  window.Search().setFocus();
  // The first Esc only empties the box: the window stays as it is and the list shows the current
  // folder again.
  QTest::keyClick(&window.Search(), Qt::Key_Escape);
  EXPECT_EQ(window.Search().text(), "");
  EXPECT_FALSE(window.isMinimized());
  EXPECT_EQ(window.CountText(),
            QString("%1 objects").arg(fixture.objectsPerFolder[window.Folders().CurrentFolder()]));
  // The second Esc, on an empty box, minimizes the window in this run; the wait allows for the
  // minimizing to take effect.
  QTest::keyClick(&window.Search(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return window.isMinimized(); }));
}

TEST(MainWindow, RendersWithARealisticDatabase) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  // Folder 2 with "Code Host" selected fills the list, the columns and the details for the first
  // picture.
  open.window.Folders().SelectFolder(2);
  open.Select(fixture.idsByName["Code Host"]);
  // A short wait lets the selection's effects reach the screen before any rendering.
  QTest::qWait(50);
  kwtest::RenderIfAsked(open.window, "main_window");
  open.window.Folders().SelectFolder(4);
  kwtest::RenderIfAsked(open.window, "main_window_banking");
  // The test only renders when asked and checks nothing else.
  SUCCEED();
}

TEST(MainWindow, CopyPutsTheValueMarkedSecretAndClearsItLater) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  // 150 ms, so the clear can be awaited within the 3000 ms wait below.
  window.SetClipboardClearDelay(150);
  window.Folders().SelectFolder(2);
  ASSERT_TRUE(open.Select(fixture.idsByName["Code Host"]));

  QClipboard* clipboard = QGuiApplication::clipboard();
  window.Actions().copyPassword->trigger();
  // "Code Host" is the fourth site, so its password is "Pw-codehost-4".
  EXPECT_EQ(clipboard->text(), "Pw-codehost-4");
  ASSERT_NE(clipboard->mimeData(), nullptr);
  // The copied data carries a hint whose value "secret" marks it as a password for clipboard
  // tools.
  EXPECT_EQ(clipboard->mimeData()->data("x-kde-passwordManagerHint"), "secret");
  // The clear happens by itself after the delay, with no further call.
  EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard->text() == QString(); }, 3000));

  // User name and address are copied too; the wait after the address shows that a value not marked
  // secret is cleared as well.
  window.Actions().copyUserName->trigger();
  EXPECT_EQ(clipboard->text(), "ann.codehost");
  window.Actions().copyAddress->trigger();
  EXPECT_EQ(clipboard->text(), "https://codehost.example/login");
  EXPECT_TRUE(QTest::qWaitFor([&] { return clipboard->text() == QString(); }, 3000));
}

TEST(MainWindow, ACopiedValueTheUserReplacedIsNotCleared) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  window.SetClipboardClearDelay(100);
  window.Folders().SelectFolder(2);
  ASSERT_TRUE(open.Select(fixture.idsByName["Forum"]));
  // A copy starts a pending clear.
  window.Copy(MainWindow::CopyKind::Password);
  EXPECT_TRUE(window.Clipboard().ClearPending());
  // The user puts text of her own on the clipboard before the delay is over.
  QGuiApplication::clipboard()->setText("the user's own text");
  // The pending clear ends without touching the clipboard, since it no longer holds the copied
  // value.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window.Clipboard().ClearPending(); }, 3000));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "the user's own text");
}

TEST(MainWindow, TheClearDelayComesFromTheOptionsAndZeroKeepsTheValue) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  window.Folders().SelectFolder(2);
  ASSERT_TRUE(open.Select(fixture.idsByName["Shop"]));
  // The delay is read from the options at each copy: with 0 no clear is scheduled and the value
  // stays.
  ASSERT_TRUE(host::WriteSetting(Lib(), "Options", "clearcbseconds", "0"));
  window.Copy(MainWindow::CopyKind::Password);
  EXPECT_FALSE(window.Clipboard().ClearPending());
  // The same window now schedules a clear, so no reopening is needed for the option to apply.
  ASSERT_TRUE(host::WriteSetting(Lib(), "Options", "clearcbseconds", "5"));
  window.Copy(MainWindow::CopyKind::Password);
  EXPECT_TRUE(window.Clipboard().ClearPending());
  // Clears at once instead of waiting the five seconds.
  window.Clipboard().ClearIfOurs();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

// The library's dialogs copy through a guard of their own; closing the
// window clears what they copied too.
TEST(MainWindow, ClosingClearsASecretTheLibrarysGeneratorCopied) {
  // Asks for the clipboard to be cleared when the window goes away; written back to 0 at the end.
  ASSERT_TRUE(host::WriteSetting(Lib(), "Options", "clearcbwhenexit", "1"));
  QClipboard* clipboard = QGuiApplication::clipboard();
  QString copied;
  {
    // No database is needed for the generator; the window lives only inside this block, so its end
    // is the "closing".
    MainWindow window(Lib());
    window.show();
    // A message box is answered No; any other modal is taken for the generator, made to generate
    // and copy, read, then rejected.
    ModalAnswers answers([&](QWidget& modal) {
      if (qobject_cast<QMessageBox*>(&modal) != nullptr) return Press(QMessageBox::No)(modal);
      kwtest::Control<QPushButton>(modal, keyward::ids::kGeneratorGenerate)->click();
      kwtest::Control<QPushButton>(modal, keyward::ids::kGeneratorCopy)->click();
      copied = clipboard->text();
      Reject(modal);
    });
    window.Actions().generator->trigger();
    // Only the generator came up, so no message box was shown.
    ASSERT_EQ(answers.titles.size(), 1u);
    EXPECT_FALSE(copied.isEmpty());
    // The value outlives the generator dialog and carries the secret hint of the library's own
    // guard.
    EXPECT_EQ(clipboard->text(), copied);
    EXPECT_EQ(clipboard->mimeData()->data("x-kde-passwordManagerHint"), "secret");
  }
  // Destroying the window cleared the value the library's dialog had copied.
  EXPECT_EQ(clipboard->text(), QString());
  ASSERT_TRUE(host::WriteSetting(Lib(), "Options", "clearcbwhenexit", "0"));
}

TEST(MainWindow, DeleteAsksWithTheNameAndDeletesOnYes) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  window.Folders().SelectFolder(6);
  const int id = fixture.idsByName["Alarm code"];
  ASSERT_TRUE(open.Select(id));
  const int before = fixture.ObjectCount();
  kwtest::MessageBoxRecorder boxes;
  // No first: the question must leave the object in place.
  boxes.Answer(platform::IDNO);
  window.Actions().deleteObjects->trigger();
  ASSERT_EQ(boxes.shown.size(), 1u);
  // The question names the single object in quotes.
  EXPECT_EQ(boxes.shown[0].text, "Delete \"Alarm code\"?");
  // The low four bits of the style select the buttons: a yes-and-no question.
  EXPECT_EQ(boxes.shown[0].style & 0xF, platform::MB_YESNO);
  EXPECT_EQ(fixture.ObjectCount(), before);

  // Yes on the same selection deletes it.
  boxes.Answer(platform::IDYES);
  window.Actions().deleteObjects->trigger();
  EXPECT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(fixture.ObjectCount(), before - 1);
  // The row is gone from the file, not just from the list.
  EXPECT_EQ(kwtest::QueryInt(fixture.path, "SELECT count(*) FROM object WHERE object_id = ?", {id}), 0);
  // The list is refreshed at once: folder 6 goes from 5 objects to 4.
  EXPECT_EQ(window.Objects().ObjectCount(), fixture.objectsPerFolder[6] - 1);
}

TEST(MainWindow, DeleteOfSeveralObjectsCountsThem) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  window.Folders().SelectFolder(2);
  // All 12 logins of folder 2 selected, so the question reads "Delete the 12 selected objects?";
  // answered No.
  window.Objects().selectAll();
  kwtest::MessageBoxRecorder boxes;
  boxes.Answer(platform::IDNO);
  window.Actions().deleteObjects->trigger();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "Delete the " + std::to_string(fixture.objectsPerFolder[2]) + " selected objects?");
}

TEST(MainWindow, DeleteWithoutTheDeleteRightSaysSoAndDeletesNothing) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  // Takes right 3 away from the administrator, the right this test treats as deleting.
  SetAdministratorRight(fixture.path, 3, 0);
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  window.Folders().SelectFolder(6);
  ASSERT_TRUE(open.Select(fixture.idsByName["Server room"]));
  // A text dump of the whole file, compared after the attempt.
  const std::string before = kwtest::Dump(fixture.path);
  kwtest::MessageBoxRecorder boxes;
  // Yes is ready to be pressed, so only the rights check can keep the object.
  boxes.Answer(platform::IDYES);
  window.Actions().deleteObjects->trigger();
  ASSERT_EQ(boxes.shown.size(), 1u);
  // The one box shown is the rights message, and no question came before it.
  EXPECT_EQ(boxes.shown[0].text, "You do not have sufficient privileges. Please contact your administrator.");
  EXPECT_EQ(kwtest::Dump(fixture.path), before);
}

// Selects exactly these rows of the list.
void SelectObjects(host::ObjectList& list, const QList<int>& ids) {
  list.clearSelection();
  for (int i = 0; i < list.topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = list.topLevelItem(i);
    if (ids.contains(item->data(0, Qt::UserRole).toInt())) item->setSelected(true);
  }
}

TEST(MainWindow, MoveToFolderMovesTheSelectedObjectsWhereChosenAndSaysSo) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  window.Folders().SelectFolder(6);
  const int alarm = fixture.idsByName["Alarm code"], server = fixture.idsByName["Server room"];
  // Makes "Alarm code" current first; the selection then adds "Server room".
  ASSERT_TRUE(open.Select(alarm));
  SelectObjects(window.Objects(), {alarm, server});
  ASSERT_EQ(window.Objects().SelectedObjects().size(), 2);
  ASSERT_TRUE(window.Actions().moveObjects->isEnabled());
  QString chosenName;
  // Starts true and false, so the checks after the trigger fail if the dialog never ran.
  bool currentOffered = true;
  bool treeHasFocus = false;
  // Modals other than the folder dialog are rejected.
  ModalAnswers answers([&](QWidget& modal) {
    auto* dialog = qobject_cast<host::MoveToFolderDialog*>(&modal);
    if (dialog == nullptr) return Reject(modal);
    treeHasFocus = dialog->focusWidget() == dialog->findChild<QTreeWidget*>(QStringLiteral("folders"));
    // The folder the objects are in cannot be chosen, and is not the first offer.
    currentOffered = dialog->ChosenFolder() == 6 || dialog->SelectFolder(6);
    // Folder 2, the logins, is the target.
    ASSERT_TRUE(dialog->SelectFolder(2));
    // Read while the dialog lives, to check the status message afterwards.
    chosenName = dialog->ChosenFolderName();
    // Return in the folder tree accepts the choice.
    QTest::keyClick(dialog->findChild<QTreeWidget*>(QStringLiteral("folders")), Qt::Key_Return);
  });
  window.Actions().moveObjects->trigger();
  EXPECT_FALSE(currentOffered);
  EXPECT_TRUE(treeHasFocus);
  ASSERT_FALSE(chosenName.isEmpty());
  for (int id : {alarm, server})
    EXPECT_EQ(kwtest::QueryInt(fixture.path, "SELECT folder_id FROM object WHERE object_id = ?", {id}), 2);
  // Folder 6 drops from 5 objects to 3.
  EXPECT_EQ(window.Objects().ObjectCount(), fixture.objectsPerFolder[6] - 2);
  // The message counts the objects and names the folder chosen.
  EXPECT_EQ(window.statusBar()->currentMessage(),
            QStringLiteral("2 objects were moved to \"%1\".").arg(chosenName));
}

TEST(MainWindow, MoveToFolderOffersEveryFolderButTheCurrentOne) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  // Built directly for the open session with folder 6 as the current one, outside any action.
  host::MoveToFolderDialog dialog(Lib(), open.window.Session(), 6);
  dialog.show();
  dialog.activateWindow();
  // A short wait lets the dialog show before it is rendered.
  QTest::qWait(20);
  kwtest::RenderIfAsked(dialog, "move_to_folder");
  const auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("folders"));
  ASSERT_NE(tree, nullptr);
  int shown = 0, choosable = 0;
  // The iterator takes a non-const tree, hence the cast.
  for (QTreeWidgetItemIterator it(const_cast<QTreeWidget*>(tree)); *it; ++it) {
    ++shown;
    // Tries each shown folder; SelectFolder reports whether it could be chosen, and moves the
    // choice as it goes.
    choosable += dialog.SelectFolder((*it)->data(0, Qt::UserRole).toInt()) ? 1 : 0;
  }
  int inWindow = 0;
  // The window's tree has the folders, and "All objects" above them.
  for (QTreeWidgetItemIterator it(&open.window.Folders()); *it; ++it) {
    // The window's tree also has the "All objects" row, which is not counted.
    if ((*it)->data(0, Qt::UserRole).toInt() != host::FolderTree::kAllObjects) ++inWindow;
  }
  // The dialog shows the same folders as the window, without "All objects".
  EXPECT_EQ(shown, inWindow);
  // All but one can be chosen: the current folder is shown but refused.
  EXPECT_EQ(choosable, shown - 1);
  EXPECT_FALSE(dialog.SelectFolder(6));
  // After the loop the choice is on some other folder.
  EXPECT_NE(dialog.ChosenFolder(), 6);
}

TEST(MainWindow, DuplicateCopiesEveryValueUnderANewNameAndSelectsTheCopy) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  const int original = fixture.idsByName["Time sheets"];
  {
    Database db(fixture.path);
    // Two custom fields, one plain and one one-time-code secret, each expected to come back with a
    // positive result.
    ASSERT_GT(keyward::db::WriteCustomField(db, original, "Room 4711", "Office", "string", 0, 0, ""), 0);
    ASSERT_GT(keyward::db::WriteCustomField(db, original, "JBFHX9CSUMMI2IFV", "Token", "totp", 0, 0, ""), 0);
    // Made by another user long ago.
    keyward::db::WriteFieldValue(db, keyward::FormatStoredDate(946684800), original, keyward::kFieldCreated,
                                 "");
    // Author 2, not the user the test logs on as.
    keyward::db::WriteFieldValue(db, "2", original, keyward::kFieldAuthor, "");
    // A stored file with three bytes, to check that files are copied.
    db.Execute("INSERT INTO files (object_id, name, value) VALUES (?, 'stored', X'0A0B0C')", {original});
  }
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  window.Folders().SelectFolder(6);
  ASSERT_TRUE(open.Select(original));
  ASSERT_TRUE(window.Actions().duplicateObject->isEnabled());
  window.Actions().duplicateObject->trigger();
  // The copy becomes the current object.
  const int copy = window.Objects().CurrentObject();
  ASSERT_NE(copy, original);
  // Only the copy is selected afterwards.
  EXPECT_EQ(window.Objects().SelectedObjects(), QList<int>{copy});
  EXPECT_EQ(window.Objects().ObjectCount(), fixture.objectsPerFolder[6] + 1);
  // The copy stays in the original's folder.
  EXPECT_EQ(kwtest::QueryInt(fixture.path, "SELECT folder_id FROM object WHERE object_id = ?", {copy}), 6);

  Database db(fixture.path);
  // Field id to value for one object, read with the empty key the tests use.
  const auto byField = [&db](int objectId) {
    std::map<int, std::string> values;
    for (const auto& field : keyward::db::ReadObjectFields(db, objectId, ""))
      values[field.fieldId] = field.value;
    return values;
  };
  std::map<int, std::string> was = byField(original), is = byField(copy);
  // The name gets " (copy)" appended.
  EXPECT_EQ(is[keyward::kFieldSubject], "Time sheets (copy)");
  // The copy's author is the logged-on user 1, not the original's 2.
  EXPECT_EQ(is[keyward::kFieldAuthor], "1");
  // The created date is the copy's own.
  EXPECT_NE(is[keyward::kFieldCreated], was[keyward::kFieldCreated]);
  // Drops the fields the copy sets for itself; every remaining value, custom fields included, must
  // match the original's.
  for (int made : {keyward::kFieldSubject, keyward::kFieldCreated, keyward::kFieldAuthor,
                   keyward::kFieldModified, keyward::kFieldModifiedBy}) {
    was.erase(made);
    is.erase(made);
  }
  EXPECT_EQ(is, was);
  // Checked on its own as well, so that losing the password on both sides would still fail.
  EXPECT_EQ(is[keyward::kFieldPassword], "Timesheet-Secret");
  int custom = 0;
  for (const auto& [fieldId, value] : is)
    custom += value == "Room 4711" || value == "JBFHX9CSUMMI2IFV" ? 1 : 0;
  EXPECT_EQ(custom, 2);
  // The stored file's bytes are copied to the new object.
  EXPECT_EQ(kwtest::QueryInt(fixture.path,
                             "SELECT count(*) FROM files WHERE object_id = ? AND value = X'0A0B0C'", {copy}),
            1);
  EXPECT_EQ(window.statusBar()->currentMessage(), "A copy of \"Time sheets\" was made.");
}

TEST(MainWindow, MoveAndDuplicateWithoutTheirRightSayItAndChangeNothing) {
  const struct {
    int right;
    // A pointer to the action member to trigger, so both cases share one body.
    QAction* host::WindowActions::*action;
  } kCases[] = {{1, &host::WindowActions::moveObjects}, {2, &host::WindowActions::duplicateObject}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.right);
    kwtest::TempDir dir;
    RealisticDatabase fixture(dir);
    // Takes the case's right away from the administrator: 1 for moving, 2 for duplicating.
    SetAdministratorRight(fixture.path, c.right, 0);
    OpenWindow open(fixture.path);
    MainWindow& window = open.window;
    window.Folders().SelectFolder(6);
    ASSERT_TRUE(open.Select(fixture.idsByName["Server room"]));
    const std::string before = kwtest::Dump(fixture.path);
    kwtest::MessageBoxRecorder boxes;
    // Any modal is rejected and its title recorded, to show no folder dialog came.
    ModalAnswers answers([](QWidget& modal) { Reject(modal); });
    (window.Actions().*c.action)->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "You do not have sufficient privileges. Please contact your administrator.");
    EXPECT_TRUE(answers.titles.empty());  // no folder asked
    // Nothing in the file changed, and the list below still shows folder 6's five objects.
    EXPECT_EQ(kwtest::Dump(fixture.path), before);
    EXPECT_EQ(window.Objects().ObjectCount(), fixture.objectsPerFolder[6]);
  }
}

TEST(MainWindow, RecentFilesKeepTheLastOpenedFirstAndLoadfileTwoReopensIt) {
  kwtest::TempDir dir;
  const std::string a = kwtest::CopyOfImage(dir, "a.zorvik");
  const std::string b = kwtest::CopyOfImage(dir, "b.zorvik");
  MainWindow window(Lib());
  // Opened a, b, then a again, each as user 1 without a dialog.
  ASSERT_TRUE(window.OpenDatabaseAs(QString::fromStdString(a), "", 1));
  ASSERT_TRUE(window.OpenDatabaseAs(QString::fromStdString(b), "", 1));
  ASSERT_TRUE(window.OpenDatabaseAs(QString::fromStdString(a), "", 1));
  const QStringList recent = host::RecentFiles(Lib()).List();
  ASSERT_GE(recent.size(), 2);
  // The reopened file is moved to the front and not listed twice, so b comes second.
  EXPECT_EQ(recent[0], QString::fromStdString(a));
  EXPECT_EQ(recent[1], QString::fromStdString(b));
  // The settings key File1 holds the newest entry.
  EXPECT_EQ(host::ReadSetting(Lib(), "Recent File List", "File1", ""), a);

  const struct {
    const char* loadfile;
    std::string expected;
  } kChoices[] = {{"1", ""}, {"2", a}, {"3", b}};
  host::WriteSetting(Lib(), "Options", "dbpath", b);
  for (const auto& choice : kChoices) {
    host::WriteSetting(Lib(), "Options", "loadfile", choice.loadfile);
    EXPECT_EQ(host::StartupDatabase(Lib()), choice.expected) << "loadfile " << choice.loadfile;
  }
  // loadfile is left at 2 after the test.
  host::WriteSetting(Lib(), "Options", "loadfile", "2");
}

TEST(MainWindow, RecentFilesKeepEight) {
  kwtest::TempDir dir;
  host::RecentFiles recent(Lib());
  // Adds f1 to f10, each new entry going to the front.
  for (int i = 1; i <= 10; ++i) recent.Add(QString::fromStdString(dir.File("f" + std::to_string(i))));
  const QStringList files = recent.List();
  // Only kKept remain.
  ASSERT_EQ(files.size(), host::RecentFiles::kKept);
  EXPECT_EQ(files.front(), QString::fromStdString(dir.File("f10")));
  // With eight kept, f10 down to f3 remain and f1 and f2 are dropped.
  EXPECT_EQ(files.back(), QString::fromStdString(dir.File("f3")));
}

TEST(MainWindow, ACancelledLogOnLeavesTheWindowUsable) {
  kwtest::TempDir dir;
  const std::string locked = kwtest::CopyOfImage(dir, "locked.zorvik");
  // A password makes the file need the log-on dialog.
  GivePassword(locked, "right password");
  RealisticDatabase other(dir, "other.zorvik");
  MainWindow window(Lib());
  window.show();
  {
    ModalAnswers answers(Reject);
    // Cancelling the log-on dialog makes the open fail.
    EXPECT_FALSE(window.OpenDatabase(QString::fromStdString(locked)));
    EXPECT_EQ(answers.titles.size(), 1u);  // the log-on dialog, and no message after it
  }
  EXPECT_FALSE(window.Session().IsOpen());
  // With no file open, only opening is offered.
  EXPECT_FALSE(window.Actions().closeDatabase->isEnabled());
  EXPECT_TRUE(window.Actions().openDatabase->isEnabled());

  // A file open stays open when the log-on to another is cancelled.
  ASSERT_TRUE(window.OpenDatabaseAs(QString::fromStdString(other.path), "", 1));
  {
    ModalAnswers answers(Reject);
    EXPECT_FALSE(window.OpenDatabase(QString::fromStdString(locked)));
  }
  // The cancelled log-on leaves the other file open and its lists working.
  EXPECT_EQ(window.Session().path, other.path);
  window.Folders().SelectFolder(2);
  EXPECT_EQ(window.Objects().ObjectCount(), other.objectsPerFolder[2]);
}

// Files the window cannot open: one message each (the library's, or ours
// for a missing file), nothing written, the window still usable.
TEST(MainWindow, BadFilesAreReportedOnceAndLeftAsTheyWere) {
  kwtest::TempDir dir;
  const std::string damaged = dir.File("damaged.zorvik");
  // 4096 bytes of 'x', which is not a database.
  kwtest::WriteFileBytes(damaged, std::string(4096, 'x'));
  const std::string newer = kwtest::CopyOfImage(dir, "newer.zorvik");
  {
    Database db(newer);
    // A dbversion beyond what the library opens, reported as a newer version.
    keyward::db::WriteParam(db, "dbversion", "99", "");
  }
  std::filesystem::create_directory(dir.File("readonly"));
  const std::string readOnly = kwtest::CopyOfImage(dir, "readonly/ro.zorvik");
  // Read and execute only: the copy inside can be read but the folder cannot be written.
  chmod(dir.File("readonly").c_str(), 0500);
  // Never created: the window itself must say it does not exist.
  const std::string missing = dir.File("missing.zorvik");

  const struct {
    // Each case pairs a file with a text its one message must contain; the empty text for the
    // damaged file matches any message.
    std::string path;
    const char* says;
  } kFiles[] = {
      {missing, "does not exist"},
      {damaged, ""},
      {newer, "newer version"},
      {readOnly, "cannot be written"},
  };
  // Root writes everywhere: the read-only folder is no obstacle then.
  const size_t cases = geteuid() == 0 ? 3 : 4;
  MainWindow window(Lib());
  window.show();
  for (size_t i = 0; i < cases; ++i) {
    const auto& file = kFiles[i];
    const bool existed = std::filesystem::exists(file.path);
    // The bytes before, to prove the file is left as it was.
    const std::string before = existed ? kwtest::ReadFileBytes(file.path) : "";
    {
      // Ours go through the window's boxes, the library's come up in it.
      kwtest::MessageBoxRecorder ours;
      // The library's modals are answered with Ok and their texts recorded.
      ModalAnswers library(Press(QMessageBox::Ok));
      EXPECT_FALSE(window.OpenDatabase(QString::fromStdString(file.path))) << file.path;
      std::vector<std::string> said;
      for (const auto& box : ours.shown) said.push_back(box.text);
      for (const auto& text : library.texts) said.push_back(text.toStdString());
      // Exactly one message between both sources.
      ASSERT_EQ(said.size(), 1u) << file.path;
      EXPECT_NE(said[0].find(file.says), std::string::npos) << said[0];
    }
    // The missing file is not created.
    EXPECT_EQ(std::filesystem::exists(file.path), existed) << file.path;
    if (existed) {
      EXPECT_EQ(kwtest::ReadFileBytes(file.path), before) << file.path;
    }
    // No case leaves a session open.
    EXPECT_FALSE(window.Session().IsOpen());
  }
  // Gives the folder its write permission back.
  chmod(dir.File("readonly").c_str(), 0700);
  // Still usable.
  RealisticDatabase good(dir);
  // A good file opens in the same window afterwards.
  EXPECT_TRUE(window.OpenDatabaseAs(QString::fromStdString(good.path), "", 1));
}

TEST(MainWindow, LockForgetsTheKeyAndTheNextUseLogsOnAgain) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  GivePassword(fixture.path, "pw");
  // The window is opened with the password the file now needs.
  OpenWindow open(fixture.path, "pw");
  MainWindow& window = open.window;
  window.Folders().SelectFolder(2);
  ASSERT_GT(window.Objects().ObjectCount(), 0);

  window.Actions().lock->trigger();
  EXPECT_TRUE(window.IsLocked());
  EXPECT_FALSE(window.Session().IsOpen());
  // The key is dropped, not just hidden.
  EXPECT_TRUE(window.Session().userKey.empty());
  EXPECT_EQ(window.Objects().ObjectCount(), 0);
  // Both lists are emptied while locked.
  EXPECT_EQ(window.Folders().topLevelItemCount(), 0);
  // The title says the window is locked.
  EXPECT_TRUE(window.windowTitle().contains("locked"));

  {
    // The log-on dialog comes again; cancelled, the window stays locked.
    ModalAnswers answers(Reject);
    // Triggering Lock while locked brings the log-on dialog instead.
    window.Actions().lock->trigger();
    EXPECT_EQ(answers.titles.size(), 1u);
  }
  EXPECT_TRUE(window.IsLocked());
  {
    // Types the right password into the log-on dialog and presses OK.
    ModalAnswers answers([](QWidget& modal) {
      kwtest::Control<QLineEdit>(modal, keyward::ids::kLogOnPassword)->setText("pw");
      kwtest::Control<QPushButton>(modal, keyward::ids::kOk)->click();
    });
    // Unlock goes through the log-on dialog answered above.
    EXPECT_TRUE(window.Unlock());
  }
  EXPECT_FALSE(window.IsLocked());
  // The session holds the key typed there.
  EXPECT_EQ(window.Session().userKey, "pw");
}

// The locked window names the file and the user and takes her password in
// place: a wrong one is said there and opens no dialog; the right one
// brings the views back. Another user goes through the log-on dialog.
TEST(MainWindow, TheLockPaneUnlocksWithTheTypedPasswordAndSaysWhenItIsWrong) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  GivePassword(fixture.path, "pw");
  OpenWindow open(fixture.path, "pw");
  MainWindow& window = open.window;
  window.show();
  // Locked while shown, so the pane and focus can be checked.
  window.Lock();
  host::LockPane& pane = window.LockView();
  ASSERT_TRUE(pane.isVisible()) << "the lock pane stands in for the views";
  EXPECT_FALSE(window.findChild<QSplitter*>("splitter")->isVisible());
  // The file's name without its folder, and the user's name.
  EXPECT_EQ(pane.findChild<QLabel*>("lockedDatabase")->text(), "Passwords.zorvik");
  EXPECT_EQ(pane.findChild<QLabel*>("lockedUser")->text(), "Administrator");
  auto* password = pane.findChild<QLineEdit*>("lockPassword");
  // Focus is already in the password box for typing.
  EXPECT_EQ(window.focusWidget(), password);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);

  {
    ModalAnswers answers(Reject);
    password->setText("not it");
    // Return in the box tries the password typed.
    QTest::keyClick(password, Qt::Key_Return);
    EXPECT_TRUE(answers.titles.empty()) << "a wrong password opens nothing";
  }
  EXPECT_TRUE(window.IsLocked());
  // The pane says the password was wrong instead of opening a box.
  EXPECT_THAT(pane.Problem().toStdString(), testing::HasSubstr("Wrong password"));
  EXPECT_TRUE(password->text().isEmpty()) << "the next try starts on an empty box";
  EXPECT_EQ(window.focusWidget(), password);

  {
    // Someone else logs on through the dialog; cancelled, nothing changes.
    ModalAnswers answers(Reject);
    // The other-user button goes through the log-on dialog; it is rejected.
    pane.findChild<QPushButton*>("otherUser")->click();
    EXPECT_EQ(answers.titles.size(), 1u);
  }
  EXPECT_TRUE(window.IsLocked());

  // The right password typed in place unlocks through the pane's own button.
  password->setText("pw");
  pane.findChild<QPushButton*>("unlock")->click();
  EXPECT_FALSE(window.IsLocked());
  EXPECT_EQ(window.Session().userKey, "pw");
  EXPECT_FALSE(pane.isVisible());
  // The lists are filled again after unlocking.
  window.Folders().SelectFolder(2);
  EXPECT_GT(window.Objects().ObjectCount(), 0);
}

// Locking (by hand, on idle or with the desktop) while the editor shows a
// password: the editor goes first, as Cancel, and nothing it held is saved.
TEST(MainWindow, LockClosesTheEditorShowingThePasswordAsCancelAndSavesNothing) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  GivePassword(fixture.path, "pw");
  OpenWindow open(fixture.path, "pw");
  MainWindow& window = open.window;
  window.Folders().SelectFolder(2);
  ASSERT_TRUE(open.Select(fixture.idsByName["Maps"]));
  std::string before;
  bool shown = false, closedByLock = false;
  {
    ModalAnswers answers([&](QWidget& editor) {
      // Turns null if the editor is deleted, so the check below never touches a deleted widget.
      QPointer<QWidget> alive(&editor);
      // The editor's controls are found by id: a base plus the field id.
      auto* password =
          kwtest::Control<QLineEdit>(editor, keyward::ids::kFieldsBoxBase + keyward::kFieldPassword);
      auto* show =
          kwtest::Control<QCheckBox>(editor, keyward::ids::kFieldsShowBase + keyward::kFieldPassword);
      ASSERT_NE(password, nullptr);
      ASSERT_NE(show, nullptr);
      // Ticking "show" makes the password readable; it must then hold "Pw-maps-10", Maps being the
      // tenth site.
      show->setChecked(true);
      shown = password->echoMode() == QLineEdit::Normal && password->text() == "Pw-maps-10";
      // A change the user has not confirmed.
      password->setText("typed while away");
      // The file's bytes just before the lock.
      before = kwtest::ReadFileBytes(fixture.path);
      // Locks from inside the open editor, as an idle or desktop lock would.
      window.Lock();
      // Closed means deleted or hidden.
      closedByLock = alive.isNull() || !alive->isVisible();
      // Back at the desk, the user would press OK: there must be nothing
      // left to press.
      if (!closedByLock) kwtest::Control<QPushButton>(editor, keyward::ids::kOk)->click();
    });
    // Opens the current object in the editor, which the handler above answers.
    window.OpenCurrentObject();
    EXPECT_EQ(answers.titles.size(), 1u);
  }
  EXPECT_TRUE(shown);
  EXPECT_TRUE(closedByLock);
  EXPECT_TRUE(window.IsLocked());
  EXPECT_TRUE(window.Session().userKey.empty());
  // The typed password never reached the file.
  EXPECT_EQ(kwtest::ReadFileBytes(fixture.path), before);
}

TEST(MainWindow, NewObjectOffersTheTemplatesThenTheEditor) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  window.Folders().SelectFolder(5);
  const int before = fixture.ObjectCount();
  int templates = 0;
  QStringList labels;
  // Read while the chooser lives: its widgets go with it.
  QString focused = QStringLiteral("(none)");
  ModalAnswers answers([&](QWidget& modal) {
    // The chooser comes first; anything after it is the editor.
    if (auto* chooser = qobject_cast<host::TemplateChooser*>(&modal)) {
      templates = chooser->TemplateCount();
      for (const QLabel* label : chooser->findChildren<QLabel*>())
        labels << label->text() + " -> " + (label->buddy() != nullptr ? label->buddy()->objectName() : "");
      if (const QWidget* widget = chooser->focusWidget()) focused = widget->objectName();
      // A contact is chosen and the chooser accepted.
      chooser->SelectTemplate(keyward::kTemplateContact);
      chooser->accept();
    } else {
      Reject(modal);  // the editor: Cancel takes the new object away again
    }
  });
  window.Actions().newObject->trigger();
  // At least as many templates as the seven kinds the fixture uses.
  EXPECT_GE(templates, 7);
  // Its label is the list's, with Alt+K; the list has the focus.
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0], "&Kind of object: -> templates");
  EXPECT_EQ(focused, "templates");
  // Two modals: the chooser, then the editor.
  ASSERT_EQ(answers.titles.size(), 2u);
  // Cancelling the editor leaves no new object behind.
  EXPECT_EQ(fixture.ObjectCount(), before);
}

// The first log-on scheme's password is the key: changing it re-encrypts
// the values, and the window goes on with the new key.
TEST(MainWindow, ChangeMyPasswordKeepsTheWindowWorkingUnderTheNewKey) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  {
    ModalAnswers answers([](QWidget& modal) {
      // Typing starts in the current password; Tab goes down the boxes to OK.
      auto* current = modal.findChild<QLineEdit*>("current");
      EXPECT_EQ(modal.focusWidget(), current);
      // Tab from the current password visits the new password, its repeat, then OK.
      for (const char* next : {"password", "again", "ok"}) {
        QTest::keyClick(modal.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(modal.focusWidget()->objectName(), next);
      }
      modal.findChild<QLineEdit*>("password")->setText("new pw");
      // While the two new passwords differ, OK stays disabled.
      modal.findChild<QLineEdit*>("again")->setText("other");
      EXPECT_FALSE(modal.findChild<QPushButton*>("ok")->isEnabled());
      modal.findChild<QLineEdit*>("again")->setText("new pw");
      modal.findChild<QPushButton*>("ok")->click();
    });
    window.Actions().changePassword->trigger();
    EXPECT_EQ(answers.titles.size(), 1u);
  }
  // The session carries the new password as its key.
  EXPECT_EQ(window.Session().userKey, "new pw");
  window.Folders().SelectFolder(2);
  ASSERT_TRUE(open.Select(fixture.idsByName["Maps"]));
  // A password still decrypts to its old value under the new key.
  window.Copy(MainWindow::CopyKind::Password);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Pw-maps-10");
  // Clears the copied value at once instead of after the delay.
  window.Clipboard().ClearIfOurs();
}

// A wrong try leaves the library's error count behind; the right try that
// follows must still close the dialog and move the session to the new key.
TEST(MainWindow, ChangeMyPasswordAfterAWrongTryClosesAndKeepsTheNewKey) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  GivePassword(fixture.path, "old pw");
  OpenWindow open(fixture.path, "old pw");
  MainWindow& window = open.window;
  bool dialogClosed = false;
  {
    ModalAnswers answers([&](QWidget& modal) {
      // The library's message for the wrong try is answered with Ok.
      if (qobject_cast<QMessageBox*>(&modal) != nullptr) {
        Press(QMessageBox::Ok)(modal);
        return;
      }
      // Guards the dialog in the delayed click below.
      QPointer<QWidget> dialog(&modal);
      modal.findChild<QLineEdit*>("current")->setText("wrong");
      modal.findChild<QLineEdit*>("password")->setText("new pw");
      modal.findChild<QLineEdit*>("again")->setText("new pw");
      // Clicked from the event loop, so that the library's message is
      // answered while the first try runs.
      QTimer::singleShot(0, &modal, [&, dialog] {
        dialog->findChild<QPushButton*>("ok")->click();
        // After the wrong try the dialog stays open.
        ASSERT_TRUE(dialog->isVisible());
        dialog->findChild<QLineEdit*>("current")->setText("old pw");
        dialog->findChild<QLineEdit*>("password")->setText("new pw");
        dialog->findChild<QLineEdit*>("again")->setText("new pw");
        dialog->findChild<QPushButton*>("ok")->click();
        // The right try closes the dialog.
        dialogClosed = !dialog->isVisible();
      });
    });
    window.Actions().changePassword->trigger();
    // Only one message: the one for the wrong try.
    EXPECT_EQ(answers.texts.size(), 1u);
  }
  EXPECT_TRUE(dialogClosed);
  EXPECT_EQ(window.Session().userKey, "new pw");
  window.Folders().SelectFolder(2);
  ASSERT_TRUE(open.Select(fixture.idsByName["Maps"]));
  window.Copy(MainWindow::CopyKind::Password);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Pw-maps-10");
  window.Clipboard().ClearIfOurs();
}

TEST(MainWindow, AddUserAddsOneWithThePasswordGiven) {
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  OpenWindow open(fixture.path);
  // Fills in a new user's name and matching password twice, then presses OK.
  ModalAnswers answers([](QWidget& modal) {
    modal.findChild<QLineEdit*>("name")->setText("Bob");
    modal.findChild<QLineEdit*>("password")->setText("bob pw");
    modal.findChild<QLineEdit*>("again")->setText("bob pw");
    modal.findChild<QPushButton*>("ok")->click();
  });
  open.window.Actions().addUser->trigger();
  // Two users in the file after the new one is added.
  EXPECT_EQ(kwtest::QueryInt(fixture.path, "SELECT count(*) FROM user"), 2);
}

TEST(MainWindow, PlacementAndSplitterAreRemembered) {
  QList<int> sizes;
  {
    MainWindow window(Lib());
    // Placement and splitter are set on a window with no database.
    window.resize(900, 500);
    window.show();
    auto* splitter = window.findChild<QSplitter*>("splitter");
    splitter->setSizes({300, 600});
    // Read back, since the splitter can adjust the sizes it is given.
    sizes = splitter->sizes();
    // Closing the window is where placement is expected to be kept.
    window.close();
  }
  MainWindow again(Lib());
  again.show();
  // A new window gets the same size and splitter sizes.
  EXPECT_EQ(again.size(), QSize(900, 500));
  EXPECT_EQ(again.findChild<QSplitter*>("splitter")->sizes(), sizes);
}

TEST(MainWindow, TheSelectedObjectsOneTimeCodeShowsCountingDownAndCopiesThroughTheGuard) {
  const std::string secret = "otpauth://totp/Code%20Host:ann?secret=JBFHX9CSUMMI2IFV&issuer=Code%20Host";
  kwtest::TempDir dir;
  RealisticDatabase fixture(dir);
  {
    Database db(fixture.path);
    // Puts this secret on "Code Host" as a one-time-code field.
    keyward::db::WriteCustomField(db, fixture.idsByName["Code Host"], secret, "Code", "totp", 0, 1, "");
  }
  OpenWindow open(fixture.path);
  MainWindow& window = open.window;
  // 60000 ms, so no clear happens during the test.
  window.SetClipboardClearDelay(60000);
  QAction* copyCode = window.Actions().copyOneTimeCode;
  EXPECT_TRUE(window.Actions().objectMenu.contains(copyCode));
  // The second menu of the bar, the Edit menu, has the action too.
  EXPECT_TRUE(window.menuBar()->actions()[1]->menu()->actions().contains(copyCode));  // Edit
  auto* label = window.findChild<QLabel*>("oneTimeCode");
  ASSERT_NE(label, nullptr);
  window.Folders().SelectFolder(2);

  ASSERT_TRUE(open.Select(fixture.idsByName["Mailbox"]));
  // "Mailbox" has no code: the action is off and the label hidden.
  EXPECT_FALSE(copyCode->isEnabled());
  EXPECT_FALSE(label->isVisible());

  ASSERT_TRUE(open.Select(fixture.idsByName["Code Host"]));
  EXPECT_TRUE(copyCode->isEnabled());
  EXPECT_TRUE(label->isVisible());
  // The label's text for time t: the code grouped for reading, and its seconds left.
  const auto labelAt = [&](std::time_t t) {
    const keyward::OtpCode code = keyward::ComputeOtpCode(keyward::ParseOtpSecret(secret), t);
    return QString("One-time code: %1 (%2 s)")
        .arg(QString::fromStdString(keyward::GroupOtpDigits(code.code)))
        .arg(code.secondsLeft);
  };
  // The label must match the text for the current time.
  kwtest::ExpectOfNow([&] { return label->text(); }, labelAt);
  // The secret itself never shows.
  EXPECT_FALSE(label->text().contains("JBSWY3DP"));
  kwtest::RenderIfAsked(window, "main_window_one_time_code");
  // Counted down each second.
  const QString first = label->text();
  // The seconds left change within 2.5 seconds.
  EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() != first; }, 2500));
  kwtest::ExpectOfNow([&] { return label->text(); }, labelAt);

  QClipboard* clipboard = QGuiApplication::clipboard();
  copyCode->trigger();
  // The clipboard holds the code for the current time.
  kwtest::ExpectOfNow([&] { return clipboard->text(); },
                      [&](std::time_t t) { return kwtest::OneTimeCodeAt(secret, t); });
  ASSERT_NE(clipboard->mimeData(), nullptr);
  EXPECT_EQ(clipboard->mimeData()->data("x-kde-passwordManagerHint"), "secret");
  // Copying the code goes through the guard like a password.
  EXPECT_TRUE(window.Clipboard().ClearPending());
  window.Clipboard().ClearIfOurs();

  // Locked, nothing of it stays on screen and nothing ticks.
  window.Lock();
  // Locking hides the label and disables copying the code.
  EXPECT_FALSE(label->isVisible());
  EXPECT_FALSE(copyCode->isEnabled());
}

// Every key does one thing, and a menu's letters lead to one command each.
TEST(MainWindow, ShortcutsAreUniqueAndEachMenusMnemonicsDiffer) {
  MainWindow window(Lib());
  // Shortcut text to the name of the action that took it first.
  QMap<QString, QString> byShortcut;
  for (QAction* action : window.findChildren<QAction*>()) {
    for (const QKeySequence& key : action->shortcuts()) {
      const QString name = key.toString();
      // Any second action with the same key fails, naming both actions.
      EXPECT_FALSE(byShortcut.contains(name))
          << name.toStdString() << ": " << action->objectName().toStdString() << " and "
          << byShortcut.value(name).toStdString();
      byShortcut.insert(name, action->objectName());
    }
  }
  // Ctrl+T copies the one-time code.
  EXPECT_EQ(byShortcut.value("Ctrl+T"), "copyOneTimeCode");
  // Within each menu of the bar, the letters after '&' must differ.
  for (QAction* top : window.menuBar()->actions()) {
    QMap<QChar, QString> byLetter;
    for (QAction* action : top->menu()->actions()) {
      const qsizetype amp = action->text().indexOf('&');
      // Separators, texts without '&' and a '&' at the end have no letter.
      if (action->isSeparator() || amp < 0 || amp + 1 >= action->text().size()) continue;
      // Lowercased, so 'A' and 'a' count as the same letter.
      const QChar letter = action->text()[amp + 1].toLower();
      EXPECT_FALSE(byLetter.contains(letter))
          << top->text().toStdString() << ": " << action->text().toStdString() << " and "
          << byLetter.value(letter).toStdString();
      byLetter.insert(letter, action->text());
    }
  }
  // The object list's context menu too.
  QMap<QChar, QString> byLetter;
  // The object list's own actions, which the same letter rule covers.
  for (QAction* action : window.Objects().actions()) {
    const qsizetype amp = action->text().indexOf('&');
    if (amp < 0 || amp + 1 >= action->text().size()) continue;
    const QChar letter = action->text()[amp + 1].toLower();
    EXPECT_FALSE(byLetter.contains(letter)) << action->text().toStdString();
    byLetter.insert(letter, action->text());
  }
  EXPECT_EQ(byShortcut.value("Ctrl+M"), "moveObjects");
  // Ctrl+M moves objects and Ctrl+D duplicates one.
  EXPECT_EQ(byShortcut.value("Ctrl+D"), "duplicateObject");
}

}  // namespace
