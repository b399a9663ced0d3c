// The database properties dialog and what it reads and writes, headless.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "core/db/event_log.h"
#include "core/db/params.h"
#include "core/db/sqlite.h"
#include "core/frame/settings.h"
#include "core/logon/logon_dlg.h"
#include "core/logon/users.h"
#include "core/options/db_properties.h"
#include "core/options/db_properties_dlg.h"
#include "core/resources/ids.h"
#include "keyward/keyward.h"
#include "platform/gui/modal.h"
#include "platform/msgbox.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/widgets.h"

namespace {

namespace ids = keyward::ids;
using keyward::CDBPropertiesDlg;
using keyward::db::Database;
using kwtest::Control;

// Exact text of the compact confirmation, compared verbatim with the recorded box, so any change
// to the dialog's wording has to be copied here character for character.
constexpr char kCompactQuestion[] =
    "Compacting the password database improves its performance and effiency by removing redundant "
    "information.\nIt is advisable to backup the database before compacting.\nDo you want to compact now?";
// Question asked before the event log is cleared; AnsweringNoChangesNothing expects it as the
// second box, after the compact question.
constexpr char kClearQuestion[] = "Do you really want to clear event log?";
// The busy error as the Database wrapper words it, with the SQLite code in brackets. OK is
// expected to show it alone, the compact and clear reports embed it, and a failed load only has to
// contain it.
constexpr char kLocked[] = "SQLITE_BUSY[5]: database is locked";

// Every parameter row, as stored.
std::map<std::string, std::string> StoredParams(const std::string& path) {
  // Reads through a connection of its own that closes on return, so it sees only what has reached
  // the file. Keys are param_id values, so a repeated id would keep only its last row.
  std::map<std::string, std::string> params;
  Database db(path);
  for (auto q = db.ExecQuery("SELECT param_id, value FROM param"); !q.Eof(); q.NextRow()) {
    params[q.GetString(0)] = q.GetString(1);
  }
  return params;
}

// The names of the parameters whose stored value differs.
std::vector<std::string> ChangedParams(const std::map<std::string, std::string>& before,
                                       const std::map<std::string, std::string>& after) {
  // Walks only `after`: a name missing from `before` counts as changed, and a name present only in
  // `before` is never reported. Since `after` is a std::map, the result comes out sorted by name.
  std::vector<std::string> changed;
  for (const auto& [name, value] : after) {
    const auto it = before.find(name);
    if (it == before.end() || it->second != value) changed.push_back(name);
  }
  return changed;
}

// Each test gets its own temporary folder holding a copy of the test database, a session on that
// copy with user id 1 (the tests below treat 1 as the administrator), and a recorder for message
// boxes. Declaration order matters: dir must exist before CopyOfImage(dir) runs, and session needs
// path.
class DBProperties : public testing::Test {
 protected:
  // Undoes the two globals that tests change. It drops the modal hook so later dialogs run
  // normally, and it restores the 60000 ms busy timeout after the lock tests lower it to 100.
  void TearDown() override {
    platform::SetRunModalHook(nullptr);
    Database::SetBusyTimeoutMs(60000);
  }

  // Uses whatever `path` holds at the time of the call, since some tests point it at fresh copies.
  // The dialog is shown so that isVisible and the enabled state can be checked, and the unique_ptr
  // keeps it alive until the test ends.
  std::unique_ptr<CDBPropertiesDlg> Open(bool readOnly = false) {
    auto dialog = std::make_unique<CDBPropertiesDlg>(path, "", readOnly);
    dialog->show();
    return dialog;
  }
  // These dereference the tab widget's page pointers directly, so a page that was never created
  // would crash the test instead of failing it.
  static QWidget& SummaryPage(CDBPropertiesDlg& d) { return *d.Tabs()->SummaryPage(); }
  static QWidget& GeneralPage(CDBPropertiesDlg& d) { return *d.Tabs()->PropertiesPage(); }
  static QWidget& LogPage(CDBPropertiesDlg& d) { return *d.Tabs()->LogPage(); }
  // The size field's text; tests compare it with FormatDatabaseSize of the file's real size on
  // disk.
  static QString SizeText(CDBPropertiesDlg& d) {
    return Control<QLineEdit>(SummaryPage(d), ids::kDBSummarySize)->text();
  }
  static QTreeWidget* EventList(CDBPropertiesDlg& d) {
    return Control<QTreeWidget>(LogPage(d), ids::kDBLogList);
  }
  // QAbstractButton::click does nothing on a disabled button, so a click alone proves nothing;
  // tests that depend on a button check isEnabled first.
  static void Click(QWidget& parent, int id) { Control<QPushButton>(parent, id)->click(); }

