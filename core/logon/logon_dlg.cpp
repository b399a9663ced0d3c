/*
 * Builds and runs the log-on dialog. The constructor lays out the user list, password box, options
 * button, Caps Lock warning, buttons and keyboard panel, then fills the list and applies the
 * stored show-password and show-keyboard settings. Choosing a user and toggling options write back
 * to the program's settings file. OK passes the typed password to CheckLogOnPassword and closes
 * the dialog only when it is confirmed, keeping the user key and user id for RunLogOnDialog to
 * return.
 */
#include "core/logon/logon_dlg.h"

#include <QComboBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/crypto/encryption.h"
#include "core/db/params.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/app.h"
#include "core/frame/constants.h"
#include "core/frame/settings.h"
#include "core/logon/logon_check.h"
#include "core/logon/menu_edit.h"
#include "core/logon/users.h"
#include "core/options/db_properties_dlg.h"
#include "core/options/help.h"
#include "core/options/options_pages.h"
#include "core/resources/ids.h"
#include "core/resources/pictures.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"
#include "core/tools/secure_keyboard_panel.h"
#include "platform/gui/edit_box.h"
#include "platform/gui/key_state.h"
#include "platform/gui/look.h"
#include "platform/gui/modal.h"
#include "platform/gui/popup_menu.h"
#include "platform/msgbox.h"
#include "platform/secure_memory.h"
#include "platform/text.h"

namespace keyward {
namespace {

// How much taller the window is with the keyboard panel shown.
constexpr int kKeyboardHeight = 145;
constexpr int kHelpContext = 1090;
constexpr char kCaption[] = "Log On to Zorvik PM";

// Loads a resource string by id and decodes it into display text.
QString Text(int stringId) { return platform::DecodeText(LoadString(stringId)); }

// Settings of the dialog live in the program's own settings file.
int ReadGeneral(const char* key, int defaultValue) {
  // The settings file is selected before every read and write, so each one reaches the program's
  // own file whichever file was selected before.
  SetSettingsFile(GetIniFilePath());
  return ReadSettingInt(kSectionGeneral, key, defaultValue);
}

void WriteGeneral(const char* key, int value) {
  SetSettingsFile(GetIniFilePath());
  WriteSettingInt(kSectionGeneral, key, value);
}

}  // namespace

CLogOnDlg::CLogOnDlg(const std::string& dbPath, QWidget* parent) : QDialog(parent), dbPath_(dbPath) {
  setObjectName(QString::number(ids::kLogOnDialog));
  setWindowFlag(Qt::WindowStaysOnTopHint);
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);

  auto* banner = new QLabel(this);
  banner->setObjectName(QString::number(ids::kLogOnBanner));
  banner->setPixmap(QPixmap::fromImage(LoadBitmapResource(kBitmapLogOnBanner)));
  banner->setAlignment(Qt::AlignCenter);

  auto* userLabel = new QLabel(tr("&Login:"), this);
  userLabel->setObjectName(QString::number(ids::kLogOnUserLabel));
  users_ = new QComboBox(this);
  users_->setObjectName(QString::number(ids::kLogOnUserList));
  users_->setIconSize(QSize(16, 16));
  userLabel->setBuddy(users_);

  auto* passwordLabel = new QLabel(tr("&Password:"), this);
  passwordLabel->setObjectName(QString::number(ids::kLogOnPasswordLabel));
  password_ = new CMenuEdit(this);
  password_->setObjectName(QString::number(ids::kLogOnPassword));
  passwordLabel->setBuddy(password_);
  options_ = new QToolButton(this);
  options_->setObjectName(QString::number(ids::kLogOnOptions));
  options_->setIcon(LoadIconResource(kIconOptions));
  options_->setIconSize(QSize(16, 16));
  options_->setAutoRaise(true);
  options_->setToolTip(tr("Options"));

