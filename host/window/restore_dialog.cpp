/*
 * Asks the library for the database's backup folder and its list of copies, then shows one table
 * row per copy with its time, size and file name, all read from the file itself. Restore asks for
 * a new file name and calls the library's restore export. Each copy's path is stored on its Made
 * cell under kPathRole, and ChosenCopy and ListedCopies read it back from there. RestoreTo records
 * the new path and accepts the dialog only when the library returns success and reports no error.
 */
#include "host/window/restore_dialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "host/library.h"
#include "host/window/view_support.h"

namespace host {
namespace {

constexpr int kPathRole = Qt::UserRole;
// The order of the copies as the library lists them: 0 is the newest.
constexpr int kRankRole = Qt::UserRole + 1;
// Holds the raw byte count so SizeItem sorts by size rather than by its formatted text.
constexpr int kBytesRole = Qt::UserRole + 2;

// Sorts by time, and copies of the same second by the library's order.
class MadeItem : public QTableWidgetItem {
 public:
  MadeItem(const QDateTime& made, int rank)
      : QTableWidgetItem(made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))), made_(made) {
    setData(kRankRole, rank);
  }
  // For two copies with the same modification time, the higher rank counts as less, so a
  // descending sort keeps the library's order: ranks 0 and 1 made in the same second show 0 above
  // 1.
  bool operator<(const QTableWidgetItem& other) const override {
    const auto* that = dynamic_cast<const MadeItem*>(&other);
    // Against an item that is not a MadeItem, the comparison falls back to comparing text.
    if (that == nullptr) return QTableWidgetItem::operator<(other);
    if (made_ != that->made_) return made_ < that->made_;
    return data(kRankRole).toInt() > that->data(kRankRole).toInt();
  }

 private:
  QDateTime made_;
};

// Shows the size for people and sorts by the bytes.
class SizeItem : public QTableWidgetItem {
 public:
  explicit SizeItem(qint64 bytes)
      : QTableWidgetItem(QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat)) {
    setData(kBytesRole, bytes);
    setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
  }
  bool operator<(const QTableWidgetItem& other) const override {
    return data(kBytesRole).toLongLong() < other.data(kBytesRole).toLongLong();
  }
};

}  // namespace