  // Records an event as the user, with every switch on.
  void Record(int event, int userId, int objectId) {
    // Writes straight to the logfile table over a separate connection, so it has to run before
    // Open for the dialog's list to include the event.
    Database db(path);
    keyward::db::WriteLogEvent(db, event, userId, "info", objectId, "", "", -1);
  }
  // Counts the rows on disk, independent of what the dialog's list shows.
  int LogRows() { return kwtest::QueryInt(path, "SELECT count(*) FROM logfile"); }

  kwtest::TempDir dir;
  // Initialised after dir, following declaration order; tests that need a fresh file reassign it.
  std::string path = kwtest::CopyOfImage(dir);
  kwtest::SessionScope session{path, "", 1};
  // Keeps each box's text, caption and style in `shown`; Answer sets the reply given to the boxes
  // that follow.
  kwtest::MessageBoxRecorder boxes;
};

TEST_F(DBProperties, SummaryShowsTheFileAndItsCounts) {
  // Hiding folder 2 first makes the expected count differ from the table's full row count, so the
  // dialog must count only rows with visible = 1.
  Database(path).Execute("UPDATE folder SET visible = 0 WHERE folder_id = 2");
  const int visible = kwtest::QueryInt(path, "SELECT count(*) FROM folder WHERE visible = 1");
  auto dialog = Open();
  QWidget& page = SummaryPage(*dialog);
  EXPECT_EQ(Control<QLineEdit>(page, ids::kDBSummaryFileName)->text().toStdString(), path);
  EXPECT_EQ(SizeText(*dialog).toStdString(), keyward::FormatDatabaseSize(std::filesystem::file_size(path)));
  // "17" is the version stored in the copied database, and the copy holds no objects, which gives
  // "0" on the next check.
  EXPECT_EQ(Control<QLineEdit>(page, ids::kDBSummaryVersion)->text(), "17");
  EXPECT_EQ(Control<QLineEdit>(page, ids::kDBSummaryFolders)->text(), QString::number(visible));
  EXPECT_EQ(Control<QLineEdit>(page, ids::kDBSummaryObjects)->text(), "0");
  EXPECT_FALSE(Control<QLineEdit>(page, ids::kDBSummaryCreated)->text().isEmpty());
  EXPECT_TRUE(Control<QLineEdit>(page, ids::kDBSummaryTitle)->isReadOnly());
  EXPECT_TRUE(boxes.shown.empty());

  // An empty creation time leaves "Created:" empty.
  keyward::SetDBParam("created", "", path, "");
  // A second dialog is opened because the first has already read the parameters; only a new one
  // sees the emptied value.
  auto again = Open();
  EXPECT_EQ(Control<QLineEdit>(SummaryPage(*again), ids::kDBSummaryCreated)->text(), "");
}

// The text is the byte count, then the count divided by 1024 with one decimal. For example 1536 /
// 1024 = 1.5 and 233472 / 1024 = 228.0; zero still reads "0 byte (0.0 Kb)".
TEST_F(DBProperties, SizeTextHasBytesThenKilobytesWithOneDecimal) {
  const struct {
    int64_t bytes;
    const char* text;
  } cases[] = {{0, "0 byte (0.0 Kb)"},
               {1024, "1024 byte (1.0 Kb)"},
               {1536, "1536 byte (1.5 Kb)"},
               {233472, "233472 byte (228.0 Kb)"}};
  for (const auto& c : cases) EXPECT_EQ(keyward::FormatDatabaseSize(c.bytes), c.text) << c.bytes;
}

TEST_F(DBProperties, ReadOnlyModeDisablesEditingAndWritesNothing) {
  // The whole database is dumped, so a write anywhere would show up, not only in param.
  const std::string before = kwtest::Dump(path);
  auto dialog = Open(true);
  EXPECT_FALSE(Control<QPushButton>(*dialog, ids::kDBPropertiesCompact)->isEnabled());
  for (int id : {ids::kDBGeneralTitle, ids::kDBGeneralSubject, ids::kDBGeneralAuthor, ids::kDBGeneralCompany,
                 ids::kDBGeneralManager, ids::kDBGeneralCategory}) {
    EXPECT_TRUE(Control<QLineEdit>(GeneralPage(*dialog), id)->isReadOnly()) << id;
  }
  EXPECT_TRUE(Control<QPlainTextEdit>(GeneralPage(*dialog), ids::kDBGeneralComments)->isReadOnly());
  QWidget& log = LogPage(*dialog);
  // The days spin box is read-only here, whereas the check boxes below are disabled.
  EXPECT_TRUE(Control<QSpinBox>(log, ids::kDBLogDays)->isReadOnly());
  for (int id : {ids::kDBLogEnabled, ids::kDBLogOpenObject, ids::kDBLogDeleteObject, ids::kDBLogEditObject,
                 ids::kDBLogNewObject, ids::kDBLogError, ids::kDBLogLogon, ids::kDBLogValueChanges}) {
    EXPECT_FALSE(Control<QCheckBox>(log, id)->isEnabled()) << id;
  }
  EXPECT_FALSE(Control<QPushButton>(log, ids::kDBLogClear)->isEnabled());

  // Whatever the boxes hold, OK writes nothing.
  Control<QLineEdit>(GeneralPage(*dialog), ids::kDBGeneralSubject)->setText("changed");
  Control<QCheckBox>(log, ids::kDBLogEnabled)->setChecked(false);
  Click(*dialog, ids::kOk);
  // OK still accepts in read-only mode; it simply writes nothing.
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  EXPECT_EQ(kwtest::Dump(path), before);
  EXPECT_TRUE(boxes.shown.empty());
}

// The copied database has logging switched on, hence the ASSERT. Toggling the box must disable and
// re-enable both the days field and every event type switch.
TEST_F(DBProperties, EnabledSwitchesTheDaysAndTheEventTypes) {
  auto dialog = Open();
  QWidget& log = LogPage(*dialog);
  auto* enabled = Control<QCheckBox>(log, ids::kDBLogEnabled);
  ASSERT_TRUE(enabled->isChecked());
  // setChecked emits its signal at once, so the enabled state can be checked on the next line
  // without running an event loop.
  enabled->setChecked(false);
  EXPECT_FALSE(Control<QSpinBox>(log, ids::kDBLogDays)->isEnabled());
  EXPECT_FALSE(Control<QCheckBox>(log, ids::kDBLogLogon)->isEnabled());
  enabled->setChecked(true);
  EXPECT_TRUE(Control<QSpinBox>(log, ids::kDBLogDays)->isEnabled());
  EXPECT_TRUE(Control<QCheckBox>(log, ids::kDBLogLogon)->isEnabled());
}

// Each case starts from a copy of its own, named after its parameter, so a write from an earlier
// case cannot be counted again. Comparing the whole param table with exactly one name catches a
// dialog that rewrites other parameters. The stored forms are worked out in the cases: clearing
// the error switch stores logpar6 as "0", and the comments keep their newline.
TEST_F(DBProperties, OneChangedValueWritesExactlyItsParameter) {
  const struct {
    const char* param;
    std::function<void(CDBPropertiesDlg&)> change;
    const char* stored;
  } cases[] = {
      {"subject",
       [](CDBPropertiesDlg& d) {
         Control<QLineEdit>(*d.Tabs()->PropertiesPage(), ids::kDBGeneralSubject)->setText("Accounts");
       },
       "Accounts"},
      {"comments",
       [](CDBPropertiesDlg& d) {
         Control<QPlainTextEdit>(*d.Tabs()->PropertiesPage(), ids::kDBGeneralComments)->setPlainText("a\nb");
       },
       "a\nb"},
      {"logpar6",
       [](CDBPropertiesDlg& d) {
         Control<QCheckBox>(*d.Tabs()->LogPage(), ids::kDBLogError)->setChecked(false);
       },
       "0"},
      {"logday",
       [](CDBPropertiesDlg& d) { Control<QSpinBox>(*d.Tabs()->LogPage(), ids::kDBLogDays)->setValue(30); },
       "30"},
  };
  for (const auto& c : cases) {
    path = kwtest::CopyOfImage(dir, std::string(c.param) + ".zorvik");
    const auto before = StoredParams(path);
    auto dialog = Open();
    c.change(*dialog);
    Click(*dialog, ids::kOk);
    // ChangedParams diffs every param row before and after, not just the one edited.
    EXPECT_EQ(ChangedParams(before, StoredParams(path)), std::vector<std::string>{c.param}) << c.param;
    EXPECT_EQ(keyward::GetDBParamString(c.param, path, ""), c.stored) << c.param;
  }
  // Nothing changed: nothing written.
  path = kwtest::CopyOfImage(dir, "same.zorvik");
  const std::string before = kwtest::Dump(path);
  // Opened on the untouched copy "same.zorvik"; OK without edits must leave its dump identical.
  auto dialog = Open();
  Click(*dialog, ids::kOk);
  EXPECT_EQ(kwtest::Dump(path), before);
  EXPECT_TRUE(boxes.shown.empty());
}

// Cancel must reject and leave the file as it was, even after an edit has been typed.
TEST_F(DBProperties, CancelWritesNothing) {
  const std::string before = kwtest::Dump(path);
  auto dialog = Open();
  Control<QLineEdit>(GeneralPage(*dialog), ids::kDBGeneralAuthor)->setText("Somebody");
  Click(*dialog, ids::kCancel);
  EXPECT_EQ(dialog->result(), QDialog::Rejected);
  EXPECT_EQ(kwtest::Dump(path), before);
}

TEST_F(DBProperties, CompactShowsTheNewSize) {
  {
    Database db(path);
    // Fifty 4096-byte blobs, about 200 KB, are written and then dropped, leaving freed space in
    // the file so that compacting has something to remove. The scope closes the connection before
    // the size is measured.
    db.Execute("CREATE TABLE scratch (bytes BLOB)");
    for (int i = 0; i < 50; ++i) db.Execute("INSERT INTO scratch VALUES (zeroblob(4096))");
    db.Execute("DROP TABLE scratch");
  }
  const auto sizeBefore = std::filesystem::file_size(path);
  auto dialog = Open();
  EXPECT_EQ(SizeText(*dialog).toStdString(), keyward::FormatDatabaseSize(sizeBefore));
  boxes.Answer(platform::IDYES);
  Click(*dialog, ids::kDBPropertiesCompact);
  // Exactly one box, the question: a compact that succeeds shows no other message.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, kCompactQuestion);
  EXPECT_EQ(boxes.shown[0].style, platform::MB_YESNO | platform::MB_ICONWARNING);
  const auto sizeAfter = std::filesystem::file_size(path);
  EXPECT_LT(sizeAfter, sizeBefore);
  // The size field is refreshed from the new file size, and the dialog stays open after
  // compacting.
  EXPECT_EQ(SizeText(*dialog).toStdString(), keyward::FormatDatabaseSize(sizeAfter));
  EXPECT_TRUE(dialog->isVisible());
}

TEST_F(DBProperties, AnsweringNoChangesNothing) {
  // One logged event gives the clear something to remove. The raw file bytes are compared, so
  // answering No must leave the file untouched at the byte level.
  Record(keyward::kLogLogon, 1, -1);
  const std::string bytes = kwtest::ReadFileBytes(path);
  auto dialog = Open();
  const QString size = SizeText(*dialog);
  boxes.Answer(platform::IDNO);
  Click(*dialog, ids::kDBPropertiesCompact);
  boxes.Answer(platform::IDNO);
  Click(LogPage(*dialog), ids::kDBLogClear);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].text, kClearQuestion);
  EXPECT_EQ(boxes.shown[1].style, platform::MB_YESNO | platform::MB_ICONQUESTION);
  EXPECT_EQ(kwtest::ReadFileBytes(path), bytes);
  EXPECT_EQ(SizeText(*dialog), size);
  // The list still shows the single event that was recorded before the dialog opened.
  EXPECT_EQ(EventList(*dialog)->topLevelItemCount(), 1);
}

