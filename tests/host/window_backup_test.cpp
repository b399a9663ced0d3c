// Backups from the window's File menu: Back Up Now writes a copy into the
// backup folder and says where; Restore from Backup lists the copies of the
// open database and restores the one chosen to a new file, which then
// opens; Open Backup Folder hands the folder to the desktop or says why not.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFileDialog>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "core/db/field_ids.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "core/options/backup_copy.h"
#include "host/window/folder_tree.h"
#include "host/window/main_window.h"
#include "host/window/restore_dialog.h"
#include "host/window/settings.h"
#include "host/window/window_actions.h"
#include "tests/host/window_fixtures.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/objects.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"

namespace {

namespace fs = std::filesystem;
using host::RestoreDialog;
using kwtest::ModalAnswers;
using kwtest::OpenWindow;
using kwtest::WindowLib;

// The BackUp settings for one test, put back after it.
class BackupSettings {
 public:
  // Writes the backup folder, the on/off flag and a backupnumber of 10 into the BackUp section;
  // each write is checked.
  explicit BackupSettings(const std::string& folder, const std::string& on = "1") {
    Set("path", folder);
    Set("backup", on);
    Set("backupnumber", "10");
  }
  // Each of the three keys is written back as an empty string, so later tests start with these
  // settings cleared, not with this test's values.
  ~BackupSettings() {
    for (const char* key : {"path", "backup", "backupnumber"})
      host::WriteSetting(WindowLib(), "BackUp", key, "");
  }

 private:
  void Set(const char* key, const std::string& value) {
    EXPECT_TRUE(host::WriteSetting(WindowLib(), "BackUp", key, value));
  }
};

// Turns Qt text into std::string so it can be compared with the std::string expectations below.
std::string Q(const QString& text) { return text.toStdString(); }

// A copy of database in the backup folder as the library names it, made at
// when, with bytes of the given size.
std::string PlaceCopy(const std::string& database, const std::string& folder, std::time_t when, size_t size) {
  // Copies live in a folder of their own per database, named by BackupCopiesFolder; the file's
  // modification time is then moved back by now minus when seconds, so for when = now - 3600 the
  // copy looks one hour old to anything that reads its time.
  const std::string copies = keyward::BackupCopiesFolder(database, folder);
  fs::create_directories(copies);
  const std::string path = copies + keyward::BackupFileName(database, when);
  kwtest::WriteFileBytes(path, std::string(size, 'x'));
  fs::last_write_time(path,
                      fs::file_time_type::clock::now() - std::chrono::seconds(std::time(nullptr) - when));
  return path;
}

// The made time as the restore dialog shows it, read from the file's modification time in
// yyyy-MM-dd HH:mm:ss.
QString MadeText(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).lastModified().toString("yyyy-MM-dd HH:mm:ss");
}

// ---- Back Up Now ----------------------------------------------------------

TEST(WindowBackup, BackUpNowWritesACopyIntoTheBackupFolderAndSaysWhere) {
  // Opening already writes one copy; a folder is added after that, so only a copy written by Back
  // Up Now can contain it, and copies[0] being that copy shows the list is newest first.
  kwtest::TempDir dir;
  const std::string db = kwtest::CopyOfImage(dir, "Passwords.zorvik");
  const std::string folder = dir.File("backups") + "/";
  BackupSettings settings(folder);
  OpenWindow open(db);
  ASSERT_EQ(keyward::BackupCopiesOf(db, folder).size(), 1u) << "the copy made on opening";
  keyward::db::Database(db).Execute(
      "INSERT INTO folder (name, parent_id, type, no_move, sorte) VALUES (?, 1, 0, 0, 99)", {"new"});

  QAction* backUpNow = open.window.Actions().backUpNow;
  ASSERT_TRUE(backUpNow->isEnabled());
  backUpNow->trigger();

  const auto copies = keyward::BackupCopiesOf(db, folder);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(kwtest::QueryInt(copies[0], "SELECT count(*) FROM folder WHERE name = 'new'"), 1);
  EXPECT_EQ(Q(open.window.statusBar()->currentMessage()), "A backup copy was written to " + copies[0] + ".");

  // After closing, only Open Backup Folder stays enabled, since it needs the settings but no
  // database.
  open.window.CloseDatabase();
  EXPECT_FALSE(backUpNow->isEnabled()) << "it needs an open database";
  EXPECT_FALSE(open.window.Actions().restoreBackup->isEnabled());
  EXPECT_TRUE(open.window.Actions().openBackupFolder->isEnabled());
}

