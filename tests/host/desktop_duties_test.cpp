// What the desktop program does on its own around the window: backups on
// opening and closing, locking by time, by Esc and with the desktop
// session, the notification area, and the log-on the browser part hands
// over when it starts the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <filesystem>
#include <functional>

#include "core/db/sqlite.h"
#include "core/logon/users.h"
#include "core/options/backup_copy.h"
#include "host/password_input.h"
#include "host/session_publisher.h"
#include "host/window/desktop.h"
#include "host/window/desktop_lock_watch.h"
#include "host/window/file_association.h"
#include "host/window/main_window.h"
#include "host/window/settings.h"
#include "host/window/tray_icon.h"
#include "tests/host/window_fixtures.h"
#include "tests/support/child_process.h"
#include "tests/support/database.h"
#include "tests/support/memory_scan.h"
#include "tests/support/temp_dir.h"

namespace {

using host::MainWindow;
using kwtest::ModalAnswers;
using kwtest::WaitFor;
using kwtest::WindowLib;

// Settings written for one test and put back after it.
class ScopedSettings {
 public:
  // Records the section and key before writing, so the destructor clears them even when the write
  // fails. Returning *this lets calls chain as Set(...).Set(...).
  ScopedSettings& Set(const char* section, const char* key, const std::string& value) {
    written_.push_back({section, key});
    EXPECT_TRUE(host::WriteSetting(WindowLib(), section, key, value));
    return *this;
  }
  // Writes an empty string to every key Set touched, so the next test starts from the empty value
  // and not from this test's value. A key set twice is listed, and cleared, twice.
  ~ScopedSettings() {
    for (const auto& [section, key] : written_) host::WriteSetting(WindowLib(), section, key, "");
  }