TEST_F(DBProperties, ALockedDatabaseGivesTheMessageAndKeepsItsData) {
  Record(keyward::kLogLogon, 1, -1);
  // The dialog is opened before the lock is taken, so loading succeeds and only the later writes
  // meet the lock.
  auto dialog = Open();
  Database holder(path);
  // An immediate transaction that has also made a write holds the write lock, so the dialog's
  // writes wait on it. With the timeout cut to 100 ms they fail quickly with kLocked.
  holder.Execute("BEGIN IMMEDIATE");
  holder.Execute("UPDATE param SET value = value WHERE param_id = 'title'");
  Database::SetBusyTimeoutMs(100);

  boxes.Answer(platform::IDYES);
  Click(*dialog, ids::kDBPropertiesCompact);
  ASSERT_EQ(boxes.shown.size(), 2u);
  // The second box follows the question: a non-ASCII byte, the SQLite text, then the handler's
  // name.
  EXPECT_EQ(boxes.shown[1].text, std::string("Database error \xB9 ") + kLocked +
                                     " in proc. CDBPropertiesDlg::OnBnClickedCompactCmd.");
  EXPECT_TRUE(dialog->isVisible());

  boxes.Answer(platform::IDYES);
  Click(LogPage(*dialog), ids::kDBLogClear);
  // Boxes 0 and 1 come from compacting and box 2 is the clear question, so the clear's report is
  // at index 3; GE allows for further boxes after it.
  ASSERT_GE(boxes.shown.size(), 4u);
  EXPECT_EQ(boxes.shown[3].text, std::string("ERROR N ") + kLocked +
                                     " in function CDBPropertiesPageLogDlg::OnBnClickedViewlogBtn1");

  Control<QLineEdit>(GeneralPage(*dialog), ids::kDBGeneralSubject)->setText("Accounts");
  // Emptied so that the boxes shown by OK can be counted on their own.
  boxes.shown.clear();
  Click(*dialog, ids::kOk);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, kLocked);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);  // closes all the same

  // Once the lock is released, the subject is still empty and the log still holds one row. The
  // failed clear removed nothing and added no error event, unlike the trigger case in
  // AFailedClearIsReportedThenLoggedAsAnError.
  holder.Execute("ROLLBACK");
  EXPECT_EQ(keyward::GetDBParamString("subject", path, ""), "");
  EXPECT_EQ(LogRows(), 1);
}