// The backup folder is placed under a plain file, so creating it fails with "Not a directory", and
// that system reason ends the message.
TEST(WindowBackup, BackUpNowThatFailsSaysWhyAndTheDatabaseStaysOpen) {
  kwtest::TempDir dir;
  const std::string db = kwtest::CopyOfImage(dir);
  kwtest::WriteFileBytes(dir.File("plain-file"), "not a folder");
  BackupSettings settings(dir.File("plain-file") + "/backups/");
  host::MainWindow window(WindowLib());
  window.show();
  {
    // Any message box shown while the database opens is answered with Ok inside this scope, so
    // only boxes from Back Up Now reach the answers below.
    ModalAnswers answers(kwtest::Press(QMessageBox::Ok));
    ASSERT_TRUE(window.OpenDatabaseAs(QString::fromStdString(db), "", 1));
  }
  ModalAnswers answers(kwtest::Press(QMessageBox::Ok));
  window.Actions().backUpNow->trigger();
  ASSERT_EQ(answers.texts.size(), 1u);
  EXPECT_EQ(Q(answers.texts[0]), "The database \"" + db + "\" was not backed up: the folder \"" +
                                     dir.File("plain-file") +
                                     "/backups/\" cannot be written: Not a directory.");
  // A failed backup leaves the session open and puts nothing in the status bar; the only report is
  // the box.
  EXPECT_TRUE(window.Session().IsOpen());
  EXPECT_TRUE(window.statusBar()->currentMessage().isEmpty());
}

// With the flag set to "0", Back Up Now shows one box and does not even create the backup folder.
TEST(WindowBackup, BackUpNowWithBackupsOffSaysSoAndMakesNothing) {
  kwtest::TempDir dir;
  const std::string db = kwtest::CopyOfImage(dir);
  const std::string folder = dir.File("backups") + "/";
  BackupSettings settings(folder, "0");
  OpenWindow open(db);
  kwtest::MessageBoxRecorder boxes;
  open.window.Actions().backUpNow->trigger();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "No backup copy was made: backups are off (Tools > Backup).");
  EXPECT_FALSE(fs::exists(folder));
}

// ---- Restore from Backup -------------------------------------------------

