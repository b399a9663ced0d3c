/*
 * Builds the Qt pages of the options sheet and runs that sheet as a modal dialog. Each page
 * creates and lays out its widgets in its constructor and names them by numeric id. Load fills the
 * widgets from the stored options and keeps those values in asRead_, mostly under signal blockers
 * so that filling does not mark the page modified. User edits call SetModified. Write builds a new
 * record from the widgets, hands it to the matching store call together with asRead_, and then
 * makes it the new asRead_. RunSheet chooses between all pages, Backup alone and Startup alone.
 */
#include "core/options/options_pages.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "core/db/params.h"
#include "core/frame/app.h"
#include "core/frame/constants.h"
#include "core/frame/library.h"
#include "core/frame/session.h"
#include "core/options/hotkey_keys.h"
#include "core/options/hyperlink.h"
#include "core/options/option_files.h"
#include "core/resources/ids.h"
#include "core/resources/pictures.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"
#include "platform/gui/file_filter.h"
#include "platform/gui/image_list.h"
#include "platform/gui/modal.h"
#include "platform/gui/shell.h"
#include "platform/msgbox.h"

namespace keyward {

namespace {

// A path box shows the start of its path (a long one is cut at the end, not
// at the front) and the whole path as its tooltip.
void ShowPath(QLineEdit* box, const QString& path) {
  box->setText(path);
  box->setCursorPosition(0);
  box->setToolTip(path);
}

// Loads a resource string by its id and turns it into a QString.
QString Text(int stringId) { return QString::fromStdString(LoadString(stringId)); }

template <typename T>
T* Named(T* widget, int id) {
  widget->setObjectName(QString::number(id));
  return widget;
}

// The value becomes the button's id in the group, so checkedId() returns it and CheckValue can
// find it; the id argument only names the widget.
QRadioButton* AddRadio(QButtonGroup* group, QLayout* layout, const QString& text, int id, int value) {
  auto* radio = Named(new QRadioButton(text), id);
  group->addButton(radio, value);
  layout->addWidget(radio);
  return radio;
}

// A value that no button carries checks nothing, so the group keeps its state; if no button was
// checked, checkedId() stays -1.
void CheckValue(QButtonGroup* group, int value) {
  if (QAbstractButton* button = group->button(value)) button->setChecked(true);
}

// The file-open dialog of the two Browse buttons: the chosen file, or ""
// when cancelled.
QString ChooseFile(QWidget* parent) {
  // Only an existing file can be chosen, with the filters taken from the all-files string.
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilters(platform::NameFiltersOf(LoadString(kStrAllFilesFilter)));
  // Returns an empty string on cancel or on an empty selection; callers take "" to mean nothing
  // was chosen.
  if (platform::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front();
}

std::string Std(const QString& text) { return text.toStdString(); }

// Path box with its Browse button, in one row.
QHBoxLayout* PathRow(QLineEdit* edit, QPushButton* browse) {
  auto* row = new QHBoxLayout;
  // Stretch 1 gives the path box all spare width, and the button keeps its natural size.
  row->addWidget(edit, 1);
  row->addWidget(browse);
  return row;
}

// The Activate text gets the product name appended; any other action number yields an empty
// string, so its list row shows a blank action.
QString ActionText(int action) {
  if (action == kHotkeyActivate) return Text(kStrHotkeyActivate) + QString::fromUtf8(kProductName);
  if (action == kHotkeySuperPaste) return Text(kStrHotkeySuperPaste);
  return {};
}

QKeySequence SequenceOf(const Hotkey& hotkey) {
  // A virtual key with no Qt counterpart gives an empty sequence, which shows as empty key text.
  const int qtKey = QtKeyOfVirtualKey(hotkey.virtualKey);
  if (qtKey == 0) return {};
  // A sequence of exactly one combination: the stored modifier flags plus the key.
  return QKeySequence(
      QKeyCombination(QtModifiersOfHotkeyFlags(hotkey.modifiers), static_cast<Qt::Key>(qtKey)));
}

}  // namespace

// ---- General ---------------------------------------------------------------

CPropertyOptionGeneral::CPropertyOptionGeneral()
    : CPropertyPage(Text(kStrOptionsGeneralPage), kHelpOptionsGeneral) {
  setObjectName(QString::number(ids::kOptionsGeneralPage));
  auto* group = new QGroupBox(tr("Opens URL in"));
  auto* groupLayout = new QVBoxLayout(group);
  // The group is a child of the page, and the browser mode is read from checkedId() in Write.
  browser_ = new QButtonGroup(this);
  AddRadio(browser_, groupLayout, tr("&Default Browser"), ids::kOptionsDefaultBrowser, kBrowserDefault);
  AddRadio(browser_, groupLayout, tr("The &Chromium browser"), ids::kOptionsToolbarBrowser, kBrowserToolbar);
  AddRadio(browser_, groupLayout, tr("&Open custom browser:"), ids::kOptionsCustomBrowser, kBrowserCustom);
  browserPath_ = Named(new QLineEdit, ids::kOptionsBrowserPath);
  browse_ = Named(new QPushButton(tr("&Browse...")), ids::kOptionsBrowserBrowse);
  groupLayout->addLayout(PathRow(browserPath_, browse_));
  associate_ = Named(
      new QCheckBox(tr("&Associate the extension \"%1\" with %2")
                        .arg(QString::fromUtf8(kDatabaseExtension), QString::fromUtf8(kShortProductName))),
      ids::kOptionsAssociate);
  systray_ = Named(new QCheckBox(tr("&Minimize to the notification area")), ids::kOptionsSystray);
  gridLines_ =
      Named(new QCheckBox(tr("Show grid lines in object list (required reload %1)").arg(kShortProductName)),
            ids::kOptionsGridLines);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addWidget(associate_);
  layout->addWidget(systray_);
  layout->addWidget(gridLines_);
  layout->addStretch(1);

  // idClicked is sent only by clicks, not by setChecked, so filling the radios in Load does not
  // reach this handler.
  connect(browser_, &QButtonGroup::idClicked, this, [this] {
    UpdateEnabling();
    SetModified();
  });
  connect(browse_, &QPushButton::clicked, this, [this] {
    const QString chosen = ChooseFile(this);
    if (chosen.isEmpty()) return;
    // setText inside ShowPath emits textChanged, so the handler below marks the page modified.
    ShowPath(browserPath_, chosen);
  });
  connect(browserPath_, &QLineEdit::textChanged, this, [this] { SetModified(); });
  // toggled is also emitted by setChecked, which is why Load blocks each box while it sets it.
  for (QCheckBox* box : {associate_, systray_, gridLines_})
    connect(box, &QCheckBox::toggled, this, [this] { SetModified(); });
}

void CPropertyOptionGeneral::Load() {
  // asRead_ holds the stored values; Write hands them to the store call and falls back on them
  // when no radio is checked.
  asRead_ = ReadGeneralOptions();
  // Only the path box is blocked; the radio group needs no blocker because setChecked emits no
  // idClicked.
  const QSignalBlocker block(browserPath_);
  CheckValue(browser_, asRead_.browserMode);
  ShowPath(browserPath_, QString::fromStdString(asRead_.browserPath));
  for (auto [box, on] :
       {std::pair{associate_, asRead_.associateExtension}, std::pair{systray_, asRead_.minimizeToTray},
        std::pair{gridLines_, asRead_.gridLines}}) {
    const QSignalBlocker blockBox(box);
    box->setChecked(on);
  }
  // Called after the radio is set so that the path row follows the stored mode.
  UpdateEnabling();
}

void CPropertyOptionGeneral::UpdateEnabling() {
  // Only the custom choice enables the path row; a disabled box keeps its text and Write still
  // stores it.
  const bool custom = browser_->checkedId() == kBrowserCustom;
  browserPath_->setEnabled(custom);
  browse_->setEnabled(custom);
}

void CPropertyOptionGeneral::Write() {
  GeneralOptions now;
  // checkedId() is -1 when no button is checked, for example when the stored mode matched none;
  // the stored mode is then written back unchanged.
  now.browserMode = browser_->checkedId() > 0 ? browser_->checkedId() : asRead_.browserMode;
  now.browserPath = Std(browserPath_->text());
  now.associateExtension = associate_->isChecked();
  now.minimizeToTray = systray_->isChecked();
  now.gridLines = gridLines_->isChecked();
  WriteGeneralOptions(now, asRead_);
  // From now on the values just written are the base for the next Write.
  asRead_ = now;
}

// ---- Startup ---------------------------------------------------------------

CPropertyOptionStartup::CPropertyOptionStartup()
    : CPropertyPage(Text(kStrOptionsStartupPage), kHelpOptionsStartup) {
  setObjectName(QString::number(ids::kOptionsStartupPage));
  auto* fileGroup = new QGroupBox(tr("Program startup"));
  auto* fileLayout = new QVBoxLayout(fileGroup);
  loadFile_ = new QButtonGroup(this);
  // Values 1 to 3 become checkedId(); 3 is the custom-file choice tested in UpdateEnabling.
  AddRadio(loadFile_, fileLayout, tr("&Do not open file"), ids::kOptionsNoFile, 1);
  AddRadio(loadFile_, fileLayout, tr("Open &recent used file"), ids::kOptionsRecentFile, 2);
  AddRadio(loadFile_, fileLayout, tr("Open &custom file:"), ids::kOptionsCustomFile, 3);
  filePath_ = Named(new QLineEdit, ids::kOptionsFilePath);
  browse_ = Named(new QPushButton(tr("&Browse...")), ids::kOptionsFileBrowse);
  fileLayout->addLayout(PathRow(filePath_, browse_));
  auto* modeGroup = new QGroupBox(tr("Program start mode"));
  auto* modeLayout = new QVBoxLayout(modeGroup);
  startMode_ = new QButtonGroup(this);
  AddRadio(startMode_, modeLayout, tr("&No action"), ids::kOptionsNoAction, 1);
  AddRadio(startMode_, modeLayout, tr("&Start in the notification area"), ids::kOptionsStartInTray, 2);
  autorun_ = Named(new QCheckBox(tr("&Run at log-in")), ids::kOptionsAutorun);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(fileGroup);
  layout->addWidget(modeGroup);
  layout->addWidget(autorun_);
  layout->addStretch(1);

  // Any radio click clears the path, even a click on the radio already checked. Choosing custom
  // therefore starts with an empty box, and leaving custom drops the typed path. The clear also
  // emits textChanged.
  connect(loadFile_, &QButtonGroup::idClicked, this, [this] {
    filePath_->clear();
    UpdateEnabling();
    SetModified();
  });
  connect(startMode_, &QButtonGroup::idClicked, this, [this] { SetModified(); });
  connect(browse_, &QPushButton::clicked, this, [this] {
    const QString chosen = ChooseFile(this);
    if (!chosen.isEmpty()) ShowPath(filePath_, chosen);
  });
  connect(filePath_, &QLineEdit::textChanged, this, [this] { SetModified(); });
  connect(autorun_, &QCheckBox::toggled, this, [this] { SetModified(); });
}

void CPropertyOptionStartup::Load() {
  asRead_ = ReadStartupOptions();
  // The two radio groups need no blocker because only idClicked is connected to them.
  const QSignalBlocker blockPath(filePath_), blockAutorun(autorun_);
  CheckValue(loadFile_, asRead_.loadFile);
  CheckValue(startMode_, asRead_.startMode);
  ShowPath(filePath_, QString::fromStdString(asRead_.databasePath));
  autorun_->setChecked(asRead_.autorun);
  UpdateEnabling();
}

void CPropertyOptionStartup::UpdateEnabling() {
  // 3 is the value given to the "Open custom file" radio.
  const bool custom = loadFile_->checkedId() == 3;
  filePath_->setEnabled(custom);
  browse_->setEnabled(custom);
}

void CPropertyOptionStartup::Write() {
  StartupOptions now;
  // Same fallback as the General page: a group with no checked button (checkedId() -1) keeps the
  // stored value.
  now.loadFile = loadFile_->checkedId() > 0 ? loadFile_->checkedId() : asRead_.loadFile;
  now.startMode = startMode_->checkedId() > 0 ? startMode_->checkedId() : asRead_.startMode;
  now.autorun = autorun_->isChecked();
  // The path is stored whatever the choice; after a radio click it is empty.
  now.databasePath = Std(filePath_->text());
  WriteStartupOptions(now, asRead_);
  // Must be computed before asRead_ is overwritten, because the comparison needs the old value.
  const bool autorunChanged = now.autorun != asRead_.autorun;
  asRead_ = now;
  // Only a change of the box touches the entry. It starts the desktop
  // program whichever program shows the page (the browser part's log-on
  // shows it too). One that cannot be written is not worth a message: the
  // setting is stored all the same.
  if (autorunChanged) SetStartAtLogIn(now.autorun, LibraryFolder() + kHostProgramFileName);
}

// ---- BackUp ----------------------------------------------------------------

CPropertyOptionBackUp::CPropertyOptionBackUp()
    : CPropertyPage(Text(kStrOptionsBackUpPage), kHelpOptionsBackUp) {
  setObjectName(QString::number(ids::kOptionsBackUpPage));
  // Its state decides whether the path, Browse and copies controls can be used.
  enabled_ = Named(new QCheckBox(tr("&Enabled")), ids::kBackUpEnabled);
  auto* folderGroup = new QGroupBox(tr("Backup &folder"));
  path_ = Named(new QLineEdit, ids::kBackUpPath);
  browse_ = Named(new QPushButton(tr("&Browse...")), ids::kBackUpBrowse);
  auto* folderLayout = new QVBoxLayout(folderGroup);
  folderLayout->addLayout(PathRow(path_, browse_));
  auto* numberGroup = new QGroupBox(tr("Backup parameters"));
  auto* numberLayout = new QHBoxLayout(numberGroup);
  auto* numberLabel = new QLabel(tr("&Number of copies:"));
  copies_ = Named(new QSpinBox, ids::kBackUpCopies);
  // setValue in Load clamps a stored count outside this range to the nearest bound.
  copies_->setRange(options::kBackupCopies.minimum, options::kBackupCopies.maximum);
  numberLabel->setBuddy(copies_);
  numberLayout->addWidget(numberLabel);
  numberLayout->addWidget(copies_);
  numberLayout->addStretch(1);
  auto* openFolder = Named(new QPushButton(tr("B&rowse backup folder")), ids::kBackUpOpenFolder);
  auto* clear = Named(new QPushButton(tr("&Clear backup folder")), ids::kBackUpClear);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(openFolder);
  buttons->addWidget(clear);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(enabled_);
  layout->addWidget(folderGroup);
  layout->addWidget(numberGroup);
  layout->addLayout(buttons);
  layout->addStretch(1);

  connect(enabled_, &QCheckBox::toggled, this, [this] {
    UpdateEnabling();
    SetModified();
  });
  // textEdited fires only on typing, not on setText, so Load and Browse do not reach it; that is
  // why Browse calls SetModified itself and Load does not block the box.
  connect(path_, &QLineEdit::textEdited, this, [this] { SetModified(); });
  connect(copies_, &QSpinBox::valueChanged, this, [this] { SetModified(); });
  connect(browse_, &QPushButton::clicked, this, [this] {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // The dialog opens at the folder in use, not at text typed into the box.
    dialog.setDirectory(QString::fromStdString(folder_));
    if (platform::RunModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // The chosen directory passes through BackupFolderOfChoice before it becomes the folder in use
    // and the box text.
    folder_ = BackupFolderOfChoice(Std(dialog.selectedFiles().front()));
    ShowPath(path_, QString::fromStdString(folder_));
    SetModified();
  });
  connect(openFolder, &QPushButton::clicked, this, [this] {
    // Opens the folder in use as a local file URL. Typed text only becomes that folder in Write,
    // so before then it opens the folder from Load or Browse.
    platform::Execute(platform::ShellRequest{{}, {}, QUrl::fromLocalFile(QString::fromStdString(folder_))});
  });
  connect(clear, &QPushButton::clicked, this, &CPropertyOptionBackUp::ClearFolder);
}

void CPropertyOptionBackUp::Load() {
  asRead_ = ReadBackupOptions();
  // BackupFolderToShow may return a folder other than the stored one; in that case it is written
  // at once and treated as read.
  folder_ = BackupFolderToShow(asRead_.path);
  if (folder_ != asRead_.path) {
    // The default folder is stored at once, whatever the sheet's end.
    WriteOptionIfChanged(options::kBackupPath, folder_, asRead_.path);
    asRead_.path = folder_;
  }
  // The path box needs no blocker because only textEdited is connected to it.
  const QSignalBlocker blockEnabled(enabled_), blockCopies(copies_);
  enabled_->setChecked(asRead_.enabled);
  ShowPath(path_, QString::fromStdString(folder_));
  copies_->setValue(asRead_.copies);
  UpdateEnabling();
}

void CPropertyOptionBackUp::UpdateEnabling() {
  const bool on = enabled_->isChecked();
  // The casts give the list one element type, QWidget*, for the loop.
  for (QWidget* control :
       {static_cast<QWidget*>(path_), static_cast<QWidget*>(browse_), static_cast<QWidget*>(copies_)})
    control->setEnabled(on);
}

void CPropertyOptionBackUp::ClearFolder() {
  const std::string caption = kProductName;
  // Anything but Yes cancels without touching the folder.
  if (platform::MessageBox("Move everything in the backup folder \"" + folder_ + "\" to the trash?", caption,
                           platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return;
  // At most one message is shown: unreadable first, then no trash, then the failure count (3
  // failures give "3 item(s) ..."). A clean move shows none.
  const ClearFolderResult result = MoveFolderContentsToTrash(folder_);
  if (!result.readable) {
    platform::MessageBox("The backup folder \"" + folder_ + "\" cannot be read.", caption,
                         platform::MB_OK | platform::MB_ICONERROR);
  } else if (!result.trashAvailable) {
    platform::MessageBox("There is no trash folder to move the backup copies to; nothing was removed.",
                         caption, platform::MB_OK | platform::MB_ICONERROR);
  } else if (result.failed > 0) {
    platform::MessageBox(
        std::to_string(result.failed) + " item(s) of the backup folder could not be moved to the trash.",
        caption, platform::MB_OK | platform::MB_ICONWARNING);
  }
}

void CPropertyOptionBackUp::Write() {
  // A path typed into the box counts from now on.
  folder_ = Std(path_->text());
  // The fields go in the order enabled, path, copies.
  const BackupOptions now{enabled_->isChecked(), folder_, copies_->value()};
  WriteBackupOptions(now, asRead_);
  asRead_ = now;
}

// ---- Keyboard --------------------------------------------------------------

CPropertyKeyboardGeneral::CPropertyKeyboardGeneral() : CPropertyPage(Text(kStrOptionsKeyboardPage), 0) {
  setObjectName(QString::number(ids::kOptionsKeyboardPage));
  auto* group = new QGroupBox(tr("Pressing Esc key will"));
  auto* groupLayout = new QVBoxLayout(group);
  escAction_ = new QButtonGroup(this);
  // Values 1 to 3 are the stored Esc actions and become checkedId().
  AddRadio(escAction_, groupLayout, tr("&Exit program"), ids::kOptionsEscExit, 1);
  AddRadio(escAction_, groupLayout, tr("&Minimize program"), ids::kOptionsEscMinimize, 2);
  AddRadio(escAction_, groupLayout, tr("&Lock program"), ids::kOptionsEscLock, 3);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addStretch(1);
  connect(escAction_, &QButtonGroup::idClicked, this, [this] { SetModified(); });
}

void CPropertyKeyboardGeneral::Load() {
  asRead_ = ReadKeyboardOptions();
  // No blocker is needed because only idClicked, which setChecked does not emit, is connected.
  CheckValue(escAction_, asRead_.escAction);
}

void CPropertyKeyboardGeneral::Write() {
  // A group with no checked button keeps the stored Esc action.
  const KeyboardOptions now{escAction_->checkedId() > 0 ? escAction_->checkedId() : asRead_.escAction};
  WriteKeyboardOptions(now, asRead_);
  asRead_ = now;
}

// ---- Global Hotkeys --------------------------------------------------------

CPropertyHotkey::CPropertyHotkey() : CPropertyPage(Text(kStrOptionsHotkeyPage), 0) {
  setObjectName(QString::number(ids::kOptionsHotkeyPage));
  enabled_ = Named(new QCheckBox(tr("&Enabled")), ids::kHotkeysEnabled);
  auto* restore = Named(new QPushButton(tr("&Restore defaults")), ids::kHotkeysRestore);
  // Row i of the list always shows hotkeys_[i]; AppendRow, Remove and LoadList change both
  // together to keep the indices aligned.
  list_ = Named(new QTreeWidget, ids::kHotkeysList);
  list_->setRootIsDecorated(false);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setSelectionBehavior(QAbstractItemView::SelectRows);
  list_->setHeaderLabels({Text(kStrHotkeyActionColumn), Text(kStrHotkeyKeyColumn)});
  list_->setColumnWidth(0, 260);
  list_->setColumnWidth(1, 120);
  // The action column takes what the list has to spare, so its texts stay whole.
  list_->header()->setStretchLastSection(false);
  // The key column keeps its set width of 120.
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  action_ = Named(new QComboBox, ids::kHotkeysAction);
  // Combo index i stands for action i + 1 in ReadControls and in the selection handler, so the
  // order of these items is tied to those action numbers.
  action_->addItem(ActionText(kHotkeyActivate));
  action_->addItem(ActionText(kHotkeySuperPaste));
  // With no action chosen, ReadControls refuses, so Add and Update do nothing until one is picked.
  action_->setCurrentIndex(-1);
  key_ = Named(new QKeySequenceEdit, ids::kHotkeysKey);
  auto* update = Named(new QPushButton(tr("&Update")), ids::kHotkeysUpdate);
  auto* add = Named(new QPushButton(tr("A&dd")), ids::kHotkeysAdd);
  auto* remove = Named(new QPushButton(tr("Re&move")), ids::kHotkeysRemove);

  auto* top = new QHBoxLayout;
  top->addWidget(enabled_);
  top->addStretch(1);
  top->addWidget(restore);
  auto* fields = new QGridLayout;
  auto* actionLabel = new QLabel(tr("&Action:"));
  actionLabel->setBuddy(action_);
  auto* keyLabel = new QLabel(tr("&Hotkey:"));
  keyLabel->setBuddy(key_);
  fields->addWidget(actionLabel, 0, 0);
  fields->addWidget(action_, 0, 1);
  fields->addWidget(keyLabel, 1, 0);
  fields->addWidget(key_, 1, 1);
  fields->setColumnStretch(1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(update);
  buttons->addWidget(add);
  buttons->addWidget(remove);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(list_, 1);
  layout->addLayout(fields);
  layout->addLayout(buttons);

  connect(enabled_, &QCheckBox::toggled, this, [this] {
    UpdateEnabling();
    SetModified();
  });
  // One key combination, not a sequence of them.
  connect(key_, &QKeySequenceEdit::keySequenceChanged, this, [this](const QKeySequence& sequence) {
    // Keeps only the first combination: Ctrl+K followed by Ctrl+L becomes Ctrl+K.
    if (sequence.count() > 1) key_->setKeySequence(QKeySequence(sequence[0]));
  });
  connect(list_, &QTreeWidget::currentItemChanged, this, [this] {
    // Row -1 when no item is current; the bound check also covers the moments while the list is
    // being cleared or refilled.
    const int row = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
    if (row < 0 || row >= static_cast<int>(hotkeys_.size())) return;
    // Copies the selected hotkey into the editors so that Update can change it.
    action_->setCurrentIndex(hotkeys_[row].action - 1);
    key_->setKeySequence(SequenceOf(hotkeys_[row]));
  });
  connect(add, &QPushButton::clicked, this, &CPropertyHotkey::Add);
  connect(update, &QPushButton::clicked, this, &CPropertyHotkey::Update);
  connect(remove, &QPushButton::clicked, this, &CPropertyHotkey::Remove);
  connect(restore, &QPushButton::clicked, this, &CPropertyHotkey::RestoreDefaults);
}

void CPropertyHotkey::Load() {
  asRead_ = ReadHotkeyOptions();
  // Only the checkbox is blocked; list changes during LoadList may reach the selection handler,
  // which checks the row.
  const QSignalBlocker block(enabled_);
  enabled_->setChecked(asRead_.enabled);
  LoadList(asRead_.hotkeys);
  UpdateEnabling();
}

void CPropertyHotkey::LoadList(const std::vector<Hotkey>& hotkeys) {
  // Both are cleared together so that the indices start aligned.
  list_->clear();
  hotkeys_.clear();
  for (const Hotkey& hotkey : hotkeys) AppendRow(hotkey);
}

void CPropertyHotkey::AppendRow(const Hotkey& hotkey) {
  hotkeys_.push_back(hotkey);
  // An item made with the list as parent is appended as the last top-level item, so its index is
  // hotkeys_.size() - 1.
  new QTreeWidgetItem(list_);
  ShowRow(static_cast<int>(hotkeys_.size()) - 1, hotkey);
}

void CPropertyHotkey::ShowRow(int row, const Hotkey& hotkey) {
  QTreeWidgetItem* item = list_->topLevelItem(row);
  item->setText(0, ActionText(hotkey.action));
  // NativeText spells the keys the way the platform shows them.
  item->setText(1, SequenceOf(hotkey).toString(QKeySequence::NativeText));
}

// Fails when no action is chosen, no key is entered, or the key has no virtual key. Only the first
// combination is used, and its key and modifiers become the stored flags.
bool CPropertyHotkey::ReadControls(Hotkey& hotkey) const {
  const QKeySequence sequence = key_->keySequence();
  if (action_->currentIndex() < 0 || sequence.isEmpty()) return false;
  const QKeyCombination combination = sequence[0];
  const int virtualKey = VirtualKeyOfQtKey(combination.key());
  if (virtualKey == 0) return false;
  hotkey = Hotkey{action_->currentIndex() + 1, virtualKey,
                  HotkeyFlagsOf(combination.key(), combination.keyboardModifiers())};
  return true;
}

void CPropertyHotkey::UpdateEnabling() {
  const bool on = enabled_->isChecked();
  // findChildren searches all descendants, but only direct children are switched; the widgets
  // placed in the page's layouts have the page as their parent, and disabling a parent also
  // disables what it holds.
  for (QWidget* control : findChildren<QWidget*>()) {
    if (control != enabled_ && control->parentWidget() == this) control->setEnabled(on);
  }
}

void CPropertyHotkey::Add() {
  Hotkey hotkey;
  // At kHotkeySlots entries, or with incomplete editors, Add silently does nothing.
  if (static_cast<int>(hotkeys_.size()) >= kHotkeySlots || !ReadControls(hotkey)) return;
  AppendRow(hotkey);
  SetModified();
}

void CPropertyHotkey::Update() {
  Hotkey hotkey;
  const int row = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
  // Needs a selected row; the edited hotkey replaces it without any duplicate check.
  if (row < 0 || !ReadControls(hotkey)) return;
  hotkeys_[row] = hotkey;
  ShowRow(row, hotkey);
  SetModified();
}

void CPropertyHotkey::Remove() {
  const int row = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
  if (row < 0) return;
  hotkeys_.erase(hotkeys_.begin() + row);
  // takeTopLevelItem only detaches the item, so it has to be deleted here; erasing the same index
  // from both keeps them aligned.
  delete list_->takeTopLevelItem(row);
  SetModified();
}

void CPropertyHotkey::RestoreDefaults() {
  RestoreDefaultHotkeys();
  // The list is read back from the stored options after the restore; asRead_ and the Enabled box
  // are left unchanged.
  LoadList(ReadHotkeyOptions().hotkeys);
  action_->setCurrentIndex(-1);
  key_->clear();
  SetModified();
}

void CPropertyHotkey::Write() {
  // The whole current list is written, in the displayed order.
  const HotkeyOptions now{enabled_->isChecked(), hotkeys_};
  WriteHotkeyOptions(now, asRead_);
  asRead_ = now;
}

// ---- Security --------------------------------------------------------------

CPropertyOptionSecurity1::CPropertyOptionSecurity1() : CPropertyPage(Text(kStrOptionsSecurityPage), 0) {
  setObjectName(QString::number(ids::kOptionsSecurityPage));
  clearAtExit_ = Named(new QCheckBox(tr("&Clear clipboard at exit")), ids::kOptionsClearAtExit);
  clearAtMinimize_ =
      Named(new QCheckBox(tr("Cl&ear clipboard when minimize or hide")), ids::kOptionsClearAtMinimize);
  lockAtMinimize_ = Named(new QCheckBox(tr("&Lock file at minimizing")), ids::kOptionsLockAtMinimize);
  autoLock_ = Named(new QCheckBox(tr("&Autolock file at program downtime  (sec)...")), ids::kOptionsAutoLock);
  lockoutSeconds_ = Named(new QSpinBox, ids::kOptionsLockoutSeconds);
  lockoutSeconds_->setRange(options::kLockoutSeconds.minimum, options::kLockoutSeconds.maximum);
  wipeCount_ = Named(new QSpinBox, ids::kOptionsWipeCount);
  wipeCount_->setRange(options::kWipeCount.minimum, options::kWipeCount.maximum);
  clearSeconds_ = Named(new QSpinBox, ids::kOptionsClearClipboardSeconds);
  clearSeconds_->setRange(options::kClearClipboardSeconds.minimum, options::kClearClipboardSeconds.maximum);
  // Qt shows this text when the box is at its minimum, so the minimum of kClearClipboardSeconds is
  // the "never" setting.
  clearSeconds_->setSpecialValueText(tr("never"));
  auto* clearRow = new QHBoxLayout;
  auto* clearLabel = new QLabel(tr("Clear a copied &value from the clipboard after (sec):"));
  clearLabel->setBuddy(clearSeconds_);
  clearRow->addWidget(clearLabel);
  clearRow->addWidget(clearSeconds_);
  clearRow->addStretch(1);
  auto* lockRow = new QHBoxLayout;
  lockRow->addWidget(autoLock_);
  lockRow->addWidget(lockoutSeconds_);
  lockRow->addStretch(1);
  auto* wipeGroup = new QGroupBox(tr("Wipe file"));
  auto* wipeLayout = new QHBoxLayout(wipeGroup);
  auto* wipeLabel = new QLabel(tr("&When wiping overwrite files"));
  wipeLabel->setBuddy(wipeCount_);
  wipeLayout->addWidget(wipeLabel);
  wipeLayout->addWidget(wipeCount_);
  wipeLayout->addWidget(new QLabel(tr("time(s).")));
  wipeLayout->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(clearAtExit_);
  layout->addWidget(clearAtMinimize_);
  layout->addLayout(clearRow);
  layout->addWidget(lockAtMinimize_);
  layout->addLayout(lockRow);
  layout->addWidget(wipeGroup);
  layout->addStretch(1);

  for (QCheckBox* box : {clearAtExit_, clearAtMinimize_, lockAtMinimize_, autoLock_})
    connect(box, &QCheckBox::toggled, this, [this] { SetModified(); });
  // The lockout box follows the checkbox; while Load blocks that checkbox this link is silent, so
  // Load sets the enabled state itself.
  connect(autoLock_, &QCheckBox::toggled, lockoutSeconds_, &QWidget::setEnabled);
  for (QSpinBox* box : {lockoutSeconds_, wipeCount_, clearSeconds_})
    connect(box, &QSpinBox::valueChanged, this, [this] { SetModified(); });
}

void CPropertyOptionSecurity1::Load() {
  asRead_ = ReadSecurityOptions();
  // All seven are blocked because toggled and valueChanged fire on programmatic sets too.
  const QSignalBlocker b1(clearAtExit_), b2(clearAtMinimize_), b3(lockAtMinimize_), b4(autoLock_),
      b5(lockoutSeconds_), b6(wipeCount_), b7(clearSeconds_);
  clearAtExit_->setChecked(asRead_.clearClipboardAtExit);
  clearAtMinimize_->setChecked(asRead_.clearClipboardAtMinimize);
  lockAtMinimize_->setChecked(asRead_.lockAtMinimize);
  autoLock_->setChecked(asRead_.autoLock);
  // Values outside the spin box ranges are clamped to the nearest bound.
  lockoutSeconds_->setValue(asRead_.lockoutSeconds);
  lockoutSeconds_->setEnabled(asRead_.autoLock);
  wipeCount_->setValue(asRead_.wipeCount);
  clearSeconds_->setValue(asRead_.clearClipboardSeconds);
}

void CPropertyOptionSecurity1::Write() {
  // Positional fields: this order must match SecurityOptions.
  const SecurityOptions now{clearAtExit_->isChecked(),    clearAtMinimize_->isChecked(),
                            lockAtMinimize_->isChecked(), autoLock_->isChecked(),
                            lockoutSeconds_->value(),     wipeCount_->value(),
                            clearSeconds_->value()};
  WriteSecurityOptions(now, asRead_);
  asRead_ = now;
}

// ---- Secret Service --------------------------------------------------------

CPropertyOptionSecretService::CPropertyOptionSecretService()
    : CPropertyPage(tr("Security::Secret Service"), 0) {
  setObjectName(QString::number(ids::kOptionsSecretServicePage));
  enabled_ = Named(new QCheckBox(tr("&Keep other programs' passwords (Secret Service on the session bus)")),
                   ids::kOptionsSecretService);
  folder_ = Named(new QLineEdit, ids::kOptionsSecretServiceFolder);
  // The placeholder shows the folder that a blank box stands for when it is written.
  folder_->setPlaceholderText(QString::fromLatin1(kDefaultSecretServiceFolder));
  auto* folderRow = new QHBoxLayout;
  auto* folderLabel = new QLabel(tr("&Folder of their items:"));
  folderLabel->setBuddy(folder_);
  folderRow->addWidget(folderLabel);
  folderRow->addWidget(folder_, 1);
  auto* note =
      new QLabel(tr("Stop any other program that provides the Secret Service first. The folder is made "
                    "under the root of the open database when it is first used."));
  note->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(enabled_);
  layout->addLayout(folderRow);
  layout->addWidget(note);
  layout->addStretch(1);
  connect(enabled_, &QCheckBox::toggled, this, [this] { SetModified(); });
  connect(folder_, &QLineEdit::textChanged, this, [this] { SetModified(); });
}

void CPropertyOptionSecretService::Load() {
  asRead_ = ReadSecretServiceOptions();
  const QSignalBlocker b1(enabled_), b2(folder_);
  enabled_->setChecked(asRead_.enabled);
  folder_->setText(QString::fromStdString(asRead_.folder));
}

void CPropertyOptionSecretService::Write() {
  // Whitespace is trimmed, so a box holding only spaces becomes empty and gets the default folder.
  SecretServiceOptions now{enabled_->isChecked(), Std(folder_->text().trimmed())};
  if (now.folder.empty()) now.folder = kDefaultSecretServiceFolder;
  WriteSecretServiceOptions(now, asRead_);
  asRead_ = now;
}

// ---- User Management -------------------------------------------------------

namespace {
constexpr char kFolderPermissionParam[] = "folderper";
}

CPropertyOptionUserManagement::CPropertyOptionUserManagement()
    : CPropertyPage(tr("User Management"), kHelpOptionsUsers) {
  setObjectName(QString::number(ids::kOptionsUsersPage));
  folderPer_ = Named(new QCheckBox(tr("Disable opening new folder for all users except author")),
                     ids::kOptionsFolderPer);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(folderPer_);
  layout->addStretch(1);
  connect(folderPer_, &QCheckBox::toggled, this, [this] { SetModified(); });
}

void CPropertyOptionUserManagement::Load() {
  const Session& session = CurrentSession();
  const QSignalBlocker block(folderPer_);
  // With no database open the box is disabled, and asRead_ keeps whatever it already held.
  if (session.databasePath.empty()) {
    folderPer_->setEnabled(false);
    return;
  }
  // An absent or empty parameter reads as -1: off.
  asRead_ = GetDBParamInt(kFolderPermissionParam, session.databasePath, session.userKey) > 0;
  folderPer_->setChecked(asRead_);
}

void CPropertyOptionUserManagement::Write() {
  const Session& session = CurrentSession();
  // Nothing is written with no database open or with the box unchanged since the last read or
  // write.
  if (session.databasePath.empty() || folderPer_->isChecked() == asRead_) return;
  // asRead_ is updated only when SetDBParam returns 1, so after a failure the next Write tries
  // again.
  if (SetDBParam(kFolderPermissionParam, folderPer_->isChecked() ? "1" : "0", session.databasePath,
                 session.userKey) == 1)
    asRead_ = folderPer_->isChecked();
}

// ---- The sheet -------------------------------------------------------------

namespace {

// The tree's pictures by their place in the strip.
enum TreePicture {
  kPictureGeneralPreferences,
  kPictureGeneral,
  kPictureStartup,
  kPictureBackUp,
  kPictureKeyboard,
  kPictureHotkeys,
  kPictureSecurity,
  kPictureUsers
};

enum class SheetPages { All, BackUpAlone, StartupAlone };

void RunSheet(SheetPages pages, QWidget* parent) {
  // Without a GUI the sheet is not shown.
  if (!CPasswordManagerDLLApp::Instance().EnsureGui()) return;
  const platform::ImageList pictures = LoadImageStrip(ImageStrip::OptionsTree);
  CTreePropSheet sheet(Text(kStrOptionsCaption), Text(kStrOptionsSelectChild), parent);
  sheet.SetTreeWidth(160);
  // Looks up both pictures of a page by their place in the strip and hands them to AddPage.
  auto add = [&](CPropertyPage* page, TreePicture picture, TreePicture parentPicture) {
    sheet.AddPage(page, pictures.Icon(picture), pictures.Icon(parentPicture));
  };
  const bool all = pages == SheetPages::All;
  // Pages are added in this order; the three single-page modes reuse the same page classes.
  if (all) add(new CPropertyOptionGeneral, kPictureGeneral, kPictureGeneralPreferences);
  if (all || pages == SheetPages::StartupAlone)
    add(new CPropertyOptionStartup, kPictureStartup, kPictureGeneralPreferences);
  if (all || pages == SheetPages::BackUpAlone) {
    auto* backUp = new CPropertyOptionBackUp;
    add(backUp, kPictureBackUp, kPictureGeneralPreferences);
    // In the single-page mode for Backup, that page is made the active one.
    if (!all) sheet.SetActivePage(backUp);
  }
  if (all) {
    add(new CPropertyKeyboardGeneral, kPictureKeyboard, kPictureKeyboard);
    add(new CPropertyHotkey, kPictureHotkeys, kPictureKeyboard);
    add(new CPropertyOptionSecurity1, kPictureSecurity, kPictureSecurity);
    // The Secret Service page shares the Security picture.
    add(new CPropertyOptionSecretService, kPictureSecurity, kPictureSecurity);
    add(new CPropertyOptionUserManagement, kPictureUsers, kPictureUsers);
  }
  // The sheet is at least 640 by 420, or larger when its size hint asks for it.
  sheet.resize(sheet.sizeHint().expandedTo(QSize(640, 420)));
  platform::RunModal(sheet);
}

}  // namespace

// All pages, including the ones that need the session's database.
void RunOptionsSheet(QWidget* parent) { RunSheet(SheetPages::All, parent); }

void RunBackUpOptionsSheet(QWidget* parent) { RunSheet(SheetPages::BackUpAlone, parent); }

void RunStartupOptionsSheet(QWidget* parent) { RunSheet(SheetPages::StartupAlone, parent); }

}  // namespace keyward