TEST_F(DBProperties, AnUnreadableDatabaseIsReportedOnceAndOnlyShown) {
  Database holder(path);
  // Here the exclusive transaction with a write is in place before Open, so the dialog's initial
  // read fails. It is reported in one box, and the dialog falls back to showing only: compacting
  // is disabled and the fields are read-only.
  holder.Execute("BEGIN EXCLUSIVE");
  holder.Execute("UPDATE param SET value = value WHERE param_id = 'title'");
  Database::SetBusyTimeoutMs(100);
  auto dialog = Open();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_NE(boxes.shown[0].text.find(kLocked), std::string::npos) << boxes.shown[0].text;
  EXPECT_FALSE(Control<QPushButton>(*dialog, ids::kDBPropertiesCompact)->isEnabled());
  EXPECT_TRUE(Control<QLineEdit>(GeneralPage(*dialog), ids::kDBGeneralSubject)->isReadOnly());
  // Rolled back so that the holder lets go of the file before it is destroyed.
  holder.Execute("ROLLBACK");
}

TEST_F(DBProperties, AReadOnlyFileSaysSoAndKeepsItsData) {
  const std::string before = kwtest::Dump(path);
  // The folder gets mode 0755 and the file 0444, so neither the file nor a new file beside it can
  // be written by a user who is not root.
  chmod(dir.path().c_str(), 0755);
  chmod(path.c_str(), 0444);
  keyward::DocumentProperties loaded;
  keyward::DocumentProperties edited;
  edited[1] = "Accounts";
  // The same switches are passed as both the old and the new set, so only the edited property
  // differs between the two.
  const keyward::LogSwitches switches{1, 7, 1, 1, 1, 1, 1, 1, 1};
  // Root writes any file: drop to an unprivileged user for the real check.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::exit(90);
        platform::SetMessageBoxHook([](const std::string& text, const std::string&, unsigned) {
          std::string shown = text;  // the No. sign as "?": regular expressions read UTF-8
          for (char& c : shown) c = static_cast<unsigned char>(c) < 0x80 ? c : '?';
          // One stderr line per box; the regular expression below expects both messages, in order.
          std::fprintf(stderr, "box: %s\n", shown.c_str());
          // Every box is answered with IDOK so that neither call blocks.
          return platform::IDOK;
        });
        const bool saved = keyward::SaveDatabaseProperties(path, "", loaded, edited, switches, switches) >= 0;
        const bool compacted = keyward::CompactDatabase(path);
        std::exit(saved || compacted ? 1 : 0);
      },
      testing::ExitedWithCode(0),
      "box: File read-only\\.\nbox: Database error \\? SQLITE_READONLY\\[8\\]: attempt to write a readonly "
      "database in proc\\. "
      "CDBPropertiesDlg::OnBnClickedCompactCmd\\.");
  // Checked in the parent process after the child has exited: the file must be unchanged.
  EXPECT_EQ(kwtest::Dump(path), before);
}