  capsWarning_ = new QLabel(
      tr("Caps Lock is On. Having Caps Lock on may cause you to enter your password incorrectly."), this);
  capsWarning_->setObjectName(QString::number(ids::kLogOnCapsWarning));
  capsWarning_->setWordWrap(true);
  capsWarning_->setVisible(false);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(ids::kOk));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(ids::kCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &CLogOnDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  keyboardFrame_ = new QFrame(this);
  keyboardFrame_->setFrameShape(QFrame::StyledPanel);
  keyboard_ = new SecureKeyboardPanel(keyboardFrame_);
  keyboard_->SetTarget(password_);
  auto* frameLayout = new QVBoxLayout(keyboardFrame_);
  frameLayout->setContentsMargins(4, 4, 4, 4);
  frameLayout->addWidget(keyboard_);

  auto* fields = new QGridLayout;
  fields->addWidget(userLabel, 0, 0);
  fields->addWidget(users_, 0, 1, 1, 2);
  fields->addWidget(passwordLabel, 1, 0);
  fields->addWidget(password_, 1, 1);
  fields->addWidget(options_, 1, 2);
  fields->addWidget(capsWarning_, 2, 1, 1, 2);
  fields->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(banner);
  layout->addLayout(fields);
  layout->addStretch(1);
  layout->addWidget(buttons);
  layout->addWidget(keyboardFrame_);
  // The panel takes exactly the height the window grows by.
  keyboardFrame_->setFixedHeight(kKeyboardHeight - layout->spacing());

  setTabOrder(users_, password_);
  setTabOrder(password_, options_);
  setTabOrder(options_, buttons->button(QDialogButtonBox::Ok));
  setTabOrder(buttons->button(QDialogButtonBox::Ok), buttons->button(QDialogButtonBox::Cancel));

  connect(users_, &QComboBox::activated, this, &CLogOnDlg::OnCbnSelchangeUserList);
  connect(options_, &QToolButton::clicked, this, &CLogOnDlg::OnBnClickedOptions);
  password_->installEventFilter(this);
  users_->installEventFilter(this);

  FillUserList();
  // The width is at least 360, and the height is the natural one with the keyboard panel still
  // visible.
  resize(qMax(sizeHint().width(), 360), sizeHint().height());
  keyboardShown_ = true;  // the panel starts shown; the setting decides below
  // Order matters here: keyboardShown_ must be true before ApplyShowKeyboard, which resizes only
  // when the setting differs; with the setting at 0 it hides the panel and takes 145 off the
  // height just set.
  ApplyShowPassword(false);
  ApplyShowKeyboard(false);
  platform::ApplyPaintTheme(GetThemeSetting(GetIniFilePath()));
  // Sets the warning from the Caps Lock state at opening; later changes arrive through key
  // releases.
  UpdateCapsWarning();
  setWindowTitle(
      QStringLiteral("%1 (%2)").arg(kCaption, QFileInfo(QString::fromStdString(dbPath_)).fileName()));
  password_->setFocus();
}

void CLogOnDlg::FillUserList() {
  const platform::ImageList pictures = LoadImageStrip(ImageStrip::UserPictures);
  const int lastUser = ReadGeneral("lastuserid", 1);
  users_->clear();
  try {
    // The list depends on the database version. A database error is reported as a message and
    // leaves the list empty or only partly filled.
    const int dbVersion = GetDBParamInt("dbversion", dbPath_, Read(password_));
    db::Database db(dbPath_);
    for (const LogOnUser& user : db::ListLogOnUsers(db, dbVersion)) {
      users_->addItem(pictures.Icon(user.icon), platform::DecodeText(user.name), user.userId);
    }
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::MessageOnly, e, "");
  }
  // Example: a remembered id of 7 missing from a three-user list selects index 1; missing from a
  // one-user list, it selects index 0.
  int index = users_->findData(lastUser);
  // The remembered user is gone: the second of the list (the first when
  // there is no second).
  if (index < 0) index = users_->count() > 1 ? 1 : 0;
  // An empty list gets no current item, so currentData is invalid and selectedUserId_ becomes 0.
  users_->setCurrentIndex(users_->count() ? index : -1);
  selectedUserId_ = users_->currentData().toInt();
}

// Converts the box text back into the encoded string form that the key and database functions
// take.
std::string CLogOnDlg::Read(const QLineEdit* box) { return platform::EncodeText(box->text()); }

void CLogOnDlg::OnCbnSelchangeUserList(int index) {
  selectedUserId_ = users_->itemData(index).toInt();
  // The choice is remembered at once, so the next dialog opens on this user even if this log-on is
  // cancelled.
  WriteGeneral("lastuserid", selectedUserId_);
  password_->setFocus();
}

void CLogOnDlg::OnBnClickedOptions() {
  QMenu menu(this);
  menu.setObjectName(QString::number(ids::kLogOnOptionsMenu));
  // Each action carries its command id as data, so the chosen action maps straight back to
  // OnCommand.
  auto add = [&](int command, bool checkable, bool checked, bool enabled) {
    QAction* action = menu.addAction(Text(command));
    action->setData(command);
    action->setCheckable(checkable);
    action->setChecked(checked);
    action->setEnabled(enabled);
  };
  add(kCmdKeyboard, true, keyboardShown_, true);
  // Show password is checked whenever the box is not masked.
  add(kCmdShowPassword, true, !platform::HasPasswordStyle(password_), true);
  add(kCmdStartupOptions, false, false, true);
  add(kCmdProperties, false, false, true);
  // Nothing happens when the menu is dismissed without a choice.
  if (QAction* chosen = platform::TrackPopupMenu(menu, QCursor::pos())) OnCommand(chosen->data().toInt());
}