 private:
  // Holds the caller's pointers and not copies of the strings, so Set must be given strings that
  // outlive this object, as the literals used here do.
  std::vector<std::pair<const char*, const char*>> written_;
};

// The window member is built before the constructor body runs, so it is shown before the database
// is opened. Destroying an OpenWindow destroys the window, which the backup test treats as the
// program ending.
struct OpenWindow {
  MainWindow window{WindowLib()};
  explicit OpenWindow(const std::string& path) {
    window.show();
    // Only an expectation: if opening fails, the test goes on and fails later at its own checks.
    EXPECT_TRUE(window.OpenDatabaseAs(QString::fromStdString(path), "", 1));
  }
};

// ---- backups ----------------------------------------------------------

TEST(DesktopDuties, BacksUpOnOpeningAndOnClosingOnlyAfterAChange) {
  kwtest::TempDir dir;
  const std::string path = kwtest::CopyOfImage(dir, "Accounts.zorvik");
  // The backup folder sits inside the temporary directory, so it goes away with it.
  const std::string folder = dir.File("backups") + "/";
  ScopedSettings settings;
  settings.Set("BackUp", "path", folder).Set("BackUp", "backup", "1").Set("BackUp", "backupnumber", "5");
  {
    OpenWindow open(path);
    // Opening the window already made one copy, and the window remembers that copy as its last
    // one.
    auto copies = keyward::BackupCopiesOf(path, folder);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(open.window.Backups().LastCopy(), copies[0]);
    // Unlocking is the same database: no copy.
    open.window.Lock();
    ASSERT_TRUE(open.window.OpenDatabaseAs(QString::fromStdString(path), "", 1));
    open.window.CloseDatabase();
    EXPECT_EQ(keyward::BackupCopiesOf(path, folder).size(), 1u) << "closed unchanged";

    // Opening after a close is a new opening and makes the second copy.
    ASSERT_TRUE(open.window.OpenDatabaseAs(QString::fromStdString(path), "", 1));
    EXPECT_EQ(keyward::BackupCopiesOf(path, folder).size(), 2u);
    // The insert goes through a connection of its own straight into the file. The window's
    // database is therefore changed without the window's help, and the copy made on closing must
    // still see it.
    keyward::db::Database(path).Execute(
        "INSERT INTO folder (name, parent_id, type, no_move, sorte) VALUES ('x', 1, 0, 0, 99)");
  }  // the program ends with a changed database open
  // Three copies: the first opening, the reopening, and the close at the end of the block, which
  // copies because the folder table changed.
  const auto copies = keyward::BackupCopiesOf(path, folder);
  ASSERT_EQ(copies.size(), 3u);
  // Only the copy made on closing can hold the inserted row, so this passes only if BackupCopiesOf
  // lists the newest copy first.
  EXPECT_EQ(kwtest::QueryInt(copies[0], "SELECT count(*) FROM folder WHERE name = 'x'"), 1);
  // Each copy must pass SQLite's own integrity check, not just exist as a file.
  for (const auto& copy : copies) EXPECT_EQ(kwtest::QueryText(copy, "PRAGMA integrity_check"), "ok") << copy;
}

TEST(DesktopDuties, ABackupFolderThatCannotBeMadeIsReportedAndTheDatabaseStaysOpen) {
  kwtest::TempDir dir;
  const std::string path = kwtest::CopyOfImage(dir);
  // A plain file stands where the backup folder's parent would be, so the folder below it cannot
  // be created.
  kwtest::WriteFileBytes(dir.File("plain-file"), "not a folder");
  ScopedSettings settings;
  settings.Set("BackUp", "path", dir.File("plain-file") + "/backups/").Set("BackUp", "backup", "1");
  MainWindow window(WindowLib());
  window.show();
  {
    // The answers act only inside this block. Exactly one message, and one with text, is expected
    // for the failed backup.
    ModalAnswers answers(kwtest::Press(QMessageBox::Ok));
    ASSERT_TRUE(window.OpenDatabaseAs(QString::fromStdString(path), "", 1));
    ASSERT_EQ(answers.texts.size(), 1u);
    EXPECT_FALSE(answers.texts[0].isEmpty());
  }
  // The failed backup must not cost the user the session: the database stays open, no last copy is
  // recorded, and the file is intact.
  EXPECT_TRUE(window.Session().IsOpen());
  EXPECT_EQ(window.Backups().LastCopy(), "");
  EXPECT_EQ(kwtest::QueryText(path, "PRAGMA integrity_check"), "ok");
}

TEST(DesktopDuties, BackupsOffMakeNoCopy) {
  kwtest::TempDir dir;
  const std::string path = kwtest::CopyOfImage(dir);
  const std::string folder = dir.File("backups") + "/";
  ScopedSettings settings;
  // The path is set but backups are off, so the folder must not even be created by opening and
  // closing.
  settings.Set("BackUp", "path", folder).Set("BackUp", "backup", "0");
  { OpenWindow open(path); }
  EXPECT_FALSE(std::filesystem::exists(folder));
}

// ---- locking ----------------------------------------------------------

TEST(DesktopDuties, AutoLockLocksAfterTheTimeWithoutInput) {
  kwtest::TempDir dir;
  OpenWindow open(kwtest::CopyOfImage(dir));
  MainWindow& window = open.window;
  // Checked before this test writes any option, so it relies on earlier tests' ScopedSettings
  // having cleared theirs.
  EXPECT_FALSE(window.AutoLockArmed()) << "off unless the options say so";
  ScopedSettings settings;
  // ApplyOptions reads both settings again; lockout on together with a time of 600 arms the timer.
  settings.Set("Options", "automaticlockout", "1").Set("Options", "lockouttime", "600");
  window.ApplyOptions();
  EXPECT_TRUE(window.AutoLockArmed());
  // A time of zero leaves the timer unarmed even though the lockout option is still on.
  settings.Set("Options", "lockouttime", "0");
  window.ApplyOptions();
  EXPECT_FALSE(window.AutoLockArmed()) << "no time, no lock";

  // Overrides the delay so the test need not wait the configured time. The assertion shows this
  // arms the timer even with the time setting still at zero.
  window.SetAutoLockDelay(150);
  ASSERT_TRUE(window.AutoLockArmed());
  // WaitFor polls until the window is locked. No input is sent meanwhile, so only the timer can
  // lock it.
  ASSERT_TRUE(WaitFor([&] { return window.IsLocked(); }));
  EXPECT_FALSE(window.Session().IsOpen());
  // Locking disarms the timer.
  EXPECT_FALSE(window.AutoLockArmed()) << "a locked window has nothing to lock";
}

TEST(DesktopDuties, EscFollowsTheKeyboardOption) {
  kwtest::TempDir dir;
  const std::string path = kwtest::CopyOfImage(dir);
  // Each case pairs an escclick value with the state Esc must lead to: 1 hides the window, 2
  // minimises or hides it, 3 locks it and leaves it visible.
  const struct {
    const char* escclick;
    std::function<bool(const MainWindow&)> done;
  } kCases[] = {
      {"1", [](const MainWindow& w) { return !w.isVisible(); }},
      {"2", [](const MainWindow& w) { return w.isMinimized() || !w.isVisible(); }},
      {"3", [](const MainWindow& w) { return w.IsLocked() && w.isVisible(); }},
  };
  for (const auto& test : kCases) {
    SCOPED_TRACE(test.escclick);
    // Declared before the window, so each case's window is destroyed before its settings are
    // cleared at the end of the iteration.
    ScopedSettings settings;
    settings.Set("Options", "escclick", test.escclick).Set("Options", "systray", "0");
    OpenWindow open(path);
    // keyClick sends the press and release straight to the window, without a real keyboard.
    QTest::keyClick(&open.window, Qt::Key_Escape);
    EXPECT_TRUE(WaitFor([&] { return test.done(open.window); }));
  }
}

// The screen saver's signal on a private session bus of the test's own.
TEST(DesktopDuties, TheDesktopSessionLockingLocksTheWindow) {
  // A private session bus lets the test send screen-saver signals without needing or disturbing a
  // desktop's own bus.
  const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
  if (daemon.isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
  QProcess bus;
  // --nofork keeps the daemon as this QProcess's child, so terminate stops it. --print-address
  // writes the bus address as the first line of output, which is read next.
  bus.start(daemon,
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
  ASSERT_TRUE(bus.waitForStarted());
  ASSERT_TRUE(bus.waitForReadyRead(5000));
  const QString address = QString::fromUtf8(bus.readLine()).trimmed();
  ASSERT_FALSE(address.isEmpty());
  // Points session-bus connections made after this in the process at the private daemon.
  qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());
  {
    kwtest::TempDir dir;
    OpenWindow open(kwtest::CopyOfImage(dir));
    host::DesktopLockWatch watch;
    ASSERT_TRUE(watch.Listening());
    // The watch only emits desktopLocked; the test itself wires that signal to Lock.
    QObject::connect(&watch, &host::DesktopLockWatch::desktopLocked, &open.window, &MainWindow::Lock);

    // A second, named connection plays the screen saver. The name is what disconnectFromBus uses
    // to drop it below.
    QDBusConnection sender = QDBusConnection::connectToBus(address, QStringLiteral("screen-saver"));
    ASSERT_TRUE(sender.isConnected());
    auto signal = [&](bool active) {
      // Builds an org.freedesktop.ScreenSaver ActiveChanged signal carrying one boolean.
      QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                        QStringLiteral("org.freedesktop.ScreenSaver"),
                                                        QStringLiteral("ActiveChanged"));
      message << active;
      ASSERT_TRUE(sender.send(message));
    };
    // There is no state to poll for when nothing should happen, so a fixed 200 ms wait stands in
    // before checking that the window stays unlocked.
    signal(false);
    QTest::qWait(200);
    EXPECT_FALSE(open.window.IsLocked()) << "the screen saver going away locks nothing";
    signal(true);
    EXPECT_TRUE(WaitFor([&] { return open.window.IsLocked(); }));
    // The named connection is dropped inside the block, while the daemon is still running.
    QDBusConnection::disconnectFromBus(QStringLiteral("screen-saver"));
  }
  bus.terminate();
  bus.waitForFinished(5000);
}

// ---- the notification area ----------------------------------------------

TEST(DesktopDuties, TheTrayMenuShowsLocksGeneratesAndExits) {
  kwtest::TempDir dir;
  OpenWindow open(kwtest::CopyOfImage(dir));
  MainWindow& window = open.window;
  QStringList texts;
  // Separators are skipped and the & mnemonic markers removed, so the comparison is of the visible
  // labels only.
  for (QAction* action : window.Tray().Menu().actions())
    if (!action->isSeparator()) texts << action->text().remove(QLatin1Char('&'));
  EXPECT_EQ(texts, (QStringList{"Show Zorvik Password Manager", "Lock", "Password Generator...", "Exit"}));

  window.hide();
  // The tray's show action must bring a hidden window back. The lock action from the window's
  // action set must lock it.
  window.Tray().ShowAction()->trigger();
  EXPECT_TRUE(window.isVisible());
  window.Actions().lock->trigger();
  EXPECT_TRUE(window.IsLocked());
  // Without a notification area (the offscreen platform has none) starting
  // hidden starts minimised, and the window stays reachable.
  ASSERT_FALSE(host::TrayIcon::Available());
  MainWindow hidden(WindowLib());
  hidden.StartHidden();
  EXPECT_TRUE(hidden.isMinimized());
  EXPECT_FALSE(hidden.Tray().Visible());
}

// ---- the file association ----------------------------------------------

TEST(DesktopDuties, TheAssociationOptionMakesAndTakesAwayOurDefaultOnly) {
  kwtest::TempDir dir;
  const std::string list = dir.File("mimeapps.list");
  kwtest::WriteFileBytes(list, "[Default Applications]\ntext/plain=editor.desktop\n");
  // Adding appends our entry after the entry already in the section and leaves that entry alone.
  ASSERT_TRUE(host::ApplyFileAssociation(true, list));
  EXPECT_EQ(
      kwtest::ReadFileBytes(list),
      "[Default Applications]\ntext/plain=editor.desktop\napplication/x-zorvik-database=keyward.desktop\n");
  // Removing deletes only the line that names our desktop file.
  ASSERT_TRUE(host::ApplyFileAssociation(false, list));
  EXPECT_EQ(kwtest::ReadFileBytes(list), "[Default Applications]\ntext/plain=editor.desktop\n");
  // Another program the user chose stays the default.
  kwtest::WriteFileBytes(list, "[Default Applications]\napplication/x-zorvik-database=other.desktop\n");
  ASSERT_TRUE(host::ApplyFileAssociation(false, list));
  EXPECT_EQ(kwtest::ReadFileBytes(list),
            "[Default Applications]\napplication/x-zorvik-database=other.desktop\n");
}

// ---- the log-on the browser part hands over ---------------------------

TEST(DesktopDuties, TheBrowsersKeyIsTakenOnlyForItsOwnFileAndUser) {
  kwtest::TempDir dir;
  const std::string path = dir.File("a.zorvik");
  // The process id in each block name keeps test processes running at the same time from reading
  // each other's blocks.
  const std::string tag = std::to_string(getpid());
  const host::SessionBlockNames names{"KwStartPath" + tag, "KwStartUserId" + tag, "KwStartUserKey" + tag};
  // With nothing published, the result converts to false. That is different from a published empty
  // key, checked further down.
  EXPECT_FALSE(host::BrowserKeyFor(path, 1, names)) << "nothing published";
  host::SessionPublisher browser(names);
  // The test takes an empty return from Publish as success.
  ASSERT_EQ(browser.Publish(path, 3, "browser key"), "");
  EXPECT_EQ(host::BrowserKeyFor(path, 3, names), "browser key");
  // The same file named another way.
  EXPECT_EQ(host::BrowserKeyFor(dir.path() + "/./a.zorvik", 3, names), "browser key");
  EXPECT_FALSE(host::BrowserKeyFor(path, 1, names)) << "another user";
  EXPECT_FALSE(host::BrowserKeyFor(dir.File("b.zorvik"), 3, names)) << "another file";
  // Publishing an empty key still counts as a log-on, and BrowserKeyFor returns it as a present,
  // empty value.
  ASSERT_EQ(browser.Publish(path, 3, ""), "");
  EXPECT_EQ(host::BrowserKeyFor(path, 3, names), "") << "an empty key is a key";
  // Lock withdraws the published log-on, so even the matching file and user get nothing.
  browser.Lock();
  EXPECT_FALSE(host::BrowserKeyFor(path, 3, names)) << "locked: nobody to take over";

  // A whole line of NULL gives an empty key. A longer line that starts with NULL, like any other
  // line, is taken as it stands.
  EXPECT_EQ(host::KeyOfLine("NULL"), "");
  EXPECT_EQ(host::KeyOfLine("NULLs"), "NULLs");
  EXPECT_EQ(host::KeyOfLine("pw"), "pw");
}

// Opening the file the browser part is logged on to takes its log-on; a
// lock still asks for the password on the next use.
TEST(DesktopDuties, OpeningTheBrowsersFileTakesItsLogOnButUnlockingAsks) {
  kwtest::TempDir dir;
  const std::string path = kwtest::CopyOfImage(dir);
  {
    keyward::db::Database db(path);
    // Sets the password the browser publishes below, so the handed-over key really opens the file.
    keyward::ChangePassword(db, 1, "", "browser pw");
  }
  const std::string tag = std::to_string(getpid());
  const host::SessionBlockNames names{"KwTakePath" + tag, "KwTakeUserId" + tag, "KwTakeUserKey" + tag};
  host::SessionPublisher browser(names);
  ASSERT_EQ(browser.Publish(path, 1, "browser pw"), "");
  MainWindow window(WindowLib());
  window.show();
  // Must come before OpenDatabase, so the window already reads these blocks when it opens the
  // file.
  window.TakeBrowserLogOnsFrom(names);
  {
    // Reject answers any dialog that comes up. The titles stay empty only if no log-on dialog was
    // shown.
    ModalAnswers answers(kwtest::Reject);
    ASSERT_TRUE(window.OpenDatabase(QString::fromStdString(path)));
    EXPECT_TRUE(answers.titles.empty()) << "no log-on dialog";
  }
  EXPECT_EQ(window.Session().userKey, "browser pw");
  window.Lock();
  {
    // The block is still published, yet Unlock must ask once. Rejecting that dialog fails the
    // unlock and leaves the window locked.
    ModalAnswers answers(kwtest::Reject);
    EXPECT_FALSE(window.Unlock());
    EXPECT_EQ(answers.titles.size(), 1u) << "unlocking asks";
  }
  EXPECT_TRUE(window.IsLocked());
}

// Lines of standard input are read one at a time, straight from the
// descriptor: what follows a line stays for the next reader.
TEST(DesktopDuties, SecretLinesAreReadOneAtATimeWithoutABuffer) {
  int lines[2];
  ASSERT_EQ(pipe(lines), 0);
  const std::string longLine(3000, 'k');
  // The lines are first with CRLF (read as first), an empty line, a 3000-byte line, and a last
  // line without a newline.
  const std::string text = "first\r\n\n" + longLine + "\nlast";
  ASSERT_EQ(write(lines[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  // Closing the write end is what lets the reader see end of input after last.
  close(lines[1]);
  EXPECT_EQ(host::ReadSecretLine(lines[0]), "first");
  EXPECT_EQ(host::ReadSecretLine(lines[0]), "") << "an empty line is a line";
  EXPECT_EQ(host::ReadSecretLine(lines[0]), longLine);
  EXPECT_EQ(host::ReadSecretLine(lines[0]), "last") << "the end of input ends a line";
  // At end of input with nothing read, the function throws instead of returning an empty string,
  // so an empty line and no line stay apart.
  EXPECT_THROW(host::ReadSecretLine(lines[0]), std::runtime_error);
  close(lines[0]);
}

// The program started with a user id takes the key from standard input (or
// the browser's block), logs on with it once and keeps no copy of its own:
// after Lock the key stands nowhere in the process's memory.
TEST(DesktopDuties, AfterLockTheStartUpKeyStandsNowhereInMemory) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's shadow and quarantine make a scan of every mapping take
  // minutes, and its quarantine holds freed bytes on purpose: the plain
  // build scans.
  GTEST_SKIP() << "not under AddressSanitizer";
#endif
  kwtest::TempDir dir;
  const std::string path = kwtest::CopyOfImage(dir);
  // Made at run time, long enough to live on the heap; the test keeps it
  // backwards only.
  std::string key = "Kw" + std::to_string(getpid()) + "-start-up-key-" + std::to_string(time(nullptr));
  const std::string backwards = kwtest::Backwards(key);
  // Another process sets the password, so no copy of that work is here.
  ASSERT_EQ(kwtest::RunInChild([&] {
              keyward::db::Database db(path);
              keyward::ChangePassword(db, 1, "", key);
              return 0;
            }),
            "exit 0");
  int keyPipe[2];
  ASSERT_EQ(pipe(keyPipe), 0);
  // The newline lets ReadSecretLine end the line as it does when reading standard input.
  std::string line = key + "\n";
  ASSERT_EQ(write(keyPipe[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
  close(keyPipe[1]);
  // After both wipes, the only copy left is in the pipe's kernel buffer, outside this process's
  // memory.
  host::Wipe(key);
  host::Wipe(line);
  // This baseline shows that any copy found later was made by the program's own start-up path, not
  // by the test.
  ASSERT_EQ(kwtest::CountInOwnMemory(backwards), 0) << "the test's own copies are gone";

  // The key goes from the pipe through ReadSecretLine and KeyOfLine straight into start, which
  // holds the only copy the process keeps.
  host::DesktopStart start{path, 1, host::KeyOfLine(host::ReadSecretLine(keyPipe[0]))};
  close(keyPipe[0]);
  MainWindow window(WindowLib());
  window.show();
  {
    ModalAnswers answers(kwtest::Reject);
    host::OpenAtStart(WindowLib(), window, start);
    EXPECT_TRUE(answers.titles.empty()) << "logged on with the key given";
  }
  EXPECT_TRUE(window.Session().IsOpen());
  // OpenAtStart must empty start's key after using it, so the value converts to false.
  EXPECT_FALSE(start.userKey) << "used once, then dropped";
  window.Lock();
  ASSERT_TRUE(window.IsLocked());
  std::string where;
  // If the key is found, where names the part of memory it was found in, for the failure message.
  EXPECT_EQ(kwtest::CountInOwnMemory(backwards, &where), 0) << "found in " << where;
}

}  // namespace