// Two events appear as two rows; answering Yes empties both the table and the list, and no box
// follows the question.
TEST_F(DBProperties, ClearLogEmptiesTheLogAndTheList) {
  Record(keyward::kLogLogon, 1, -1);
  Record(keyward::kLogOpenObject, 1, 3);
  auto dialog = Open();
  EXPECT_EQ(EventList(*dialog)->topLevelItemCount(), 2);
  boxes.Answer(platform::IDYES);
  Click(LogPage(*dialog), ids::kDBLogClear);
  EXPECT_EQ(LogRows(), 0);
  EXPECT_EQ(EventList(*dialog)->topLevelItemCount(), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);  // the question alone
}

TEST_F(DBProperties, AFailedClearIsReportedThenLoggedAsAnError) {
  // The trigger aborts every delete on logfile, so the clear fails with a constraint error whose
  // message is "kept".
  Record(keyward::kLogLogon, 1, -1);
  Database(path).Execute(
      "CREATE TRIGGER keep_log BEFORE DELETE ON logfile BEGIN SELECT RAISE(ABORT, 'kept'); END");
  auto dialog = Open();
  boxes.Answer(platform::IDYES);
  Click(LogPage(*dialog), ids::kDBLogClear);
  const std::string report =
      "ERROR N SQLITE_CONSTRAINT[19]: kept in function CDBPropertiesPageLogDlg::OnBnClickedViewlogBtn1";
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[1].text, report);
  // After reporting, the dialog logs the failure as an error event, so the table holds the
  // original row plus the new one, and the list is reloaded.
  ASSERT_EQ(LogRows(), 2);
  QTreeWidget* list = EventList(*dialog);
  ASSERT_EQ(list->topLevelItemCount(), 2);
  // Newest first, so row 0 is the new error event: it names the session's user, carries the full
  // report as its tooltip, and has no object.
  EXPECT_EQ(list->topLevelItem(0)->text(2), "Error");
  EXPECT_EQ(list->topLevelItem(0)->text(1), "Administrator");
  EXPECT_EQ(list->topLevelItem(0)->toolTip(0).toStdString(), report);
  EXPECT_EQ(list->topLevelItem(0)->text(3), "");  // no object
}