TEST(WindowBackup, TheRestoreDialogListsTheCopiesOfThisDatabaseOnlyNewestFirstWithDatesAndSizes) {
  kwtest::TempDir dir;
  fs::create_directories(dir.File("home"));
  fs::create_directories(dir.File("team"));
  const std::string mine = kwtest::CopyOfImage(dir, "home/Passwords.zorvik");
  const std::string team = kwtest::CopyOfImage(dir, "team/Passwords.zorvik");
  const std::string other = kwtest::CopyOfImage(dir, "home/Other.zorvik");
  const std::string folder = dir.File("backups") + "/";
  BackupSettings settings(folder);
  const std::time_t now = std::time(nullptr);
  const std::string oldest = PlaceCopy(mine, folder, now - 3 * 86400, 3000);
  const std::string newest = PlaceCopy(mine, folder, now - 3600, 1000);
  const std::string middle = PlaceCopy(mine, folder, now - 86400, 2'500'000);
  // Same file name in another folder: only the per-database copies folder tells it apart.
  PlaceCopy(team, folder, now - 60, 10);   // same file name, another database
  PlaceCopy(other, folder, now - 60, 10);  // another database
  // Not copies: another name in the folder, and a copy from before the
  // folders of their own, which could be any database's of that name.
  kwtest::WriteFileBytes(keyward::BackupCopiesFolder(mine, folder) + "Passwords notes.txt", "x");
  kwtest::WriteFileBytes(folder + keyward::BackupFileName(mine, now - 120), "x");

  RestoreDialog dialog(WindowLib(), mine);
  dialog.show();
  // Listed newest first by made time: one hour, one day, then three days old.
  EXPECT_EQ(dialog.ListedCopies(),
            (QStringList{QString::fromStdString(newest), QString::fromStdString(middle),
                         QString::fromStdString(oldest)}));
  auto* table = dialog.findChild<QTableWidget*>("copies");
  const std::vector<std::string> paths = {newest, middle, oldest};
  // Sizes are shown as QLocale formats them with one decimal in the traditional format, so the
  // expected text is built the same way rather than written out.
  const QStringList sizes = {QLocale().formattedDataSize(1000, 1, QLocale::DataSizeTraditionalFormat),
                             QLocale().formattedDataSize(2'500'000, 1, QLocale::DataSizeTraditionalFormat),
                             QLocale().formattedDataSize(3000, 1, QLocale::DataSizeTraditionalFormat)};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(table->item(row, RestoreDialog::kMade)->text(), MadeText(paths[row])) << row;
    EXPECT_EQ(table->item(row, RestoreDialog::kSize)->text(), sizes[row]) << row;
    EXPECT_EQ(Q(table->item(row, RestoreDialog::kFile)->text()), fs::path(paths[row]).filename().string());
  }
  EXPECT_EQ(dialog.ChosenCopy(), QString::fromStdString(newest)) << "the newest is chosen";
  EXPECT_EQ(dialog.focusWidget(), table) << "the focus starts in the list";
  // Tab goes from the list to Restore, then Close.
  std::vector<QString> order;
  // Walks the focus chain from the table until it comes back round, with 10 steps at most so a
  // broken chain cannot loop, and keeps only visible, tab-reachable widgets inside the dialog.
  for (QWidget* w = table->nextInFocusChain(); w != table && order.size() < 10; w = w->nextInFocusChain()) {
    if (w->focusPolicy() & Qt::TabFocus && w->isVisible() && dialog.isAncestorOf(w))
      order.push_back(w->objectName());
  }
  EXPECT_EQ(order, (std::vector<QString>{"restore", "close"}));
  EXPECT_TRUE(dialog.findChild<QPushButton*>("restore")->isEnabled());
  // The label names the backup folder somewhere in its text.
  EXPECT_NE(dialog.findChild<QLabel*>("where")->text().indexOf(QString::fromStdString(folder)), -1);

  // The columns sort: by size, smallest first.
  table->sortItems(RestoreDialog::kSize, Qt::AscendingOrder);
  EXPECT_EQ(dialog.ListedCopies(),
            (QStringList{QString::fromStdString(newest), QString::fromStdString(oldest),
                         QString::fromStdString(middle)}));
}

// With no copies the table is hidden, Restore is disabled, and RestoreTo refuses without creating
// the target file.
TEST(WindowBackup, AnEmptyListSaysThereAreNoCopiesYetAndWhereTheyWouldBe) {
  kwtest::TempDir dir;
  const std::string db = kwtest::CopyOfImage(dir, "Passwords.zorvik");
  const std::string folder = dir.File("backups") + "/";
  BackupSettings settings(folder);
  RestoreDialog dialog(WindowLib(), db);
  dialog.show();
  EXPECT_TRUE(dialog.ListedCopies().isEmpty());
  EXPECT_EQ(Q(dialog.findChild<QLabel*>("where")->text()),
            "There are no backup copies of Passwords.zorvik yet. They are kept in " + folder +
                ", made when the database opens and closes, and with File > Back Up Now.");
  EXPECT_FALSE(dialog.findChild<QTableWidget*>("copies")->isVisible());
  EXPECT_FALSE(dialog.findChild<QPushButton*>("restore")->isEnabled());
  EXPECT_FALSE(dialog.RestoreTo(QString::fromStdString(dir.File("new.zorvik"))));
  EXPECT_FALSE(fs::exists(dir.File("new.zorvik")));
}

