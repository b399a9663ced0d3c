/*
 * Builds the Database Properties dialog with Qt: a tab widget holds three pages, showing the
 * database summary, the seven document properties, and the event log settings with the log itself,
 * and the dialog adds Compact Now and Upgrade Encryption buttons. The dialog constructor reads
 * everything with one LoadDatabaseProperties call and hands each part to its page's Show, which
 * must run before that page's Loaded or Edited mean anything. The General and Event Log pages each
 * keep the values they showed. On OK the dialog passes those values, together with the edited
 * ones, to SaveDatabaseProperties, which writes only the differences. A failed load, or a finished
 * encryption upgrade, turns the dialog read-only so that it writes nothing more.
 */
#include "core/options/db_properties_dlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/frame/app.h"
#include "core/frame/constants.h"
#include "core/frame/session.h"
#include "core/logon/encryption_upgrade.h"
#include "core/logon/users.h"
#include "core/options/help.h"
#include "core/resources/ids.h"
#include "core/resources/pictures.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"
#include "platform/gui/modal.h"
#include "platform/msgbox.h"
#include "platform/secure_memory.h"
#include "platform/text.h"

namespace keyward {
namespace {

// Turns the stored text bytes into a QString; every database value shown on these pages passes
// through here first.
QString Decode(const std::string& text) { return platform::DecodeText(text); }

// Object names are the decimal resource ids, so each widget can be found by its id.
QString Name(int id) { return QString::number(id); }

// A value of the Summary tab: read-only, frameless, selectable; a long one
// scrolls inside its box and shows whole as a tooltip.
QLineEdit* ValueBox(int id, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(Name(id));
  box->setReadOnly(true);
  box->setFrame(false);
  // Click focus only: Tab skips these boxes, but a click still lets the user select and copy the
  // value.
  box->setFocusPolicy(Qt::ClickFocus);
  // A transparent background makes the read-only box look like a label on the page.
  box->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
  return box;
}

void ShowValue(QLineEdit* box, const QString& text) {
  box->setText(text);
  // Moves back to the start, so a long value such as a path shows its beginning rather than its
  // end.
  box->setCursorPosition(0);
  box->setToolTip(text);
}

// The wait cursor for as long as it lives.
class WaitCursor {
 public:
  // Override cursors stack in Qt, so each WaitCursor pushes one and its destructor pops that one
  // when the scope ends, by any exit path.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  // Not copyable, because a copy would restore the cursor a second time.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// The event type boxes in the order of "logpar1" to "logpar7".
const struct {
  // Index i of this table drives switch kFirstEventSwitch + i, so the first box controls "logpar1"
  // and the last controls "logpar7".
  int id;
  const char* caption;
} kEventTypeBoxes[] = {
    {ids::kDBLogOpenObject, "&Open object"},
    {ids::kDBLogDeleteObject, "&Delete object"},
    {ids::kDBLogEditObject, "Ed&it object"},
    {ids::kDBLogNewObject, "&New object"},
    {ids::kDBLogLogon, "&Logon"},
    {ids::kDBLogError, "E&rror"},
    {ids::kDBLogValueChanges, "&Value changes"},
};

// Column indices of the event list; they must follow the order of the header labels set in the log
// page constructor.
enum EventColumn { kColumnTime, kColumnUser, kColumnEvent, kColumnObject };

}  // namespace

// ---- Summary ----------------------------------------------------------------

CDBPropertiesPageGeneralDlg::CDBPropertiesPageGeneralDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(Name(ids::kDBSummaryPage));
  auto* icon = new QLabel(this);
  icon->setPixmap(LoadIconResource(kIconDatabase).pixmap(32, 32));
  // The database title beside the icon: read-only, but unlike the value boxes it keeps its frame
  // and is reachable by Tab.
  title_ = new QLineEdit(this);
  title_->setObjectName(Name(ids::kDBSummaryTitle));
  title_->setReadOnly(true);
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addSpacing(8);
  top->addWidget(title_, 1);

  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);