TEST_F(DBProperties, TheLogListShowsNewestFirstWithUserNames) {
  Database db(path);
  // This connection stays open for the whole test while Record writes over separate ones.
  const int bea = keyward::AddUser(db, "Bea", "b", "");
  Record(keyward::kLogLogon, 1, -1);
  Record(keyward::kLogEditObject, bea, 12);
  Record(keyward::kLogDeleteObject, 99, 13);  // a user that is gone
  auto dialog = Open();
  QTreeWidget* list = EventList(*dialog);
  ASSERT_EQ(list->topLevelItemCount(), 3);
  const struct {
    const char* user;
    const char* event;
    const char* object;
  } rows[] = {{"", "Delete object", "13"}, {"Bea", "Edit object", "12"}, {"Administrator", "Logon", ""}};
  for (int i = 0; i < 3; ++i) {
    const QTreeWidgetItem* row = list->topLevelItem(i);
    EXPECT_EQ(row->text(1), rows[i].user) << i;
    EXPECT_EQ(row->text(2), rows[i].event) << i;
    EXPECT_EQ(row->text(3), rows[i].object) << i;
    EXPECT_FALSE(row->text(0).isEmpty()) << i;
  }
}

// Nothing is asserted: RenderIfAsked writes a picture of each of the three tabs, and of the
// read-only log tab, only when asked to.
TEST_F(DBProperties, RenderedPagesForALook) {
  Record(keyward::kLogLogon, 1, -1);
  Record(keyward::kLogEditObject, 1, 12);
  keyward::SetDBParam("subject", "Household accounts", path, "");
  auto dialog = Open();
  for (int tab = 0; tab < 3; ++tab) {
    dialog->Tabs()->setCurrentIndex(tab);
    kwtest::RenderIfAsked(*dialog, QStringLiteral("db_properties_%1").arg(tab));
  }
  auto readOnly = Open(true);
  readOnly->Tabs()->setCurrentIndex(2);
  kwtest::RenderIfAsked(*readOnly, QStringLiteral("db_properties_read_only"));
}

