// Tools > Password Report in the window: the counts and bars of each class,
// a table of the objects in a class that never shows a password, and rows
// that open their object in the editor.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "core/db/dates.h"
#include "core/db/field_ids.h"
#include "core/db/objects.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "core/resources/ids.h"
#include "host/window/main_window.h"
#include "host/window/password_report_dialog.h"
#include "tests/host/window_fixtures.h"
#include "tests/support/database.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"

namespace {

using host::PasswordReportDialog;
using kwtest::ModalAnswers;
using kwtest::OpenWindow;

// Seconds in a day, so the ages and expiry offsets below read in days.
constexpr std::time_t kDay = 24 * 60 * 60;
// The folder every fixture login goes into; the report's table names it "Internet", which the
// first test checks.
constexpr int kFolderInternet = 2;

// One login to write. modifiedAgo is how far before now its Modified date is set, and expiresIn is
// how far from now its expiry lies, negative for a date already past.
struct FixtureLogin {
  const char* name;
  const char* password;
  // Ten days by default is too recent to count as old, while the forum login's 400 days does
  // count.
  std::time_t modifiedAgo = 10 * kDay;
  std::time_t expiresIn = 0;  // 0: no expiry date
};

// One object per class, a healthy one and one without a password.
const std::vector<FixtureLogin> kLogins = {
    {"Healthy site", "Xk4#pQ9zLm2@Rt"},
    {"Weak site", "abc123"},
    {"Shop one", "Vb7!nM3$kL8?pQ"},
    {"Shop two", "Vb7!nM3$kL8?pQ"},
    {"Old forum with a rather long name", "Tz5&wE2+hJ6=yU", 400 * kDay},
    {"Expired bank", "Qw8%rT1(yU4)iO", 10 * kDay, -2 * kDay},
    {"Expiring card", "Zx3@cV6#bN9!mL", 10 * kDay, 12 * kDay},
    {"Note without password", nullptr},
};

// Copies the database image into the temporary folder, then adds one login per kLogins entry with
// its name, its password when it has one, its Modified date, and an expiry when expiresIn is
// non-zero. Returns the copy's path.
std::string MakeFixture(const kwtest::TempDir& dir) {
  const std::string path = kwtest::CopyOfImage(dir, "Passwords.zorvik");
  keyward::db::Database db(path);
  // All inserts go into one transaction, committed before the path is returned, so the window
  // opens a file that already holds every row.
  keyward::db::Transaction transaction(db);
  const std::time_t now = std::time(nullptr);
  for (const FixtureLogin& login : kLogins) {
    const int id = keyward::db::InsertObject(db, keyward::kTemplateLogin, kFolderInternet, 1, "");
    keyward::db::WriteFieldValue(db, login.name, id, keyward::kFieldSubject, "");
    // The note's password is null, so it gets no password field and is not among the seven objects
    // the report checks.
    if (login.password != nullptr)
      keyward::db::WriteFieldValue(db, login.password, id, keyward::kFieldPassword, "");
    // Dates are set from this run's clock: the forum login's 400 days makes it modified 400 days
    // before now.
    keyward::db::WriteFieldValue(db, keyward::FormatStoredDate(now - login.modifiedAgo), id,
                                 keyward::kFieldModified, "");
    // Zero writes no expiry field. -2 days writes a past date (Expired bank) and 12 days a near
    // one (Expiring card).
    if (login.expiresIn != 0)
      keyward::db::WriteFieldValue(db, keyward::FormatStoredDate(now + login.expiresIn), id,
                                   keyward::kFieldExpiry, "");
  }
  transaction.Commit();
  return path;
}

// Found by object name. It is null when the window has no such action, which the first test
// asserts against before triggering it.
QAction* ReportAction(host::MainWindow& window) {
  return window.findChild<QAction*>(QStringLiteral("passwordReport"));
}

// The text of every cell of the table.
QStringList Cells(const QTableWidget& table) {
  // Cells without an item are skipped, so only texts the table really shows are collected, row by
  // row.
  QStringList cells;
  for (int row = 0; row < table.rowCount(); ++row)
    for (int column = 0; column < table.columnCount(); ++column)
      if (const QTableWidgetItem* item = table.item(row, column)) cells << item->text();
  return cells;
}

// The index of the row whose name column equals name, or -1 when none does.
int RowOf(const QTableWidget& table, const QString& name) {
  for (int row = 0; row < table.rowCount(); ++row)
    if (table.item(row, PasswordReportDialog::kName)->text() == name) return row;
  return -1;
}

TEST(WindowReport, ShowsEachClassWithItsCountAndBarAndNeverAPassword) {
  kwtest::TempDir dir;
  OpenWindow open(MakeFixture(dir));
  ASSERT_NE(ReportAction(open.window), nullptr);
  ASSERT_TRUE(ReportAction(open.window)->isEnabled());

  // These are filled inside the answer and read after the ModalAnswers scope closes, so they are
  // declared outside it.
  QString checked;
  std::map<std::string, std::pair<QString, int>> classes;  // count text, bar value
  int barMaximum = 0;
  QStringList cells;
  QStringList byStrength;
  {
    ModalAnswers answers([&](QWidget& modal) {
      auto* dialog = qobject_cast<PasswordReportDialog*>(&modal);
      if (dialog == nullptr) return kwtest::Reject(modal);
      checked = dialog->findChild<QLabel*>("checked")->text();
      // Each class has a label and a progress bar named after it; the label's text and the bar's
      // value are stored as a pair per class.
      for (const char* name : {"weak", "reused", "old", "expired", "expiring"}) {
        auto* bar = dialog->findChild<QProgressBar*>(QStringLiteral("bar_") + name);
        classes[name] = {dialog->findChild<QLabel*>(QStringLiteral("count_") + name)->text(), bar->value()};
        // Overwritten for each class, so the last bar's maximum is kept. The expected 7 is the
        // number of checked objects.
        barMaximum = bar->maximum();
      }
      auto* table = dialog->findChild<QTableWidget*>("objects");
      cells = Cells(*table);
      // Ascending strength puts the weakest password first, so the first name is expected to be
      // Weak site.
      table->sortByColumn(PasswordReportDialog::kStrength, Qt::AscendingOrder);
      for (int row = 0; row < table->rowCount(); ++row)
        byStrength << table->item(row, PasswordReportDialog::kName)->text();
      kwtest::RenderIfAsked(*dialog, "password-report");
      // The dialog's own Close button ends its modal loop, so trigger() below returns.
      dialog->findChild<QPushButton*>("close")->click();
    });
    // trigger() runs the report modally, and the answer above is called from inside that loop.
    ReportAction(open.window)->trigger();
    // Exactly one modal window came up, the report itself.
    EXPECT_EQ(answers.titles, std::vector<QString>{"Password Report"});
  }
  // Seven of the eight fixture logins have a password; the note has none.
  EXPECT_EQ(checked, "7 objects with a password were checked.");
  // weak 1 (Weak site), reused 2 (the two shops with one password), old 1 (400 days), expired 1,
  // expiring 1. Each bar's value equals its count.
  const std::map<std::string, std::pair<QString, int>> expected = {{"weak", {"1", 1}},
                                                                   {"reused", {"2", 2}},
                                                                   {"old", {"1", 1}},
                                                                   {"expired", {"1", 1}},
                                                                   {"expiring", {"1", 1}}};
  EXPECT_EQ(classes, expected);
  EXPECT_EQ(barMaximum, 7);
  EXPECT_TRUE(cells.contains("Weak site"));
  EXPECT_TRUE(cells.contains("Internet"));
  EXPECT_TRUE(cells.contains("Reused"));
  EXPECT_FALSE(cells.contains("Healthy site"));
  EXPECT_FALSE(cells.contains("Note without password"));
  // No cell may contain any fixture password, even as part of a longer text.
  for (const QString& cell : cells) {
    for (const FixtureLogin& login : kLogins) {
      if (login.password != nullptr) {
        EXPECT_FALSE(cell.contains(login.password)) << cell.toStdString();
      }
    }
  }
  // Six rows: 1 weak, 2 reused, 1 old, 1 expired and 1 expiring. The healthy login and the note
  // are absent.
  ASSERT_EQ(byStrength.size(), 6);
  EXPECT_EQ(byStrength.front(), "Weak site");
}

// Enter on a row and a double-click on another each open that object in
// the editor; the report stays open and is read again.
TEST(WindowReport, RowsOpenTheirObjectInTheEditor) {
  kwtest::TempDir dir;
  OpenWindow open(MakeFixture(dir));
  std::vector<QString> editorNames;
  int rowsAfter = 0;
  {
    ModalAnswers answers([&](QWidget& modal) {
      auto* dialog = qobject_cast<PasswordReportDialog*>(&modal);
      // Any modal window other than the report is treated as an editor.
      if (dialog == nullptr) {
        // The editor: its name box says which object it shows.
        auto* name = kwtest::Control<QLineEdit>(modal, keyward::ids::kFieldsBoxBase + keyward::kFieldSubject);
        // Without a name box, the window title is recorded instead, so an unexpected window still
        // shows up in the comparison.
        editorNames.push_back(name != nullptr ? name->text() : modal.windowTitle());
        return kwtest::Reject(modal);
      }
      // Queued, so that the editors come up while this answer has returned.
      QTimer::singleShot(0, dialog, [dialog, &rowsAfter] {
        auto* table = dialog->findChild<QTableWidget*>("objects");
        table->setFocus();
        // Return on Expired bank's row. The editor this opens is answered by the same
        // ModalAnswers, which records its name and rejects it.
        table->setCurrentCell(RowOf(*table, "Expired bank"), PasswordReportDialog::kName);
        QTest::keyClick(table, Qt::Key_Return);
        const int row = RowOf(*table, "Shop two");
        const QRect cell = table->visualItemRect(table->item(row, PasswordReportDialog::kName));
        // The click that a double-click starts with, then the double-click.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        // Built by hand and sent straight to the viewport, at the point of the click before it.
        QMouseEvent doubleClick(QEvent::MouseButtonDblClick, cell.center(),
                                table->viewport()->mapToGlobal(cell.center()), Qt::LeftButton, Qt::LeftButton,
                                Qt::NoModifier);
        QApplication::sendEvent(table->viewport(), &doubleClick);
        // Read after both editors closed; six rows means the report still lists every flagged
        // object.
        rowsAfter = table->rowCount();
        dialog->reject();
      });
    });
    ReportAction(open.window)->trigger();
    // Three modal windows: the report and one editor per activated row.
    EXPECT_EQ(answers.titles.size(), 3u);
  }
  // Order matters: Return opened Expired bank before the double-click opened Shop two.
  EXPECT_EQ(editorNames, (std::vector<QString>{"Expired bank", "Shop two"}));
  EXPECT_EQ(rowsAfter, 6);
}

}  // namespace