  fileName_ = ValueBox(ids::kDBSummaryFileName, this);
  size_ = ValueBox(ids::kDBSummarySize, this);
  created_ = ValueBox(ids::kDBSummaryCreated, this);
  encryption_ = ValueBox(ids::kDBSummaryEncryption, this);
  version_ = ValueBox(ids::kDBSummaryVersion, this);
  folders_ = ValueBox(ids::kDBSummaryFolders, this);
  objects_ = ValueBox(ids::kDBSummaryObjects, this);
  auto* facts = new QFormLayout;
  facts->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  facts->addRow(tr("Filename:"), fileName_);
  facts->addRow(tr("Size:"), size_);
  facts->addRow(tr("Created:"), created_);
  facts->addRow(tr("Encryption:"), encryption_);
  facts->addRow(tr("DB Version:"), version_);
  facts->addRow(tr("Folders:"), folders_);
  facts->addRow(tr("Objects:"), objects_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(line);
  layout->addLayout(facts);
  layout->addStretch(1);
}

// Fills every box from one summary. The file name comes from the path argument rather than from
// the summary, and the two counts are printed as plain integers.
void CDBPropertiesPageGeneralDlg::Show(const std::string& dbPath, const DatabaseSummary& summary) {
  ShowValue(fileName_, Decode(dbPath));
  ShowValue(title_, Decode(summary.title));
  ShowValue(size_, Decode(summary.size));
  ShowValue(created_, Decode(summary.created));
  ShowValue(encryption_, Decode(summary.cipherName));
  ShowValue(version_, Decode(summary.dbVersion));
  ShowValue(folders_, QString::number(summary.folders));
  ShowValue(objects_, QString::number(summary.objects));
}

// Used after Compact Now to refresh only the size; the other facts stay as they were first read.
void CDBPropertiesPageGeneralDlg::ShowSize(const std::string& size) { ShowValue(size_, Decode(size)); }

// ---- General ----------------------------------------------------------------

CDBPropertiesPageSummaryDlg::CDBPropertiesPageSummaryDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(Name(ids::kDBGeneralPage));
  // Captions for the six single-line properties. Their order must match the first six entries of
  // kDocumentPropertyIds, because index i of boxes_ is stored as property i.
  const struct {
    int id;
    const char* caption;
  } lines[] = {{ids::kDBGeneralTitle, "&Title:"},     {ids::kDBGeneralSubject, "&Subject:"},
               {ids::kDBGeneralAuthor, "&Author:"},   {ids::kDBGeneralCompany, "&Company:"},
               {ids::kDBGeneralManager, "&Manager:"}, {ids::kDBGeneralCategory, "Cat&egory:"}};
  auto* form = new QFormLayout(this);
  form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
  // boxes_ has kDocumentPropertyCount - 1 (six) slots, one for each entry of lines. The comments,
  // the seventh property, get the multi-line box below.
  for (size_t i = 0; i < boxes_.size(); ++i) {
    boxes_[i] = new QLineEdit(this);
    boxes_[i]->setObjectName(Name(lines[i].id));
    form->addRow(tr(lines[i].caption), boxes_[i]);
  }
  comments_ = new QPlainTextEdit(this);
  comments_->setObjectName(Name(ids::kDBGeneralComments));
  // Tab moves the focus on instead of inserting a tab character into the comments.
  comments_->setTabChangesFocus(true);
  auto* commentsCaption = new QLabel(tr("Comme&nts:"), this);
  commentsCaption->setBuddy(comments_);
  form->addRow(commentsCaption, comments_);
}

void CDBPropertiesPageSummaryDlg::Show(const DocumentProperties& properties, bool readOnly) {
  // Kept so that Edited can hand back untouched values unchanged and the dialog's OK can compare
  // against them.
  loaded_ = properties;
  for (size_t i = 0; i < boxes_.size(); ++i) {
    boxes_[i]->setText(Decode(loaded_[i]));
    boxes_[i]->setCursorPosition(0);
    boxes_[i]->setReadOnly(readOnly);
  }
  // The last property is the comments, shown in the multi-line box.
  comments_->setPlainText(Decode(loaded_[kDocumentPropertyCount - 1]));
  comments_->setReadOnly(readOnly);
}

