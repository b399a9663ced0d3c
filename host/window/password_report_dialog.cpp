/*
 * Builds a report dialog from a PasswordReportLines. It has a line saying how many objects were
 * checked, one grid row for each entry of kClassTexts (label, count, bar and meaning) and a table
 * of the reported objects. The constructor creates the widgets once, in kClassTexts order, and
 * keeps the count labels and bars in two parallel vectors. It then calls ShowReport, which can be
 * called again later to refill the counts, bars and table in place. Activating a table row hands
 * the object id stored in its name cell to the openObject callback.
 */
#include "host/window/password_report_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "host/window/view_support.h"

namespace host {
namespace {

// Each class as the report names it and as the window says it.
constexpr struct {
  // The key matched against the class names the report uses; label and meaning are only marked for
  // translation here and are translated where tr is called on them.
  const char* name;
  const char* label;
  const char* meaning;
} kClassTexts[] = {
    {"weak", QT_TRANSLATE_NOOP("host::PasswordReportDialog", "Weak"),
     QT_TRANSLATE_NOOP("host::PasswordReportDialog", "below 60 bit, as the password generator measures")},
    {"reused", QT_TRANSLATE_NOOP("host::PasswordReportDialog", "Reused"),
     QT_TRANSLATE_NOOP("host::PasswordReportDialog", "the same password as another object")},
    {"old", QT_TRANSLATE_NOOP("host::PasswordReportDialog", "Old"),
     QT_TRANSLATE_NOOP("host::PasswordReportDialog", "the object unchanged for a year")},
    {"expired", QT_TRANSLATE_NOOP("host::PasswordReportDialog", "Expired"),
     QT_TRANSLATE_NOOP("host::PasswordReportDialog", "past its expiry date")},
    {"expiring", QT_TRANSLATE_NOOP("host::PasswordReportDialog", "Expiring"),
     QT_TRANSLATE_NOOP("host::PasswordReportDialog", "expires within 30 days")},
};

// Gives the translated label for a known class; an unknown class name is shown as it came, so it
// still appears in the Classes column.
QString LabelOfClass(const std::string& name) {
  for (const auto& passwordClass : kClassTexts)
    if (name == passwordClass.name) return PasswordReportDialog::tr(passwordClass.label);
  return QString::fromStdString(name);
}

// A cell that sorts by its number rather than its text.
QTableWidgetItem* NumberItem(int value) {
  auto* item = new QTableWidgetItem;
  // Storing an int rather than a string makes the column compare numerically: 9 sorts before 40,
  // whereas as text "40" would come first.
  item->setData(Qt::DisplayRole, value);
  return item;
}

}  // namespace

PasswordReportDialog::PasswordReportDialog(const PasswordReportLines& report,
                                           std::function<void(int)> openObject, QWidget* parent)
    : QDialog(parent),
      openObject_(std::move(openObject)),
      checked_(new QLabel(this)),
      table_(new QTableWidget(0, kColumns, this)) {
  setWindowTitle(tr("Password Report"));
  auto* layout = new QVBoxLayout(this);
  checked_->setObjectName(QStringLiteral("checked"));
  checked_->setWordWrap(true);
  layout->addWidget(checked_);

  auto* grid = new QGridLayout;
  int row = 0;
  // The loop order fixes the index ShowReport relies on: counts_[i] and bars_[i] belong to
  // kClassTexts[i].
  for (const auto& passwordClass : kClassTexts) {
    auto* label = new QLabel(tr(passwordClass.label), this);
    label->setToolTip(tr(passwordClass.meaning));
    auto* count = new QLabel(this);
    count->setObjectName(QStringLiteral("count_") + QLatin1String(passwordClass.name));
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* bar = new QProgressBar(this);
    bar->setObjectName(QStringLiteral("bar_") + QLatin1String(passwordClass.name));
    bar->setTextVisible(false);
    bar->setToolTip(tr(passwordClass.meaning));
    auto* meaning = new QLabel(tr(passwordClass.meaning), this);
    grid->addWidget(label, row, 0);
    grid->addWidget(count, row, 1);
    grid->addWidget(bar, row, 2);
    grid->addWidget(meaning, row, 3);
    counts_.push_back(count);
    bars_.push_back(bar);
    ++row;
  }
  // Column 2, the bars, takes any spare width.
  grid->setColumnStretch(2, 1);
  layout->addLayout(grid);

  table_->setObjectName(QStringLiteral("objects"));
  table_->setHorizontalHeaderLabels(
      {tr("Name"), tr("Folder"), tr("Classes"), tr("Strength (bit)"), tr("Last change"), tr("Expiry")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table_->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
  table_->setToolTip(tr("Double-click a row or press Enter to open the object."));
  // Enter and a double-click both activate a row.
  connect(table_, &QTableWidget::activated, this, [this](const QModelIndex& index) { OpenRow(index.row()); });
  layout->addWidget(table_, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  QPushButton* close = buttons->button(QDialogButtonBox::Close);
  close->setObjectName(QStringLiteral("close"));
  // Enter in the table opens the row instead of closing the dialog.
  close->setAutoDefault(false);
  close->setDefault(false);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Widgets must all exist before the first fill, since ShowReport indexes counts_ and bars_.
  ShowReport(report);
  resize(820, 520);
}

void PasswordReportDialog::ShowReport(const PasswordReportLines& report) {
  // One checked object gets the singular sentence; every other count, 0 included, gets the plural.
  checked_->setText(report.checked == 1 ? tr("1 object with a password was checked.")
                                        : tr("%1 objects with a password were checked.").arg(report.checked));
  for (size_t i = 0; i < std::size(kClassTexts); ++i) {
    const int count = report.Count(kClassTexts[i].name);
    counts_[i]->setText(QString::number(count));
    // The upper bound is the checked count but at least 1, so an empty report does not give a 0..0
    // range; for example, 3 weak out of 12 checked fills a quarter of the bar.
    bars_[i]->setRange(0, std::max(report.checked, 1));
    bars_[i]->setValue(count);
  }

  // Sorting is off while filling because with it on, setting one cell can re-sort the table, and
  // the row's later cells would then land in a different row.
  table_->setSortingEnabled(false);
  // Resizing to the report's length drops rows left from a previous report; the remaining rows are
  // overwritten cell by cell.
  table_->setRowCount(static_cast<int>(report.objects.size()));
  int row = 0;
  for (const ReportedPassword& object : report.objects) {
    auto* name = new QTableWidgetItem(DecodeField(object.name));
    // The object id is kept on the name cell, so it moves with its row when the table is sorted;
    // OpenRow reads it back from there.
    name->setData(Qt::UserRole, object.objectId);
    table_->setItem(row, kName, name);
    table_->setItem(row, kFolder, new QTableWidgetItem(DecodeField(object.folderName)));
    QStringList classes;
    for (const std::string& passwordClass : object.classes) classes << LabelOfClass(passwordClass);
    table_->setItem(row, kClasses, new QTableWidgetItem(classes.join(QStringLiteral(", "))));
    table_->setItem(row, kStrength, NumberItem(object.bits));
    table_->setItem(row, kLastChange, new QTableWidgetItem(QString::fromStdString(object.modified)));
    table_->setItem(row, kExpiry, new QTableWidgetItem(QString::fromStdString(object.expiry)));
    ++row;
  }
  table_->setSortingEnabled(true);
  // The first row becomes current only when no row is current, so Enter has a row to open right
  // away.
  if (table_->rowCount() > 0 && table_->currentRow() < 0) table_->setCurrentCell(0, kName);
}

void PasswordReportDialog::OpenRow(int row) {
  const QTableWidgetItem* name = table_->item(row, kName);
  // Does nothing when the row has no name cell or no callback was given.
  if (name != nullptr && openObject_) openObject_(name->data(Qt::UserRole).toInt());
}

}  // namespace host