TEST_F(DBProperties, TheExportRunsTheDialogAndHandsBackItsResult) {
  bool compactEnabled = true;
  // The hook replaces the modal run: it records whether compacting is enabled and returns Accepted
  // without showing anything.
  platform::SetRunModalHook([&](QDialog& d) {
    compactEnabled = Control<QPushButton>(d, ids::kDBPropertiesCompact)->isEnabled();
    return static_cast<int>(QDialog::Accepted);
  });
  int result = 0;
  RunDBPropertiesDlg(&result, 1, path.c_str(), "");
  // Accepted comes back as 1 and Rejected as 2; the second call also shows that a null last
  // argument is accepted.
  EXPECT_EQ(result, 1);
  EXPECT_FALSE(compactEnabled);
  platform::SetRunModalHook([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  RunDBPropertiesDlg(&result, 0, path.c_str(), nullptr);
  EXPECT_EQ(result, 2);
}

// The log-on dialog's properties command runs the dialog with its objectName set to the number of
// kDBPropertiesDialog and with compacting disabled.
TEST_F(DBProperties, TheLogOnDialogOpensThemReadOnly) {
  QString opened;
  bool compactEnabled = true;
  platform::SetRunModalHook([&](QDialog& d) {
    opened = d.objectName();
    compactEnabled = Control<QPushButton>(d, ids::kDBPropertiesCompact)->isEnabled();
    return static_cast<int>(QDialog::Accepted);
  });
  keyward::CLogOnDlg logOn(path);
  logOn.OnCommand(keyward::CLogOnDlg::kCmdProperties);
  EXPECT_EQ(opened, QString::number(ids::kDBPropertiesDialog));
  EXPECT_FALSE(compactEnabled);
}

}  // namespace

namespace {

// The administrator moves an old file to sealed values from the dialog: each
// user's password is asked, a copy is made, and the dialog closes.
TEST_F(DBProperties, TheAdministratorUpgradesTheEncryptionWithEveryUsersPassword) {
  // The key derivation cost is set to the lowest values, 1 operation and 8 KiB, so that re-keying
  // each user is quick.
  keyward::SetSettingsFile(keyward::GetIniFilePath());
  keyward::WriteSettingInt("Encryption", "argon2ops", 1);
  keyward::WriteSettingInt("Encryption", "argon2memkib", 8);
  {
    Database db(path);
    keyward::AddUser(db, "Bob", "", "");  // version 1: Bob shares the key
  }
  std::vector<QString> asked;
  // Each password prompt is answered by recording its label, typing an empty password and
  // accepting; both users in this test have empty passwords.
  platform::SetRunModalHook([&](QDialog& d) {
    auto* label = d.findChild<QLabel*>();
    asked.push_back(label ? label->text() : QString());
    d.findChild<QLineEdit*>()->setText("");
    return static_cast<int>(QDialog::Accepted);
  });
  // Yes to the confirmation, so the upgrade goes on to the prompts.
  boxes.Answer(platform::IDYES);
  auto dialog = Open();
  auto* upgrade = Control<QPushButton>(*dialog, ids::kDBPropertiesUpgradeEncryption);
  ASSERT_TRUE(upgrade->isVisibleTo(dialog.get()));
  ASSERT_TRUE(upgrade->isEnabled());
  upgrade->click();
  // One prompt per user, the administrator first.
  EXPECT_EQ(asked, (std::vector<QString>{"Password of Administrator:", "Password of Bob:"}));
  // The autversion parameter becomes "3", the dialog closes itself, and the last box mentions the
  // new version.
  EXPECT_EQ(keyward::GetDBParamString("autversion", path, ""), "3");
  EXPECT_FALSE(dialog->isVisible());
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_NE(boxes.shown.back().text.find("version 3"), std::string::npos);
  // A file of version 3 shows no button; another user than the
  // administrator cannot use it.
  auto again = Open();
  // For a file already at version 3 the button is hidden, and the summary's encryption field
  // mentions the version.
  EXPECT_FALSE(Control<QPushButton>(*again, ids::kDBPropertiesUpgradeEncryption)->isVisibleTo(again.get()));
  EXPECT_NE(Control<QLineEdit>(SummaryPage(*again), ids::kDBSummaryEncryption)->text().indexOf("version 3"),
            -1);
}

TEST_F(DBProperties, OnlyTheAdministratorMayUpgradeAndCancelChangesNothing) {
  // With user id 2 the button is disabled. The next part runs as the administrator, with every
  // password prompt rejected: the dump must stay the same and the dialog must stay open.
  keyward::CurrentSession().userId = 2;
  auto dialog = Open();
  EXPECT_FALSE(Control<QPushButton>(*dialog, ids::kDBPropertiesUpgradeEncryption)->isEnabled());
  keyward::CurrentSession().userId = 1;
  platform::SetRunModalHook([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
  boxes.Answer(platform::IDYES);
  const std::string before = kwtest::Dump(path);
  auto admin = Open();
  Control<QPushButton>(*admin, ids::kDBPropertiesUpgradeEncryption)->click();
  EXPECT_EQ(kwtest::Dump(path), before);
  EXPECT_TRUE(admin->isVisible());
}

}  // namespace