RestoreDialog::RestoreDialog(const Library& lib, const std::string& databasePath, QWidget* parent)
    : QDialog(parent),
      lib_(lib),
      databasePath_(QFile::decodeName(databasePath.c_str())),
      where_(new QLabel(this)),
      copies_(new QTableWidget(0, kColumns, this)),
      restore_(nullptr) {
  setObjectName(QStringLiteral("RestoreDialog"));
  setWindowTitle(tr("Restore from Backup"));
  OutString folder(lib_), lines(lib_);
  // The export fills both output strings; the result of ReportedAnError is not used here, so the
  // dialog opens with whatever the strings hold.
  lib_.Find<KwListBackupCopiesFn>("KwListBackupCopies")(databasePath.c_str(), folder.get(), lines.get());
  lib_.ReportedAnError();
  folder_ = QFile::decodeName(folder.str().c_str());

  auto* layout = new QVBoxLayout(this);
  where_->setObjectName(QStringLiteral("where"));
  where_->setWordWrap(true);
  where_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(where_);

  copies_->setObjectName(QStringLiteral("copies"));
  copies_->setHorizontalHeaderLabels({tr("Made"), tr("Size"), tr("File")});
  copies_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  copies_->setSelectionBehavior(QAbstractItemView::SelectRows);
  copies_->setSelectionMode(QAbstractItemView::SingleSelection);
  copies_->setTabKeyNavigation(false);
  copies_->setWordWrap(false);
  copies_->verticalHeader()->hide();
  // Row height is the font's line height plus 8 pixels.
  copies_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  QHeaderView* header = copies_->horizontalHeader();
  header->setSectionResizeMode(kMade, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(kSize, QHeaderView::ResizeToContents);
  header->setSectionResizeMode(kFile, QHeaderView::Stretch);
  header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  copies_->setMinimumSize(560, 240);
  layout->addWidget(copies_, 1);

  int rank = 0;
  // Each record's first field is the copy's path; records without one are skipped, and rank counts
  // only the rows kept, following the library's order.
  for (const auto& record : SplitRecords(lines.str())) {
    if (record.empty() || record[0].empty()) continue;
    const QString path = QFile::decodeName(record[0].c_str());
    const QFileInfo info(path);
    const int row = copies_->rowCount();
    copies_->insertRow(row);
    auto* made = new MadeItem(info.lastModified(), rank++);
    made->setData(kPathRole, path);
    copies_->setItem(row, kMade, made);
    copies_->setItem(row, kSize, new SizeItem(info.size()));
    auto* file = new QTableWidgetItem(info.fileName());
    file->setToolTip(QDir::toNativeSeparators(path));
    copies_->setItem(row, kFile, file);
  }
  // Sorting is turned on only after filling, for the same row-shift reason as in other tables, and
  // then the rows are sorted newest first.
  copies_->setSortingEnabled(true);
  copies_->sortItems(kMade, Qt::DescendingOrder);

  const QString name = QFileInfo(databasePath_).fileName();
  const QString shownFolder = QDir::toNativeSeparators(folder_);
  const bool any = copies_->rowCount() > 0;
  if (any) {
    where_->setText(tr("Backup copies of %1 in %2, newest first. The copy chosen is restored to a new file, "
                       "which then opens.")
                        .arg(name, shownFolder));
  } else {
    where_->setText(tr("There are no backup copies of %1 yet. They are kept in %2, made when the database "
                       "opens and closes, and with File > Back Up Now.")
                        .arg(name, shownFolder));
  }
  // With no copies, the table is hidden and only the explanatory text remains.
  copies_->setVisible(any);
  if (!any) {
    // The words stand at the top, with the room the list would take below.
    where_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->setStretchFactor(where_, 1);
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
  buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("close"));
  restore_ = buttons->addButton(tr("&Restore..."), QDialogButtonBox::ActionRole);
  restore_->setObjectName(QStringLiteral("restore"));
  restore_->setEnabled(any);
  // Restore is the default button only when there are copies; otherwise Enter is left to Close.
  restore_->setDefault(any);
  connect(restore_, &QPushButton::clicked, this, &RestoreDialog::OnRestoreClicked);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Double-clicking a cell starts the same restore as the button.
  connect(copies_, &QTableWidget::cellDoubleClicked, this, &RestoreDialog::OnRestoreClicked);
  connect(copies_, &QTableWidget::itemSelectionChanged, this,
          [this] { restore_->setEnabled(!ChosenCopy().isEmpty()); });
  layout->addWidget(buttons);

  if (any) {
    // After the descending sort, row 0 is the newest copy.
    copies_->setCurrentCell(0, kMade);
    copies_->setFocus();
  } else {
    buttons->button(QDialogButtonBox::Close)->setFocus();
  }
  // Sets a minimum starting size, larger when the table is shown.
  resize(sizeHint().expandedTo(any ? QSize(640, 360) : QSize(520, 160)));
}

QStringList RestoreDialog::ListedCopies() const {
  QStringList paths;
  for (int row = 0; row < copies_->rowCount(); ++row)
    paths << copies_->item(row, kMade)->data(kPathRole).toString();
  return paths;
}

QString RestoreDialog::ChosenCopy() const {
  const int row = copies_->currentRow();
  // A selection is required as well as a current row, because currentRow can still point at a row
  // after the selection is cleared.
  if (row < 0 || copies_->selectedItems().isEmpty()) return {};
  return copies_->item(row, kMade)->data(kPathRole).toString();
}

QString RestoreDialog::SuggestedPath() const {
  const QFileInfo database(databasePath_);
  // For example, "notes.db" gives "notes restored.db"; if that exists, the loop tries "notes
  // restored (2).db", then "(3)", and so on until a name is free.
  const QString stem = database.completeBaseName() + tr(" restored");
  // A database without a suffix gets none, and no trailing dot.
  const QString suffix = database.suffix().isEmpty() ? QString() : QLatin1Char('.') + database.suffix();
  QString path = database.dir().filePath(stem + suffix);
  for (int number = 2; QFileInfo::exists(path); ++number)
    path = database.dir().filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(number).arg(suffix));
  return path;
}

void RestoreDialog::OnRestoreClicked() {
  if (ChosenCopy().isEmpty()) return;
  QFileDialog ask(this, tr("Restore to a New File"));
  ask.setAcceptMode(QFileDialog::AcceptSave);
  ask.setFileMode(QFileDialog::AnyFile);
  // An existing file is refused, never replaced: no question about it.
  ask.setOption(QFileDialog::DontConfirmOverwrite);
  ask.setNameFilters({tr("Password databases (*.zorvik)"), tr("All files (*)")});
  // The suffix is added when the typed name has none.
  ask.setDefaultSuffix(QStringLiteral("zorvik"));
  const QString suggested = SuggestedPath();
  ask.setDirectory(QFileInfo(suggested).absolutePath());
  ask.selectFile(suggested);
  // Cancelling, or ending with no file, leaves the dialog open and unchanged.
  if (ask.exec() != QDialog::Accepted || ask.selectedFiles().isEmpty()) return;
  RestoreTo(ask.selectedFiles().constFirst());
}

bool RestoreDialog::RestoreTo(const QString& newPath) {
  const QString copy = ChosenCopy();
  if (copy.isEmpty() || newPath.isEmpty()) return false;
  // The absolute path is what gets passed to the library and what RestoredPath returns.
  const QString target = QFileInfo(newPath).absoluteFilePath();
  const std::string from = QFile::encodeName(copy).toStdString();
  const std::string to = QFile::encodeName(target).toStdString();
  // Earlier reported errors are cleared first, so the check after the call concerns only this
  // restore.
  lib_.ForgetReportedErrors();
  // The library says why when it refuses (an existing file, a damaged copy).
  const int restored = lib_.Find<KwRestoreBackupFn>("KwRestoreBackup")(from.c_str(), to.c_str());
  // Success needs both a return of 1 and no reported error; on failure the dialog stays open.
  if (lib_.ReportedAnError() || restored != 1) return false;
  restored_ = target;
  accept();
  return true;
}

}  // namespace host
