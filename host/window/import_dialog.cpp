/*
 * Builds a dialog that shows what the library's KwPreviewLogins finds in an export file and runs
 * KwImportLogins on Import. LoadPreview runs at construction and on each format change. It parses
 * the library's records into table rows, a login count and the left-out lines, and enables Import
 * only for a file that was read and has logins. accept imports into the typed folder with the
 * session's path, key, user and rights. It keeps the parsed report in counts_ for the caller, or
 * rejects the dialog when the import fails. ParseImportReport reads the import's report the same
 * line-prefix way.
 */
#include "host/window/import_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "host/library.h"
#include "host/window/database_session.h"
#include "host/window/view_support.h"
#include "platform/msgbox.h"

namespace host {
namespace {

// The formats by the keys the library knows; "" recognises the file.
constexpr struct {
  // The key is what the library receives. Labels are marked for translation under ImportDialog, so
  // tr finds them later. The list's order is the combo's, and its first entry is the default.
  const char* key;
  const char* label;
} kFormats[] = {
    {"", QT_TRANSLATE_NOOP("host::ImportDialog", "Recognised from the file")},
    {"chromium", QT_TRANSLATE_NOOP("host::ImportDialog", "Chromium CSV")},
    {"firefox", QT_TRANSLATE_NOOP("host::ImportDialog", "Firefox CSV")},
    {"grouped-csv", QT_TRANSLATE_NOOP("host::ImportDialog", "Grouped CSV (Group,Title,Username,...)")},
    {"vault-json", QT_TRANSLATE_NOOP("host::ImportDialog", "JSON vault export (folders, items)")},
};

// kColumns is both the number of preview columns and the field count a "login" record must exceed:
// its tag plus five cells.
enum Column { kName, kUserName, kAddress, kFolder, kPassword, kColumns };

// The preview the library hands back, read.
struct Preview {
  QString format;
  int logins = 0;
  std::vector<std::vector<std::string>> rows;
  QStringList leftOut;
};

// The decoded first field of each record decides its kind; other records are ignored. Example:
// {"login", n, u, a, f, "1"} has six fields, loses its tag and becomes a row of five cells.
// "logins 35" sets logins to 35, as mid(7) drops "logins ".
Preview ParsePreview(const std::string& text) {
  Preview preview;
  for (std::vector<std::string>& record : SplitRecords(text)) {
    const QString first = DecodeField(record.front());
    if (first == QLatin1String("login") && record.size() > kColumns) {
      record.erase(record.begin());
      preview.rows.push_back(std::move(record));
    } else if (first.startsWith(QLatin1String("format "))) {
      preview.format = first.mid(7);
    } else if (first.startsWith(QLatin1String("logins "))) {
      // toInt gives 0 for text that is not a number.
      preview.logins = first.mid(7).toInt();
    } else if (first.startsWith(QLatin1String("line ")) || first.startsWith(QLatin1String("item "))) {
      preview.leftOut << first;
    }
  }
  return preview;
}

QString LabelOfFormat(const QString& key) {
  for (const auto& format : kFormats)
    if (key == QLatin1String(format.key)) return ImportDialog::tr(format.label);
  // A key not in kFormats is shown as it stands.
  return key;
}

}  // namespace

// A line that comes again later wins. Example: "imported 12\nduplicates 3\nline 4: reason" gives
// 12, 3 and one left-out line; mid(9) drops "imported ".
ImportCounts ParseImportReport(const std::string& report) {
  ImportCounts counts;
  for (const QString& line : QString::fromStdString(report).split('\n', Qt::SkipEmptyParts)) {
    if (line.startsWith(QLatin1String("imported "))) {
      counts.imported = line.mid(9).toInt();
    } else if (line.startsWith(QLatin1String("duplicates "))) {
      counts.duplicates = line.mid(11).toInt();
    } else if (line.startsWith(QLatin1String("line ")) || line.startsWith(QLatin1String("item "))) {
      counts.leftOut << line;
    }
  }
  return counts;
}

ImportDialog::ImportDialog(const Library& lib, const DatabaseSession& session, const QString& exportPath,
                           QWidget* parent)
    : QDialog(parent),
      lib_(lib),
      session_(session),
      exportPath_(exportPath),
      format_(new QComboBox(this)),
      folder_(new QLineEdit(tr("Imported"), this)),
      count_(new QLabel(this)),
      preview_(new QTableWidget(0, kColumns, this)),
      leftOut_(new QPlainTextEdit(this)) {
  setWindowTitle(tr("Import Logins"));
  auto* layout = new QVBoxLayout(this);
  auto* source = new QLabel(tr("From %1").arg(exportPath), this);
  source->setObjectName(QStringLiteral("source"));
  source->setWordWrap(true);
  source->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(source);

  auto* form = new QFormLayout;
  format_->setObjectName(QStringLiteral("format"));
  for (const auto& format : kFormats) format_->addItem(tr(format.label), QString::fromLatin1(format.key));
  form->addRow(tr("&Format:"), format_);
  folder_->setObjectName(QStringLiteral("folder"));
  folder_->setPlaceholderText(tr("The top folder"));
  folder_->setToolTip(
      tr("Made under the top folder when missing; the file's own groups or folders go below it."));
  form->addRow(tr("Into &folder:"), folder_);
  layout->addLayout(form);

  count_->setObjectName(QStringLiteral("count"));
  count_->setWordWrap(true);
  layout->addWidget(count_);
  preview_->setObjectName(QStringLiteral("preview"));
  preview_->setHorizontalHeaderLabels(
      {tr("Name"), tr("User name"), tr("Address"), tr("Folder"), tr("Password")});
  preview_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  preview_->setSelectionBehavior(QAbstractItemView::SelectRows);
  preview_->verticalHeader()->hide();
  preview_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
  preview_->horizontalHeader()->setSectionResizeMode(kAddress, QHeaderView::Stretch);
  preview_->setMinimumSize(640, 220);
  layout->addWidget(preview_, 1);
  leftOut_->setObjectName(QStringLiteral("leftOut"));
  leftOut_->setReadOnly(true);
  layout->addWidget(leftOut_);
  auto* skipped = new QLabel(
      tr("A login with the same site, user name and password as one already here is skipped."), this);
  skipped->setWordWrap(true);
  layout->addWidget(skipped);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  import_ = buttons->addButton(tr("&Import"), QDialogButtonBox::AcceptRole);
  import_->setObjectName(QStringLiteral("ok"));
  import_->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  // Connected after the combo is filled, so the items added above start no preview; the call below
  // makes the first one.
  connect(format_, &QComboBox::currentIndexChanged, this, &ImportDialog::LoadPreview);
  LoadPreview();
  // The folder box gets focus with its text selected, so typing replaces the default name.
  folder_->setFocus();
  folder_->selectAll();
}

QString ImportDialog::FolderName() const { return folder_->text().trimmed(); }

void ImportDialog::LoadPreview() {
  const std::string path = QFile::encodeName(exportPath_).toStdString();
  const std::string key = format_->currentData().toString().toStdString();
  OutString report(lib_);
  // Asks for at most kPreviewRows rows. Any result but 1 counts as unread, and the report text is
  // then shown in count_ as the reason.
  const bool known = lib_.Find<KwPreviewLoginsFn>("KwPreviewLogins")(path.c_str(), key.c_str(), kPreviewRows,
                                                                     report.get()) == 1;
  lib_.ReportedAnError();
  // An unread file clears the table and the left-out box.
  const Preview preview = known ? ParsePreview(report.str()) : Preview{};
  preview_->setRowCount(static_cast<int>(preview.rows.size()));
  for (int row = 0; row < preview_->rowCount(); ++row) {
    const std::vector<std::string>& cells = preview.rows[row];
    // With the tag gone, the cells line up with Column.
    for (int column : {kName, kUserName, kAddress, kFolder})
      preview_->setItem(row, column, new QTableWidgetItem(DecodeField(cells[column])));
    // The row holds a flag rather than the password: "1" shows as set, anything else as empty.
    preview_->setItem(row, kPassword,
                      new QTableWidgetItem(cells[kPassword] == "1" ? tr("set") : tr("empty")));
  }
  preview_->resizeColumnToContents(kName);
  preview_->resizeColumnToContents(kUserName);
  leftOut_->setPlainText(preview.leftOut.join('\n'));
  // Up to five lines show; more scroll.
  const int lines = std::min<int>(std::max<int>(preview.leftOut.size(), 1), 5);
  leftOut_->setFixedHeight(lines * fontMetrics().lineSpacing() + 2 * leftOut_->frameWidth() + 10);
  leftOut_->setVisible(!preview.leftOut.isEmpty());
  if (!known) {
    count_->setText(QString::fromStdString(report.str()).trimmed());
  } else {
    QString text =
        preview.logins == 1 ? tr("1 login to import") : tr("%1 logins to import").arg(preview.logins);
    text += tr(" (%1)").arg(LabelOfFormat(preview.format));
    // logins counts the whole file, while rows hold at most kPreviewRows: 35 logins add "the first
    // 20 are shown".
    if (preview.logins > kPreviewRows) text += tr("; the first %1 are shown").arg(kPreviewRows);
    if (!preview.leftOut.isEmpty())
      text += preview.leftOut.size() == 1 ? tr("; 1 record is left out:")
                                          : tr("; %1 records are left out:").arg(preview.leftOut.size());
    else
      text += '.';
    count_->setText(text);
  }
  // accept checks this too, so an import runs only while the preview allows it.
  import_->setEnabled(known && preview.logins > 0);
}

void ImportDialog::accept() {
  if (!import_->isEnabled()) return;
  const std::string path = QFile::encodeName(exportPath_).toStdString();
  const std::string key = format_->currentData().toString().toStdString();
  const std::string folder = FolderName().toStdString();
  OutString report(lib_);
  lib_.ForgetReportedErrors();
  // The file is passed again by path, not as the previewed rows.
  const int ran = lib_.Find<KwImportLoginsFn>("KwImportLogins")(
      session_.path.c_str(), session_.userKey.c_str(), session_.userId, session_.rights, path.c_str(),
      key.c_str(), folder.c_str(), report.get());
  if (lib_.ReportedAnError() || ran != 1) {
    // A refused right or a database error was said by the library; a file
    // that changed since the preview is said here.
    const QString said = QString::fromStdString(report.str()).trimmed();
    if (ran != 1 && !said.isEmpty()) ShowWindowMessage(said, platform::MB_ICONWARNING);
    // The dialog ends rejected, so the caller reports no counts.
    QDialog::reject();
    return;
  }
  // Filled only on success; after a rejection Counts() stays all zero.
  counts_ = ParseImportReport(report.str());
  QDialog::accept();
}

}  // namespace host