// The whole path runs through the window's action: the restore dialog, then a save dialog, then
// the restored file opens with no further window.
TEST(WindowBackup, RestoreMakesANewOwnerOnlyFileFromTheChosenCopyAndOpensIt) {
  kwtest::TempDir dir;
  const std::string db = kwtest::CopyOfImage(dir, "Passwords.zorvik");
  const std::string folder = dir.File("backups") + "/";
  BackupSettings settings(folder);
  OpenWindow open(db);  // the copy made on opening
  keyward::db::Database(db).Execute(
      "INSERT INTO folder (name, parent_id, type, no_move, sorte) VALUES (?, 1, 0, 0, 99)", {"later"});
  const std::string target = dir.File("Passwords restored.zorvik");

  std::vector<QString> asked;
  // Each modal is answered by its class; any other modal fails the test and is rejected so the run
  // cannot hang.
  ModalAnswers answers([&](QWidget& modal) {
    asked.push_back(modal.metaObject()->className());
    if (auto* restore = qobject_cast<RestoreDialog*>(&modal)) {
      // Clicked from the dialog's own loop, where the next window is answered.
      QMetaObject::invokeMethod(restore->findChild<QPushButton*>("restore"), "click", Qt::QueuedConnection);
    } else if (auto* files = qobject_cast<QFileDialog*>(&modal)) {
      EXPECT_EQ(files->acceptMode(), QFileDialog::AcceptSave);
      // The save dialog already suggests the target name, "Passwords restored.zorvik", next to the
      // database.
      EXPECT_EQ(files->selectedFiles().value(0), QString::fromStdString(target)) << "the name suggested";
      files->selectFile(QString::fromStdString(target));
      static_cast<QDialog*>(files)->accept();
    } else {
      // The administrator of the restored database has no password: no log-on dialog.
      ADD_FAILURE() << "unexpected " << modal.metaObject()->className();
      kwtest::Reject(modal);
    }
  });
  open.window.Actions().restoreBackup->trigger();

  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], "host::RestoreDialog");
  EXPECT_EQ(asked[1], "QFileDialog");
  EXPECT_TRUE(answers.texts.empty());
  ASSERT_TRUE(fs::exists(target));
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // 0777 drops the file type and special bits, leaving owner read-write only.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(kwtest::QueryText(target, "PRAGMA integrity_check"), "ok");
  // The copy was made on opening, before 'later' was added, so the restored file must not contain
  // it.
  EXPECT_EQ(kwtest::QueryInt(target, "SELECT count(*) FROM folder WHERE name = 'later'"), 0)
      << "the database as it was backed up";
  EXPECT_EQ(open.window.Session().path, target) << "the restored database is open";
  EXPECT_EQ(kwtest::QueryInt(db, "SELECT count(*) FROM folder WHERE name = 'later'"), 1) << "left alone";
}