DocumentProperties CDBPropertiesPageSummaryDlg::Edited() const {
  DocumentProperties edited;
  for (size_t i = 0; i < boxes_.size(); ++i) edited[i] = platform::EncodeText(boxes_[i]->text());
  edited[kDocumentPropertyCount - 1] = platform::EncodeText(comments_->toPlainText());
  // Untouched boxes give back what they showed, byte for byte.
  for (size_t i = 0; i < edited.size(); ++i) {
    // Compares decoded forms and keeps the loaded bytes when they match. For example, a title
    // whose stored bytes decode to the text still in its box comes back as exactly those bytes,
    // even if re-encoding the text would give other bytes, so the save sees no change and writes
    // nothing for it.
    if (Decode(loaded_[i]) == Decode(edited[i])) edited[i] = loaded_[i];
  }
  return edited;
}

// ---- Event Log --------------------------------------------------------------

CDBPropertiesPageLogDlg::CDBPropertiesPageLogDlg(QWidget* parent) : QWidget(parent) {
  setObjectName(Name(ids::kDBLogPage));
  enabled_ = new QCheckBox(tr("&Enabled"), this);
  enabled_->setObjectName(Name(ids::kDBLogEnabled));
  clear_ = new QPushButton(tr("&Clear Log"), this);
  clear_->setObjectName(Name(ids::kDBLogClear));
  auto* top = new QHBoxLayout;
  top->addWidget(enabled_);
  top->addStretch(1);
  top->addWidget(clear_);

  days_ = new QSpinBox(this);
  days_->setObjectName(Name(ids::kDBLogDays));
  // 0 to 1000 days; Show clamps the stored value into this range, so the box always shows exactly
  // what loaded_ holds.
  days_->setRange(0, 1000);
  auto* daysCaption = new QLabel(tr("Overwrite events older than"), this);
  daysCaption->setBuddy(days_);
  auto* daysRow = new QHBoxLayout;
  daysRow->addWidget(daysCaption);
  daysRow->addWidget(days_);
  daysRow->addWidget(new QLabel(tr("days"), this));
  daysRow->addStretch(1);

  auto* types = new QGroupBox(tr("Event types"), this);
  auto* typesGrid = new QGridLayout(types);
  for (size_t i = 0; i < eventTypes_.size(); ++i) {
    eventTypes_[i] = new QCheckBox(tr(kEventTypeBoxes[i].caption), types);
    eventTypes_[i]->setObjectName(Name(kEventTypeBoxes[i].id));
    // Two boxes per row: index i goes to row i / 2 and column i % 2, so the seven types fill rows
    // 0 to 3 and the seventh sits alone at row 3, column 0.
    typesGrid->addWidget(eventTypes_[i], static_cast<int>(i) / 2, static_cast<int>(i) % 2);
  }

  events_ = new QTreeWidget(this);
  events_->setObjectName(Name(ids::kDBLogList));
  events_->setRootIsDecorated(false);
  events_->setUniformRowHeights(true);
  events_->setAllColumnsShowFocus(true);
  events_->setHeaderLabels({tr("Time"), tr("User"), tr("Event"), tr("Object")});
  events_->header()->setStretchLastSection(true);
  events_->header()->setSectionResizeMode(QHeaderView::Interactive);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(daysRow);
  layout->addWidget(types);
  layout->addWidget(events_, 1);

  // Tab moves from Enabled to Clear Log, then to the day count, through the event type boxes in
  // table order, and ends at the list.
  setTabOrder(enabled_, clear_);
  setTabOrder(clear_, days_);
  setTabOrder(days_, eventTypes_.front());
  for (size_t i = 1; i < eventTypes_.size(); ++i) setTabOrder(eventTypes_[i - 1], eventTypes_[i]);
  setTabOrder(eventTypes_.back(), events_);

  // Toggling Enabled updates the controls that depend on it at once.
  connect(enabled_, &QCheckBox::toggled, this, &CDBPropertiesPageLogDlg::UpdateEnabledControls);
  connect(clear_, &QPushButton::clicked, this, &CDBPropertiesPageLogDlg::OnBnClickedViewlogBtn1);
}