void CLogOnDlg::OnCommand(int command) {
  if (command == kCmdKeyboard) ApplyShowKeyboard(true);
  if (command == kCmdShowPassword) ApplyShowPassword(true);
  if (command == kCmdStartupOptions) {
    RunStartupOptionsSheet(this);
    password_->setFocus();
  }
  // Nobody is logged on yet: the properties are only shown.
  if (command == kCmdProperties) {
    RunDBProperties(dbPath_, "", true, this);
    password_->setFocus();
  }
}

void CLogOnDlg::ApplyShowPassword(bool toggle) {
  // The stored value is 0 for a masked box; toggling flips the value and saves it before it is
  // applied.
  int shown = ReadGeneral("showp", 0);
  if (toggle) {
    shown = shown ? 0 : 1;
    WriteGeneral("showp", shown);
  }
  platform::SetPasswordStyle(password_, shown == 0);
  password_->setFocus();
}

void CLogOnDlg::ApplyShowKeyboard(bool toggle) {
  // Reads the stored choice, flips and saves it when toggling, and resizes only when it differs
  // from what is on screen.
  int shown = ReadGeneral("showkeyboard", 0);
  if (toggle) {
    shown = shown ? 0 : 1;
    WriteGeneral("showkeyboard", shown);
  }
  if ((shown != 0) != keyboardShown_) {
    // The target is taken before the frame is hidden: for example, 400 with the panel shown
    // becomes 255 hidden, and 255 becomes 400 when it is shown again.
    const int target = height() + (shown ? kKeyboardHeight : -kKeyboardHeight);
    keyboardFrame_->setVisible(shown != 0);
    layout()->activate();  // the new minimum height first
    resize(width(), target);
  }
  keyboardShown_ = shown != 0;
}

void CLogOnDlg::UpdateCapsWarning() {
  const std::optional<bool> caps = platform::CapsLockOn();
  // An unknown Caps Lock state hides the warning.
  capsWarning_->setVisible(caps.value_or(false));
}

bool CLogOnDlg::eventFilter(QObject* watched, QEvent* event) {
  // Key releases reach the focused child first, so the list and the password box are watched here
  // as well as in keyReleaseEvent.
  if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_CapsLock) {
    UpdateCapsWarning();
  }
  return QDialog::eventFilter(watched, event);
}

void CLogOnDlg::keyPressEvent(QKeyEvent* event) {
  // F1 opens the help topic instead of going to the dialog's default key handling.
  if (event->key() == Qt::Key_F1) {
    ShowHelpContext(kHelpContext);
    return;
  }
  QDialog::keyPressEvent(event);
}

void CLogOnDlg::keyReleaseEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_CapsLock) UpdateCapsWarning();
  QDialog::keyReleaseEvent(event);
}

void CLogOnDlg::accept() {
  selectedUserId_ = users_->currentData().toInt();
  std::string typed = Read(password_);
  try {
    // This call may run the destruction routine; a file wiped by it comes back as a wrong
    // password.
    const PasswordCheck check = CheckLogOnPassword(dbPath_, selectedUserId_, typed);
    if (check.status == PasswordCheck::Confirmed) {
      userKey_ = check.userKey;
      // Only a confirmed password closes the dialog. userKey_ is set first so that RunLogOnDialog
      // can read it.
      QDialog::accept();
    } else if (check.status == PasswordCheck::NoSuchUser) {
      // NoSuchUser closes nothing and shows nothing; only the focus returns to the password box.
      password_->setFocus();
    } else {
      // The dialog stays open for another try: a notice, not a failure.
      ShowWarning(LoadString(kStrWrongPassword));
      // A 200 ms pause follows each wrong password before the focus returns.
      QThread::msleep(200);
      // Typing the next try replaces the wrong one.
      password_->setFocus();
      password_->selectAll();
    }
  } catch (const db::DbException&) {
    ShowMessage("Error in function CLogOnDlg::OnOK()");
  }
  // The plain copy of the typed password is wiped on every path that reaches here, whether it was
  // confirmed or not.
  platform::WipeString(typed);
}

LogOnAnswer RunLogOnDialog(const std::string& dbPath) {
  // Without a GUI, an empty answer is returned at once.
  if (!CPasswordManagerDLLApp::Instance().EnsureGui()) return {};
  CLogOnDlg dialog(dbPath);
  const int result = platform::RunModal(dialog);
  // The answer is accepted only for a confirmed password, since accept() closes the dialog for
  // nothing else.
  return {result == QDialog::Accepted, dialog.UserKey(), dialog.SelectedUserId()};
}

}  // namespace keyward