// Restoring never overwrites: an existing target is refused with a box, its bytes stay unchanged,
// and the dialog stays open so a second call with a new name can succeed and accept it.
TEST(WindowBackup, RestoreRefusesAnExistingFileAndKeepsTheDialogOpen) {
  kwtest::TempDir dir;
  const std::string db = kwtest::CopyOfImage(dir, "Passwords.zorvik");
  const std::string folder = dir.File("backups") + "/";
  BackupSettings settings(folder);
  const std::string copy = keyward::WriteBackupCopy(db, folder, 10);
  const std::string existing = dir.File("taken.zorvik");
  kwtest::WriteFileBytes(existing, "mine");
  RestoreDialog dialog(WindowLib(), db);
  dialog.show();
  {
    ModalAnswers answers(kwtest::Press(QMessageBox::Ok));
    EXPECT_FALSE(dialog.RestoreTo(QString::fromStdString(existing)));
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_EQ(Q(answers.texts[0]), "The backup \"" + copy + "\" was not restored: \"" + existing +
                                       "\" already exists; a backup is restored to a new file only.");
  }
  EXPECT_EQ(kwtest::ReadFileBytes(existing), "mine");
  EXPECT_TRUE(dialog.isVisible()) << "another name can be given";
  EXPECT_TRUE(dialog.RestoredPath().isEmpty());

  const std::string fresh = dir.File("fresh.zorvik");
  EXPECT_TRUE(dialog.RestoreTo(QString::fromStdString(fresh)));
  EXPECT_EQ(dialog.RestoredPath(), QString::fromStdString(fresh));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// ---- Open Backup Folder ----------------------------------------------------

struct FolderCase {
  const char* name;
  bool folderExists;
  bool desktopTakesIt;
  // Only the part after "could not be opened: " is given, since the folder path differs in each
  // run.
  const char* said;  // the message after the folder's path; "" for none
};

class OpenBackupFolder : public testing::TestWithParam<FolderCase> {};

// The folder is created only when the case asks for it; the recorder stands in for the desktop and
// accepts or declines each request as the case sets.
TEST_P(OpenBackupFolder, OpensTheFolderOrSaysWhyNot) {
  const FolderCase& c = GetParam();
  kwtest::TempDir dir;
  const std::string folder = dir.File("backups") + "/";
  if (c.folderExists) fs::create_directories(folder);
  BackupSettings settings(folder);
  host::MainWindow window(WindowLib());
  kwtest::ShellRecorder shell(c.desktopTakesIt);
  kwtest::MessageBoxRecorder boxes;
  window.Actions().openBackupFolder->trigger();
  // A missing folder is never handed to the desktop; an existing one is handed over once, as a
  // local file address, whether or not the desktop takes it.
  ASSERT_EQ(shell.requests.size(), c.folderExists ? 1u : 0u);
  if (c.folderExists) {
    EXPECT_EQ(shell.requests[0].url, QUrl::fromLocalFile(QString::fromStdString(folder)));
  }
  if (std::string(c.said).empty()) {
    EXPECT_TRUE(boxes.shown.empty());
  } else {
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "The backup folder " + folder + " could not be opened: " + c.said);
  }
}

// Each instance is named by its case, so a failing instance is reported as Opened, Missing or
// NotTaken.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenBackupFolder,
    testing::Values(FolderCase{"Opened", true, true, ""},
                    FolderCase{
                        "Missing", false, true,
                        "it does not exist. It is made with the first backup copy (File > Back Up Now)."},
                    FolderCase{"NotTaken", true, false, "the desktop has no file manager that took it."}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// A failed Open Address names the address and why.
TEST(WindowBackup, AnAddressThatDoesNotOpenIsSaidWithTheAddress) {
  // The object is a login with an address; the browser settings point at a file that does not
  // exist in the temporary folder, so starting the browser fails.
  kwtest::TempDir dir;
  const std::string db = kwtest::CopyOfImage(dir);
  const int id =
      kwtest::AddObject(db, "", 1,
                        {keyward::kTemplateLogin,
                         2,
                         {{keyward::kFieldSubject, "Shop"}, {keyward::kFieldUrl, "https://shop.example/"}}});
  ASSERT_TRUE(host::WriteSetting(WindowLib(), host::kOptionsSection, "brwmode", "3"));
  ASSERT_TRUE(host::WriteSetting(WindowLib(), host::kOptionsSection, "brwpath", dir.File("no-browser")));
  {
    OpenWindow open(db);
    // Folder 2 is selected first so that Select can find the new object in the list.
    open.window.Folders().SelectFolder(2);
    ASSERT_TRUE(open.Select(id));
    kwtest::MessageBoxRecorder boxes;
    open.window.Actions().openAddress->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "The address https://shop.example/ could not be opened: the web browser did not start. The "
              "browser is chosen in Tools > Options.");
  }
  // Both browser settings are written back as empty strings once the window is gone, so later
  // tests do not inherit this browser path.
  host::WriteSetting(WindowLib(), host::kOptionsSection, "brwmode", "");
  host::WriteSetting(WindowLib(), host::kOptionsSection, "brwpath", "");
}

}  // namespace