void CDBPropertiesPageLogDlg::Show(const std::string& dbPath, const LogSwitches& stored,
                                   const std::vector<EventLogEntry>& events, bool readOnly) {
  dbPath_ = dbPath;
  readOnly_ = readOnly;
  // A missing switch counts as on (as the log writer reads it), a missing
  // day count as 0; what the page shows is what OK compares against.
  for (int i = 0; i < kLogSwitchCount; ++i) {
    // For example, a stored day count of -1 shows as 0 and one of 1500 shows as 1000, while switch
    // values of -1 or 5 show as 1 and 0 stays 0. Normalising here keeps loaded_ equal to what
    // Edited would return if nothing were touched.
    loaded_[i] = i == kLogDaysSwitch ? std::clamp(stored[i], 0, 1000) : (stored[i] != 0 ? 1 : 0);
  }
  enabled_->setChecked(loaded_[kLogEnabledSwitch] != 0);
  days_->setValue(loaded_[kLogDaysSwitch]);
  for (size_t i = 0; i < eventTypes_.size(); ++i) {
    eventTypes_[i]->setChecked(loaded_[kFirstEventSwitch + i] != 0);
  }
  // Read-only leaves the spin box enabled but not editable, and hides its arrows.
  days_->setReadOnly(readOnly);
  days_->setButtonSymbols(readOnly ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
  enabled_->setEnabled(!readOnly);
  clear_->setEnabled(!readOnly);
  // Called explicitly because setChecked emits toggled only when the checked state actually
  // changes.
  UpdateEnabledControls();
  FillEventList(events);
}

LogSwitches CDBPropertiesPageLogDlg::Edited() const {
  LogSwitches edited;
  edited[kLogEnabledSwitch] = enabled_->isChecked() ? 1 : 0;
  edited[kLogDaysSwitch] = days_->value();
  for (size_t i = 0; i < eventTypes_.size(); ++i) {
    edited[kFirstEventSwitch + i] = eventTypes_[i]->isChecked() ? 1 : 0;
  }
  return edited;
}

void CDBPropertiesPageLogDlg::UpdateEnabledControls() {
  // The event type boxes need both the log switched on and a writable file. The day box follows
  // the check alone, since Show already makes it non-editable when read-only.
  const bool on = enabled_->isChecked() && !readOnly_;
  days_->setEnabled(enabled_->isChecked());
  for (QCheckBox* box : eventTypes_) box->setEnabled(on);
}

void CDBPropertiesPageLogDlg::OnBnClickedViewlogBtn1() {
  if (platform::MessageBox(LoadString(kStrClearLogQuestion), kProductName,
                           platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) {
    return;
  }
  // The result is not checked here, because ClearEventLog reports its own errors.
  ClearEventLog(dbPath_);
  // Emptied, or holding the Error event of a failed clear.
  std::vector<EventLogEntry> entries;
  // Reloads from the file instead of emptying the list locally, so the list shows whatever the
  // file holds after the clear.
  LoadEventLog(dbPath_, entries);
  FillEventList(entries);
}

void CDBPropertiesPageLogDlg::FillEventList(const std::vector<EventLogEntry>& entries) {
  // Drops the previous rows before the new set is added.
  events_->clear();
  QList<QTreeWidgetItem*> rows;
  rows.reserve(static_cast<int>(entries.size()));
  for (const EventLogEntry& entry : entries) {
    auto* row = new QTreeWidgetItem;
    row->setText(kColumnTime, Decode(entry.time));
    row->setText(kColumnUser, Decode(entry.user));
    row->setText(kColumnEvent, Decode(entry.event));
    // A negative id marks an event without an object, so the Object column stays empty for it.
    if (entry.objectId >= 0) row->setText(kColumnObject, QString::number(entry.objectId));
    // The event id is stored on the time column under Qt::UserRole, so a row can be tied back to
    // its event.
    row->setData(kColumnTime, Qt::UserRole, entry.eventId);
    if (!entry.information.empty()) {
      // The information text is the tooltip of every column, so it shows wherever the pointer
      // rests on the row.
      for (int column = 0; column < events_->columnCount(); ++column) {
        row->setToolTip(column, Decode(entry.information));
      }
    }
    rows.push_back(row);
  }
  events_->addTopLevelItems(rows);
  // Widths are fitted after all rows are in, so each column matches its longest entry.
  for (int column = 0; column < events_->columnCount(); ++column) events_->resizeColumnToContents(column);
}

// ---- Tabs and dialog --------------------------------------------------------

CDBPropertiesTabManager::CDBPropertiesTabManager(QWidget* parent) : QTabWidget(parent) {
  setObjectName(Name(ids::kDBPropertiesTabs));
  // The pages are created and added in tab order: Summary, General, Event Log. Tab titles come
  // from the string table.
  summary_ = new CDBPropertiesPageGeneralDlg(this);
  properties_ = new CDBPropertiesPageSummaryDlg(this);
  log_ = new CDBPropertiesPageLogDlg(this);
  addTab(summary_, Decode(LoadString(kStrSummaryTab)));
  addTab(properties_, Decode(LoadString(kStrGeneralTab)));
  addTab(log_, Decode(LoadString(kStrEventLogTab)));
}

CDBPropertiesDlg::CDBPropertiesDlg(const std::string& dbPath, const std::string& userKey, bool readOnly,
                                   QWidget* parent)
    : QDialog(parent), dbPath_(dbPath), userKey_(userKey), readOnly_(readOnly) {
  setObjectName(Name(ids::kDBPropertiesDialog));
  setWindowTitle(tr("Database Properties"));
  setWindowIcon(LoadIconResource(kIconDatabase));
  tabs_ = new CDBPropertiesTabManager(this);
  compact_ = new QPushButton(tr("Compact &Now"), this);
  compact_->setObjectName(Name(ids::kDBPropertiesCompact));
  compact_->setEnabled(!readOnly);
  // Not auto-default, so Enter reaches OK rather than these buttons.
  compact_->setAutoDefault(false);
  upgrade_ = new QPushButton(tr("&Upgrade Encryption..."), this);
  upgrade_->setObjectName(Name(ids::kDBPropertiesUpgradeEncryption));
  upgrade_->setAutoDefault(false);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(Name(ids::kOk));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(Name(ids::kCancel));
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(compact_);
  bottom->addWidget(upgrade_);
  bottom->addStretch(1);
  bottom->addWidget(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addLayout(bottom);

  setTabOrder(tabs_, compact_);
  setTabOrder(compact_, upgrade_);
  setTabOrder(upgrade_, buttons->button(QDialogButtonBox::Ok));
  setTabOrder(buttons->button(QDialogButtonBox::Ok), buttons->button(QDialogButtonBox::Cancel));

  connect(compact_, &QPushButton::clicked, this, &CDBPropertiesDlg::OnBnClickedCompactCmd);
  connect(upgrade_, &QPushButton::clicked, this, &CDBPropertiesDlg::OnBnClickedUpgradeEncryptionCmd);
  // Connected to this class's accept, so OK goes through the override that saves.
  connect(buttons, &QDialogButtonBox::accepted, this, &CDBPropertiesDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  DatabaseProperties shown;
  // What could not be read cannot be compared on OK: the dialog then only
  // shows what it has.
  if (!LoadDatabaseProperties(dbPath_, userKey_, shown)) readOnly_ = true;
  // Set a second time because a failed load may just have made the dialog read-only.
  compact_->setEnabled(!readOnly_);
  // Shown on files of the old encryption; the administrator moves them.
  upgrade_->setVisible(shown.summary.authVersion < 3);
  // Only user id 1 may start the upgrade, and only on a writable file.
  upgrade_->setEnabled(!readOnly_ && CurrentSession().userId == 1);
  // Every page is filled from the same load, even after a failed one, so each shows what was read
  // before the error.
  tabs_->SummaryPage()->Show(dbPath_, shown.summary);
  tabs_->PropertiesPage()->Show(shown.document, readOnly_);
  tabs_->LogPage()->Show(dbPath_, shown.switches, shown.events, readOnly_);
  tabs_->setCurrentIndex(0);
  resize(480, 520);
}

void CDBPropertiesDlg::OnBnClickedCompactCmd() {
  // Checked again because this is a public member that can be called even while its button is
  // disabled.
  if (readOnly_) return;
  if (platform::MessageBox(LoadString(kStrCompactQuestion), kProductName,
                           platform::MB_YESNO | platform::MB_ICONWARNING) != platform::IDYES) {
    return;
  }
  bool compacted = false;
  {
    WaitCursor wait;
    // The wait cursor lasts only for the compaction; the closing brace restores it before the size
    // is read again.
    compacted = CompactDatabase(dbPath_);
  }
  // The size is refreshed only after a successful compaction, read again from the file on disk.
  if (compacted) tabs_->SummaryPage()->ShowSize(FormatDatabaseSize(DatabaseFileSize(dbPath_)));
}

namespace {

// Asks for one user's password; false on Cancel.
bool AskUserPassword(QWidget* parent, const std::string& userName, std::string& password) {
  // A temporary dialog on the stack, destroyed when the function returns.
  QDialog dialog(parent);
  dialog.setWindowTitle(QObject::tr("Upgrade Encryption"));
  auto* label = new QLabel(QObject::tr("Password of %1:").arg(Decode(userName)), &dialog);
  auto* box = new QLineEdit(&dialog);
  box->setEchoMode(QLineEdit::Password);
  label->setBuddy(box);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(label);
  layout->addWidget(box);
  layout->addWidget(buttons);
  box->setFocus();
  const bool ok = platform::RunModal(dialog) == QDialog::Accepted;
  // The password is taken only on OK; on Cancel the output string is left untouched.
  if (ok) password = platform::EncodeText(box->text());
  // Clears the box so the typed text is not left in the widget after the dialog closes.
  box->clear();
  return ok;
}

}  // namespace

void CDBPropertiesDlg::OnBnClickedUpgradeEncryptionCmd() {
  // Checked again because this is a public member, callable even when the button is hidden or
  // disabled.
  if (readOnly_ || CurrentSession().userId != 1) return;
  // MB_DEFBUTTON2 makes No the default button, so pressing Enter alone does not start the upgrade.
  if (platform::MessageBox(
          "The values of this database will be sealed under a new random key, each user's copy of it "
          "under their own password, hashed with Argon2id. A backup copy is made first.\n\nEvery user who "
          "may log on is asked for their password and keeps it. Programs that read only the old "
          "encryption cannot read the file afterwards.\n\nUpgrade the encryption now?",
          kProductName,
          platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) != platform::IDYES) {
    return;
  }
  // One password per user id; operator[] below creates each user's slot just before that user is
  // asked.
  UserPasswords passwords;
  // Overwrites every collected password in place. It runs on each path that leaves after passwords
  // were collected.
  const auto wipe = [&] {
    for (auto& [id, password] : passwords) platform::WipeString(password);
  };
  for (const LogOnUser& user : LogOnUsersOfFile(dbPath_)) {
    // A single Cancel stops the whole upgrade; the passwords gathered so far are wiped before
    // returning.
    if (!AskUserPassword(this, user.name, passwords[user.userId])) {
      wipe();
      return;
    }
  }
  bool done = false;
  {
    WaitCursor wait;
    done = UpgradeEncryptionAfterCopy(dbPath_, passwords);
  }
  // Wiped whatever the outcome, before any further message is shown.
  wipe();
  // On failure the error has already been reported, the file is unchanged, and the dialog stays
  // open.
  if (!done) return;
  // Nothing more is written with the old key: the dialog closes, and the
  // program logs on again.
  platform::MessageBox("The database now uses encryption version 3. Log on to it again.", kProductName,
                       platform::MB_OK | platform::MB_ICONINFORMATION);
  // Read-only, so no later call on this dialog writes; reject then closes it without running the
  // saving accept.
  readOnly_ = true;
  QDialog::reject();
}

void CDBPropertiesDlg::accept() {
  // A read-only dialog only closes.
  if (!readOnly_) {
    const CDBPropertiesPageSummaryDlg* properties = tabs_->PropertiesPage();
    const CDBPropertiesPageLogDlg* log = tabs_->LogPage();
    // A failure is reported; the dialog closes all the same.
    SaveDatabaseProperties(dbPath_, userKey_, properties->Loaded(), properties->Edited(), log->Loaded(),
                           log->Edited());
  }
  QDialog::accept();
}

void CDBPropertiesDlg::keyPressEvent(QKeyEvent* event) {
  // F1 opens the help for this dialog; every other key keeps the normal QDialog handling, such as
  // Enter and Escape.
  if (event->key() == Qt::Key_F1) {
    ShowHelpContext(kHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

int RunDBProperties(const std::string& dbPath, const std::string& userKey, bool readOnly, QWidget* parent) {
  // Where no GUI can start, the result is Cancel and no dialog is shown.
  if (!CPasswordManagerDLLApp::Instance().EnsureGui()) return platform::IDCANCEL;
  CDBPropertiesDlg dialog(dbPath, userKey, readOnly, parent);
  // Maps the Qt result to the message box codes: Accepted becomes IDOK and anything else IDCANCEL.
  return platform::RunModal(dialog) == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

}  // namespace keyward
