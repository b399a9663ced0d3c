/*
 * Ties the database session to the window's views. A folder tree and an object list sit in a
 * splitter, and a stacked widget swaps in the lock pane while the window is locked. The search box
 * is on the toolbar, and the one-time code and the object count are in the status bar. LogOn is
 * where a session starts: it calls OpenDB and fills session_. ShowSession then pushes the session,
 * or none, into every view, and Refresh decides which actions are enabled. Lock keeps only the
 * path and user id and forgets the session; EnsureOpen guards each command by unlocking on demand.
 * Most commands call a library function found by name, clearing its error count first and reading
 * ReportedAnError after, since the library shows its own messages.
 */
#include "host/window/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidgetItem>
#include <QUrl>
#include <QVBoxLayout>

#include "host/database_file.h"
#include "host/password_input.h"
#include "host/window/file_association.h"
#include "host/window/folder_tree.h"
#include "host/window/import_dialog.h"
#include "host/window/lock_pane.h"
#include "host/window/master_password_dialog.h"
#include "host/window/move_to_folder_dialog.h"
#include "host/window/object_list.h"
#include "host/window/one_time_code_label.h"
#include "host/window/password_report_dialog.h"
#include "host/window/pictures.h"
#include "host/window/restore_dialog.h"
#include "host/window/search_box.h"
#include "host/window/settings.h"
#include "host/window/template_chooser.h"
#include "host/window/tray_icon.h"
#include "host/window/users_dialogs.h"
#include "host/window/view_support.h"
#include "platform/gui/shell.h"
#include "platform/msgbox.h"
#include "platform/secure_memory.h"

namespace host {
namespace {

// The caption shown after the file and user name in the title.
const QString kProductName = QString::fromLatin1(kMessageCaption);
// The help page the window opens: the program at a glance.
constexpr int kHelpContextMainWindow = 1040;
// Used when "clearcbseconds" is not set.
constexpr int kClearClipboardDefaultSeconds = 30;
constexpr int kIconCopy = 2002;
constexpr int kIconDatabase = 355;
constexpr int kIconWebForm = 2009;
// Pictures of the library's object strip the toolbar borrows.
constexpr int kPictureKey = 25;
constexpr int kPictureBrowser = 34;
constexpr int kPictureEditor = 83;
constexpr int kPictureUsers = 112;
constexpr int kPictureLock = 126;
constexpr int kPictureDelete = 135;

// Operations the web forms manager hands back that fill the form shown in a
// browser now: without one here, the object opens in the editor instead.
bool FillsCurrentForm(int code) { return code == 2 || code == 7; }

// Where window placements live, one group per window.
const QString kPlacementCompany = QString::fromLatin1(kWindowSettingsCompany);
const QString kPlacementProduct = QString::fromLatin1(kWindowSettingsProduct);
const QString kPlacementGroup = QString::fromLatin1(kWindowSettingsGroup);

// The file name in the local 8-bit encoding that QFile uses, as the library's functions take it.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Ends every dialog on screen as its Cancel would, the innermost modal one
// first (a box its Cancel raises is answered in turn): a locked session
// leaves no value shown and no dialog that could still save. A dialog that
// refuses Cancel is hidden, which ends its modal run all the same.
void CancelOpenDialogs() {
  // Bounds the first loop, so a modal widget that stays active after reject and hide cannot hold
  // it forever.
  constexpr int kMostNested = 64;
  for (int i = 0; i < kMostNested; ++i) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) break;
    // reject ends a dialog's modal run. A modal widget that is not a dialog, or one still shown,
    // is hidden.
    if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    if (modal->isVisible()) modal->hide();
  }
  // Second pass: visible dialogs that were not modal, which activeModalWidget never returned.
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(widget);
    if (dialog == nullptr || !dialog->isVisible()) continue;
    dialog->reject();
    if (dialog->isVisible()) dialog->hide();
  }
}

// The bar that says the open database has no master password, with the
// button that sets one ("setMasterPassword").
QFrame* MakeNoPasswordBar(QWidget* parent) {
  // The bar starts hidden; ShowSession shows it for an open session with no password.
  auto* bar = new QFrame(parent);
  bar->setObjectName(QStringLiteral("noPasswordBar"));
  bar->setFrameShape(QFrame::StyledPanel);
  // Without this, the palette's Window colour would not be painted behind the bar.
  bar->setAutoFillBackground(true);
  QPalette warning = bar->palette();
  warning.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xce));
  warning.setColor(QPalette::WindowText, QColor(0x3d, 0x2f, 0x00));
  bar->setPalette(warning);
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(10, 6, 10, 6);
  auto* text =
      new QLabel(QObject::tr("This database has no master password: anyone who can read the file can "
                             "open it, and Lock asks for nothing."),
                 bar);
  text->setWordWrap(true);
  layout->addWidget(text, 1);
  // The constructor connects this button by its object name.
  auto* button = new QPushButton(QObject::tr("&Set a Master Password..."), bar);
  button->setObjectName(QStringLiteral("setMasterPassword"));
  layout->addWidget(button);
  return bar;
}

}  // namespace

// Builds the toolbar, the views and the status bar and wires every signal. It then restores the
// saved placement, fills the recent files menu and shows the still empty session before the
// options apply, so auto-lock and the tray icon follow the settings from the start.
MainWindow::MainWindow(const Library& lib, QWidget* parent)
    : QMainWindow(parent),
      lib_(lib),
      recent_(lib),
      clipboard_(this),
      splitter_(new QSplitter(Qt::Horizontal, this)),
      folders_(new FolderTree(lib, splitter_)),
      objects_(new ObjectList(lib, splitter_)),
      search_(new SearchBox(this)),
      count_(new QLabel(this)),
      oneTimeCode_(new OneTimeCodeLabel(lib, this)),
      noPasswordBar_(MakeNoPasswordBar(this)),
      views_(new QStackedWidget(this)),
      lockPane_(new LockPane(this)),
      backups_(lib),
      tray_(nullptr) {
  setObjectName(QStringLiteral("MainWindow"));
  setWindowIcon(LibraryIcon(lib, kIconDatabase));
  auto* toolbar = addToolBar(tr("Main"));
  actions_ = MakeWindowActions(*this, *toolbar);
  // The desktop theme's pictures, else the library's own.
  const platform::ImageList objectIcons = LoadLibraryStrip(lib, "BitmapAccountsIco");
  const struct {
    QAction* action;
    const char* themeName;
    QIcon fallback;
  } kIcons[] = {
      {actions_.lock, "system-lock-screen", objectIcons.Icon(kPictureLock)},
      {actions_.copyUserName, "system-users", objectIcons.Icon(kPictureUsers)},
      {actions_.copyPassword, "dialog-password", objectIcons.Icon(kPictureKey)},
      {actions_.copyAddress, "edit-copy", LibraryIcon(lib, kIconCopy)},
      {actions_.openAddress, "internet-web-browser", objectIcons.Icon(kPictureBrowser)},
      {actions_.openObject, "document-edit", objectIcons.Icon(kPictureEditor)},
      {actions_.deleteObjects, "edit-delete", objectIcons.Icon(kPictureDelete)},
      {actions_.webForms, "network-workgroup", LibraryIcon(lib, kIconWebForm)},
      {actions_.properties, "document-properties", LibraryIcon(lib, kIconDatabase)},
  };
  // QIcon::fromTheme takes the theme's picture when the desktop has one, else the fallback.
  for (const auto& icon : kIcons)
    icon.action->setIcon(QIcon::fromTheme(QString::fromLatin1(icon.themeName), icon.fallback));

  auto* spacer = new QWidget(toolbar);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The expanding spacer pushes the search box to the right end of the toolbar.
  toolbar->addWidget(spacer);
  search_->setMinimumWidth(260);
  search_->setMaximumWidth(360);
  toolbar->addWidget(search_);

  folders_->setObjectName(QStringLiteral("folders"));
  objects_->setObjectName(QStringLiteral("objects"));
  splitter_->setObjectName(QStringLiteral("splitter"));
  splitter_->addWidget(folders_);
  splitter_->addWidget(objects_);
  // Only the object list grows when the window is resized; the tree keeps its width, which starts
  // at 240 px.
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setSizes({240, 720});
  // Over the views while the open database has no master password.
  noPasswordBar_->hide();
  // Found by the object name MakeNoPasswordBar gives the button; a different name would leave
  // nothing to connect.
  connect(noPasswordBar_->findChild<QPushButton*>(QStringLiteral("setMasterPassword")), &QPushButton::clicked,
          this, &MainWindow::SetMasterPassword);
  auto* central = new QWidget(this);
  auto* centralLayout = new QVBoxLayout(central);
  // No margins or spacing, so the bar sits flush over the views.
  centralLayout->setContentsMargins(0, 0, 0, 0);
  centralLayout->setSpacing(0);
  centralLayout->addWidget(noPasswordBar_);
  // The views, or the lock pane in their place while the window is locked.
  views_->setObjectName(QStringLiteral("views"));
  // ShowSession switches between the two by widget.
  views_->addWidget(splitter_);
  views_->addWidget(lockPane_);
  centralLayout->addWidget(views_, 1);
  setCentralWidget(central);
  // Enter or Unlock on the pane tries the typed password. The other-user button logs on with no
  // key given, as Unlock does.
  connect(lockPane_, &LockPane::unlockRequested, this, &MainWindow::UnlockWithTypedPassword);
  connect(lockPane_, &LockPane::otherUserRequested, this, &MainWindow::Unlock);

  count_->setObjectName(QStringLiteral("count"));
  // Permanent widgets stay at the right of the status bar while messages come and go.
  statusBar()->addPermanentWidget(oneTimeCode_);
  statusBar()->addPermanentWidget(count_);

  // The object list's context menu: the Edit menu's object commands.
  objects_->setContextMenuPolicy(Qt::ActionsContextMenu);
  // These are the same QAction objects as in the menus, so their enabled state is shared with the
  // context menu.
  objects_->addActions(actions_.objectMenu);
  // Enter and Delete act on the list only: the search box and the folder
  // tree keep their own.
  for (QAction* action : {actions_.openObject, actions_.deleteObjects}) {
    action->setShortcutContext(Qt::WidgetShortcut);
    objects_->addAction(action);
  }

  ConnectActions();
  // Choosing a folder in the tree shows it in the list and ends a search.
  connect(folders_, &FolderTree::folderChosen, this, &MainWindow::ShowFolder);
  // The tree moved the dropped objects already.
  connect(folders_, &FolderTree::objectsDropped, this, [this] {
    objects_->Reload();
    Refresh();
  });
  // Activating a row opens that object in the editor.
  connect(objects_, &ObjectList::objectActivated, this, &MainWindow::OpenObject);
  // Each change of selection updates which commands are enabled.
  connect(objects_, &ObjectList::selectionChanged, this, &MainWindow::Refresh);
  // Typing runs the search; confirming it stores the text in the history.
  connect(search_, &SearchBox::searchRequested, this, &MainWindow::RunSearch);
  connect(search_, &SearchBox::searchConfirmed, this, &MainWindow::KeepSearch);
  // resultsRequested moves the focus to the results. openResultRequested also opens the current
  // object when there is one.
  connect(search_, &SearchBox::resultsRequested, this, [this] { FocusResults(); });
  connect(search_, &SearchBox::openResultRequested, this, [this] {
    if (FocusResults()) OpenCurrentObject();
  });

  // Running out of idle time locks the window, just as the Lock command does.
  connect(&idleLock_, &IdleLock::idle, this, &MainWindow::Lock);
  tray_ = new TrayIcon(*this);

  resize(980, 640);
  // Called after resize, so a saved placement replaces the default size.
  RestorePlacement();
  FillRecentMenu();
  // With no session yet, ShowSession gives empty views and the "No database open" count.
  ShowSession();
  ApplyOptions();
}

MainWindow::~MainWindow() {
  // The backups are told first, while the session still exists; the session is forgotten last.
  backups_.Closing();
  // The library's dialogs copy too: the last value either put there goes.
  if (ReadIntSetting(lib_, kOptionsSection, "clearcbwhenexit", 0) != 0)
    platform::ClipboardGuard::ClearLastCopied();
  session_.Forget();
}

void MainWindow::PublishSessionTo(const SessionBlockNames& names) {
  // Replaces any earlier publisher and publishes the current state at once, as a log-on or a
  // withdrawal.
  publisher_ = std::make_unique<SessionPublisher>(names);
  PublishSession();
}

void MainWindow::PublishSession() {
  if (publisher_ == nullptr) return;
  if (!session_.IsOpen()) {
    // A closed session is withdrawn. Lock tells the publisher itself, so a lock is not a
    // withdrawal here.
    publisher_->Withdraw();
    return;
  }
  // The browser part then logs on by itself; the window works on.
  const std::string problem = publisher_->Publish(session_.path, session_.userId, session_.userKey);
  // A failed publish leaves the window as it is; it is only said in the status bar for 10 s.
  if (!problem.empty())
    statusBar()->showMessage(
        tr("The browser cannot share this log-on: %1").arg(QString::fromStdString(problem)), 10000);
}

// ---- opening and closing ----------------------------------------------

bool MainWindow::OpenDatabase(const QString& path) {
  if (browserNames_) {
    // With browser names set, a log-on the browser part holds for this file is reused: its key and
    // user open the database, and the key is wiped afterwards.
    if (auto browser = BrowserLogOnFor(LocalPath(path), *browserNames_)) {
      const bool open = LogOn(path, &browser->userKey, browser->userId);
      Wipe(browser->userKey);
      return open;
    }
  }
  return LogOn(path, nullptr, 0);
}

bool MainWindow::OpenDatabaseAs(const QString& path, const std::string& userKey, int userId) {
  return LogOn(path, &userKey, userId);
}

bool MainWindow::LogOn(const QString& path, const std::string* givenKey, int givenUserId) {
  // The absolute path is what the recent list, the session and the title keep.
  const QString absolute = QFileInfo(path).absoluteFilePath();
  const std::string file = LocalPath(absolute);
  // Opening a missing file would make an empty one under its name.
  if (!FileExists(file)) {
    ShowWindowMessage(tr("The database %1 does not exist.\nIt may have been moved, renamed or deleted.")
                          .arg(QDir::toNativeSeparators(absolute)),
                      platform::MB_ICONWARNING);
    // A missing file leaves the recent list, and the menu is filled again.
    recent_.Remove(absolute);
    FillRecentMenu();
    return false;
  }
  // No given key passes empty text, a given but empty key passes the text "NULL", and otherwise
  // the key is passed. The flag in the call below tells OpenDB whether a key was given.
  OutString key(lib_, givenKey == nullptr ? "" : givenKey->empty() ? "NULL" : givenKey->c_str());
  int userId = givenUserId;
  int result = 0;
  // Zeroed before the call; copied into the session only on success.
  int rights[KW_RIGHTS_COUNT] = {};
  // This message has no timeout: it stays until clearMessage on success or until the failure
  // message replaces it.
  statusBar()->showMessage(tr("Opening %1...").arg(QFileInfo(absolute).fileName()));
  // A count left from before is not this log-on's.
  lib_.ForgetReportedErrors();
  // The backups hear of the log-on before the file is opened, and of the opened file after.
  backups_.LoggingOn(file);
  lib_.Find<KwOpenDBFn>("OpenDB")(file.c_str(), key.get(), &userId, &result, givenKey != nullptr ? 1 : 0,
                                  rights);
  // A refused file was reported by the library itself (damaged, newer,
  // locked, read-only); a cancelled log-on needs no word.
  if (result != 1 || lib_.ReportedAnError()) {
    statusBar()->showMessage(tr("%1 was not opened.").arg(QFileInfo(absolute).fileName()), 5000);
    return false;
  }
  // The old session is forgotten only now, so a failed or cancelled log-on leaves the open
  // database as it was.
  session_.Forget();
  lockedPath_.clear();
  // The library's search cache is emptied for the new session.
  lib_.Find<KwForgetSearchCacheFn>("KwForgetSearchCache")();
  session_.path = file;
  session_.userKey = key.str();
  session_.userId = userId;
  // The first scheme's key is the password itself; the others are asked.
  session_.noPassword = session_.userKey.empty() ||
                        lib_.Find<KwUserHasPasswordFn>("KwUserHasPassword")(file.c_str(), userId) == 0;
  // The rights OpenDB filled are kept in the session for later calls that take them.
  std::copy(std::begin(rights), std::end(rights), session_.rights);
  recent_.Add(absolute);
  FillRecentMenu();
  // Search state starts afresh. ShowSession then fills the views, and the history is read with the
  // session filled above.
  search_->Reset();
  searching_ = false;
  ShowSession();
  LoadSearchHistory();
  statusBar()->clearMessage();
  PublishSession();
  backups_.Opened(file);
  // Comes last, since ArmAutoLock arms only for an open session.
  ArmAutoLock();
  return true;
}

// Unlike Lock, also clears the locked path and user.
void MainWindow::CloseDatabase() {
  backups_.Closing();
  idleLock_.Disarm();
  session_.Forget();
  lockedPath_.clear();
  lockedUserId_ = 0;
  // The library forgets its session state too, as it does on Lock.
  lib_.Find<KwForgetSessionFn>("KwForgetSession")();
  search_->Reset();
  // The search history goes with the session.
  search_->SetHistory({});
  searching_ = false;
  ShowSession();
  PublishSession();
}

void MainWindow::Lock() {
  if (!session_.IsOpen()) return;
  // First, while the session still stands: what Cancel does (taking a new
  // object away again) belongs to the session; nothing is written after.
  CancelOpenDialogs();
  // Checked again, because the cancelled dialogs' code ran in between and may have closed the
  // session.
  if (!session_.IsOpen()) return;
  // Only the path and user are kept, for the lock pane and for logging on again.
  lockedPath_ = QFile::decodeName(session_.path.c_str());
  lockedUserId_ = session_.userId;
  idleLock_.Disarm();
  session_.Forget();
  lib_.Find<KwForgetSessionFn>("KwForgetSession")();
  search_->Reset();
  search_->SetHistory({});
  searching_ = false;
  ShowSession();
  // The publisher is told of the lock rather than withdrawn.
  if (publisher_ != nullptr) publisher_->Lock();
}

bool MainWindow::Unlock() {
  // When not locked, returns whether a session is open, without trying a log-on.
  if (!IsLocked()) return session_.IsOpen();
  // Logs on to the locked file with no key given.
  return LogOn(lockedPath_, nullptr, 0);
}

// Commands call this first: an open session passes, a locked window tries to unlock, and anything
// else fails.
bool MainWindow::EnsureOpen() { return session_.IsOpen() || (IsLocked() && Unlock()); }

void MainWindow::UnlockWithTypedPassword() {
  if (!IsLocked()) return;
  // Copied first, since a successful LogOn clears lockedPath_.
  const QString path = lockedPath_;
  const int userId = lockedUserId_;
  std::string typed = lockPane_->TakePassword();
  OutString key(lib_);
  lib_.ForgetReportedErrors();
  // KwCheckPassword gives 1 with the user's key in key, or 0 for a wrong password. Any other
  // result, when the library reported no error, is said as the user no longer being allowed to log
  // on.
  const int check = lib_.Find<KwCheckPasswordFn>("KwCheckPassword")(LocalPath(path).c_str(), userId,
                                                                    typed.c_str(), key.get());
  // The typed password is wiped once it is checked, whatever the result.
  platform::WipeString(typed);
  if (check == 1) {
    std::string userKey = key.str();
    const bool open = LogOn(path, &userKey, userId);
    // This copy is wiped whether or not the log-on succeeded.
    platform::WipeString(userKey);
    // A failed log-on that left the window locked is said on the pane.
    if (!open && IsLocked()) lockPane_->ShowProblem(tr("The database could not be opened."));
    return;
  }
  if (check == 0) {
    lockPane_->ShowProblem(tr("Wrong password. Type it again, or log on as another user."));
  } else if (!lib_.ReportedAnError()) {
    lockPane_->ShowProblem(tr("%1 may no longer log on to this database: log on as another user.")
                               .arg(NameOfUser(LocalPath(path), userId)));
  }
  // The focus goes back to the box for the next try.
  lockPane_->FocusPassword();
}

QString MainWindow::NameOfUser(const std::string& path, int userId) const {
  // Falls back to "user N", for example "user 3", when the library gives no name.
  OutString name(lib_);
  if (lib_.Find<KwGetUserNameFn>("KwGetUserName")(path.c_str(), userId, name.get()) == 1 &&
      !name.str().empty())
    return DecodeField(name.str());
  return tr("user %1").arg(userId);
}

QString MainWindow::UserName() const { return NameOfUser(session_.path, session_.userId); }

bool MainWindow::ShowsNoPasswordBar() const { return !noPasswordBar_->isHidden(); }

void MainWindow::ShowSession() {
  // Pushes the session, or none, into every view and sets the bar, the title, the lock action and
  // the visible page from it; Refresh and sessionChanged follow.
  const bool open = session_.IsOpen();
  noPasswordBar_->setVisible(open && session_.noPassword);
  // The tree gets a null session when the database is closed or locked, and then shows no folders.
  folders_->Show(open ? &session_ : nullptr);
  objects_->SetSession(open ? &session_ : nullptr);
  if (open) {
    // Runs after folders_->Show, so the list shows the folder the tree selected for this session.
    ShowFolder(folders_->CurrentFolder());
  } else {
    objects_->clear();
  }
  if (open) {
    // The title joins the file name, the user name and the product caption with " - ".
    setWindowTitle(
        tr("%1 - %2 - %3")
            .arg(QFileInfo(QFile::decodeName(session_.path.c_str())).fileName(), UserName(), kProductName));
  } else if (IsLocked()) {
    setWindowTitle(tr("%1 (locked) - %2").arg(QFileInfo(lockedPath_).fileName(), kProductName));
  } else {
    setWindowTitle(kProductName);
  }
  // One action both locks and unlocks; its text says which.
  actions_.lock->setText(IsLocked() ? tr("&Unlock...") : tr("&Lock"));
  if (IsLocked()) {
    lockPane_->ShowLocked(lockedPath_, NameOfUser(LocalPath(lockedPath_), lockedUserId_));
    views_->setCurrentWidget(lockPane_);
    lockPane_->FocusPassword();
  } else {
    views_->setCurrentWidget(splitter_);
  }
  Refresh();
  // Listeners hear of every change: opened, closed or locked.
  emit sessionChanged();
}

void MainWindow::ShowFolder(int folderId) {
  if (!session_.IsOpen()) return;
  if (searching_) {
    // Choosing a folder ends the search.
    search_->Reset();
    searching_ = false;
  }
  // kAllObjects (-1) lists every object.
  if (folderId == FolderTree::kAllObjects) {
    objects_->ShowAllObjects();
  } else if (folderId > 0) {
    objects_->ShowFolder(folderId);
  }
  Refresh();
}

void MainWindow::RunSearch(const QString& text) {
  if (!session_.IsOpen()) return;
  // Emptying the search text while searching returns to the folder; while not searching, it
  // changes nothing.
  if (text.isEmpty()) {
    if (!searching_) return;
    searching_ = false;
    ShowFolder(folders_->CurrentFolder());
    return;
  }
  // A non-empty text shows its matches, and the count calls them found.
  searching_ = true;
  objects_->ShowSearch(text);
  Refresh();
}

bool MainWindow::FocusResults() {
  // An empty list gives false. With no current row, the first becomes current, and the result says
  // whether an object is current then.
  if (objects_->topLevelItemCount() == 0) return false;
  if (objects_->currentItem() == nullptr) objects_->setCurrentItem(objects_->topLevelItem(0));
  objects_->setFocus(Qt::OtherFocusReason);
  return objects_->CurrentObject() != 0;
}

void MainWindow::KeepSearch(const QString& text) {
  if (!session_.IsOpen()) return;
  const std::string bytes = text.toStdString();
  // Stored as UTF-8 bytes, and the history is read back so the box shows the new entry at once.
  lib_.Find<KwAddSearchHistoryFn>("KwAddSearchHistory")(session_.path.c_str(), session_.userKey.c_str(),
                                                        session_.userId, bytes.c_str());
  LoadSearchHistory();
}

void MainWindow::LoadSearchHistory() {
  QStringList texts;
  OutString lines(lib_);
  if (lib_.Find<KwListSearchHistoryFn>("KwListSearchHistory")(session_.path.c_str(), session_.userKey.c_str(),
                                                              session_.userId, lines.get())) {
    for (const auto& record : SplitRecords(lines.str())) {
      // The first field of each record is one search text.
      if (!record.empty()) texts << DecodeField(record[0]);
    }
  }
  search_->SetHistory(texts);
}

QString MainWindow::CountText() const { return count_->text(); }

void MainWindow::Refresh() {
  const bool open = session_.IsOpen();
  // needDatabase and needObject are action groups filled by MakeWindowActions; this only decides
  // whether they are enabled.
  for (QAction* action : actions_.needDatabase) action->setEnabled(open);
  // Lock stays enabled while locked, when it reads Unlock.
  actions_.lock->setEnabled(open || IsLocked());
  const bool chosen = open && objects_->CurrentObject() != 0;
  for (QAction* action : actions_.needObject) action->setEnabled(chosen);
  // The one-time code label follows the current object, and Copy One-Time Code is enabled only
  // when it found a field.
  oneTimeCode_->ShowObject(open ? &session_ : nullptr, chosen ? objects_->CurrentObject() : 0);
  actions_.copyOneTimeCode->setEnabled(oneTimeCode_->HasField());
  // Delete takes the whole selection, with or without a current row.
  const bool selection = open && (chosen || !objects_->SelectedObjects().isEmpty());
  actions_.deleteObjects->setEnabled(selection);
  actions_.moveObjects->setEnabled(selection);
  // The search box works only with an open session.
  search_->setEnabled(open);
  // "All objects" is no folder to rename or delete; a new folder goes under the top one.
  const bool folderChosen = open && folders_->CurrentFolder() > 0;
  actions_.renameFolder->setEnabled(folderChosen);
  actions_.deleteFolder->setEnabled(folderChosen);
  if (!open) {
    count_->setText(IsLocked() ? tr("Locked") : tr("No database open"));
  } else {
    const int count = objects_->ObjectCount();
    // Example: 1 gives "1 object", and 12 while searching gives "12 objects found".
    const QString objects = count == 1 ? tr("1 object") : tr("%1 objects").arg(count);
    count_->setText(searching_ ? tr("%1 found").arg(objects) : objects);
  }
}

void MainWindow::FillRecentMenu() {
  QMenu* menu = actions_.recentFiles;
  menu->clear();
  const QStringList files = recent_.List();
  for (int i = 0; i < files.size(); ++i) {
    const QString& file = files[i];
    // Example: the second file reads "&2 /path", so Alt+2 opens it. Each action keeps its own copy
    // of the path.
    QAction* action =
        menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(file)));
    connect(action, &QAction::triggered, this, [this, file] { OpenDatabase(file); });
  }
  menu->setEnabled(!files.isEmpty());
}

// ---- files -----------------------------------------------------------

void MainWindow::NewDatabase() {
  const QString path = QFileDialog::getSaveFileName(this, tr("New Database"), QString(),
                                                    tr("Password databases (*.zorvik);;All files (*)"));
  // A cancelled file dialog gives an empty path.
  if (!path.isEmpty()) NewDatabaseAt(path);
}

bool MainWindow::NewDatabaseAt(const QString& path) {
  // The password comes first: a cancelled question makes no file.
  MasterPasswordDialog ask(true, this);
  if (ask.exec() != QDialog::Accepted) return false;
  std::string password = ask.Password();
  std::string written;
  try {
    // The file dialog asked before replacing a file.
    written = WriteNewDatabase(lib_, LocalPath(path), true);
  } catch (const std::exception& e) {
    // The password was already taken, so it is wiped on every way out; ProtectAndOpen wipes it on
    // the other paths.
    Wipe(password);
    ShowWindowMessage(tr("The database could not be made: %1").arg(QString::fromLocal8Bit(e.what())),
                      platform::MB_ICONWARNING);
    return false;
  }
  // Opens the path WriteNewDatabase returned.
  return ProtectAndOpen(QFile::decodeName(written.c_str()), password);
}

bool MainWindow::OpenFreshDatabase(const QString& path) {
  MasterPasswordDialog ask(true, this);
  if (ask.exec() != QDialog::Accepted) {
    // Made a moment ago from the image: it holds nothing yet.
    QFile::remove(path);
    return false;
  }
  std::string password = ask.Password();
  return ProtectAndOpen(path, password);
}

bool MainWindow::ProtectAndOpen(const QString& path, std::string& password) {
  // An empty password opens the database unprotected, and the no-password bar shows.
  if (password.empty()) return OpenDatabase(path);
  const std::string file = LocalPath(path);
  // The administrator of a new database has the empty password.
  lib_.ForgetReportedErrors();
  // Changes user 1's password from empty to the new one.
  const int set = lib_.Find<KwChangePasswordFn>("KwChangePassword")(file.c_str(), 1, "", password.c_str());
  const bool reported = lib_.ReportedAnError();
  if (!set || reported) {
    Wipe(password);
    // Said by the library; the database opens without a password, and the
    // bar offers to set one again.
    return OpenDatabase(path);
  }
  // Logs on as user 1 with the password given as the key.
  const bool open = OpenDatabaseAs(path, password, 1);
  Wipe(password);
  return open;
}

void MainWindow::SetMasterPassword() {
  // Only for an open session that has no password yet.
  if (!EnsureOpen() || !session_.noPassword) return;
  MasterPasswordDialog ask(false, this);
  if (ask.exec() != QDialog::Accepted) return;
  std::string password = ask.Password();
  lib_.ForgetReportedErrors();
  const int set = lib_.Find<KwChangePasswordFn>("KwChangePassword")(session_.path.c_str(), session_.userId,
                                                                    "", password.c_str());
  const bool reported = lib_.ReportedAnError();
  if (set && !reported) {
    // The first scheme's values are under the new key now (the password is
    // the key); the others keep the database's key.
    if (session_.userKey.empty()) session_.userKey = password;
    // The session now counts as protected: the bar goes, and the browser part gets the new key.
    session_.noPassword = false;
    PublishSession();
    ShowSession();
    statusBar()->showMessage(tr("The master password was set."), 5000);
  }
  // Wiped whether or not it was set.
  Wipe(password);
}

void MainWindow::ChooseDatabase() {
  const QString path = QFileDialog::getOpenFileName(this, tr("Open Database"), QString(),
                                                    tr("Password databases (*.zorvik);;All files (*)"));
  if (!path.isEmpty()) OpenDatabase(path);
}

void MainWindow::ImportLogins() {
  if (!EnsureOpen()) return;
  const QString path = QFileDialog::getOpenFileName(this, tr("Import Logins"), QString(),
                                                    tr("Exported logins (*.csv *.json);;All files (*)"));
  if (!path.isEmpty()) ImportLoginsFrom(path);
}

bool MainWindow::ImportLoginsFrom(const QString& exportPath) {
  if (!EnsureOpen()) return false;
  // The dialog runs the import itself; a rejected dialog leaves nothing to report.
  ImportDialog dialog(lib_, session_, exportPath, this);
  if (dialog.exec() != QDialog::Accepted) return false;
  // New folders may have come with the logins.
  ShowSession();
  const ImportCounts& counts = dialog.Counts();
  // An empty folder name means the top folder, as the dialog's placeholder says.
  const QString folder = dialog.FolderName().isEmpty() ? tr("the top folder") : dialog.FolderName();
  QString text = counts.imported == 1
                     ? tr("1 login was imported into %1.").arg(folder)
                     : tr("%1 logins were imported into %2.").arg(counts.imported).arg(folder);
  if (counts.duplicates > 0)
    text += counts.duplicates == 1 ? tr(" 1 was here already and was skipped.")
                                   : tr(" %1 were here already and were skipped.").arg(counts.duplicates);
  // At most 10 left-out lines are listed: 13 give 10 lines and "(and 3 more)".
  if (!counts.leftOut.isEmpty()) {
    text += tr("\n\nLeft out:\n") + counts.leftOut.mid(0, 10).join('\n');
    if (counts.leftOut.size() > 10) text += tr("\n(and %1 more)").arg(counts.leftOut.size() - 10);
  }
  text +=
      tr("\n\n%1 holds every password in the clear. Wipe it now?").arg(QDir::toNativeSeparators(exportPath));
  // The status bar keeps the count after the question is answered.
  statusBar()->showMessage(tr("%1 logins imported.").arg(counts.imported), 5000);
  // Only Yes wipes the export file.
  if (ShowWindowMessage(text, platform::MB_YESNO | platform::MB_ICONWARNING) == platform::IDYES) {
    const std::string file = LocalPath(exportPath);
    lib_.ForgetReportedErrors();
    // Success is said only when the library wiped the file and reported no error.
    if (lib_.Find<KwWipeNamedFileFn>("KwWipeNamedFile")(file.c_str(), 1) == 1 && !lib_.ReportedAnError())
      statusBar()->showMessage(tr("The export file was wiped."), 5000);
  }
  return true;
}

void MainWindow::ExportLogins() {
  if (!EnsureOpen()) return;
  // The file dialog does not ask before replacing a file; ExportLoginsTo asks its own question
  // before anything is written.
  const QString path = QFileDialog::getSaveFileName(this, tr("Export Logins"), QString(),
                                                    tr("CSV files (*.csv);;All files (*)"), nullptr,
                                                    QFileDialog::DontConfirmOverwrite);
  if (!path.isEmpty()) ExportLoginsTo(path);
}

bool MainWindow::ExportLoginsTo(const QString& outPath) {
  if (!EnsureOpen()) return false;
  const QString shown = QDir::toNativeSeparators(outPath);
  // No is the default button.
  if (ShowWindowMessage(tr("%1 will hold every password of the database in the clear: anyone who reads the "
                           "file reads them. It is made readable by you only; wipe it (Tools > Wipe File) as "
                           "soon as it has been used.\n\nExport the logins?")
                            .arg(shown),
                        platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2) !=
      platform::IDYES)
    return false;
  const std::string file = LocalPath(outPath);
  OutString report(lib_);
  lib_.ForgetReportedErrors();
  const int written = lib_.Find<KwExportLoginsFn>("KwExportLogins")(
      session_.path.c_str(), session_.userKey.c_str(), session_.userId, file.c_str(), report.get());
  // The library already said what went wrong.
  if (lib_.ReportedAnError()) return false;
  const QString said = QString::fromStdString(report.str()).trimmed();
  if (written != 1) {
    // A refused export shows the library's report as the reason.
    ShowWindowMessage(said, platform::MB_ICONWARNING);
    return false;
  }
  // The report reads "exported N": "exported 42" gives 42, and any other text gives 0.
  const int count = said.startsWith(QLatin1String("exported ")) ? said.mid(9).toInt() : 0;
  ShowWindowMessage(
      tr("%1 logins were written to %2. Wipe the file (Tools > Wipe File) as soon as it has been "
         "used.")
          .arg(count)
          .arg(shown),
      platform::MB_ICONINFORMATION);
  return true;
}

// ---- backups -----------------------------------------------------------

void MainWindow::BackUpNow() {
  if (!EnsureOpen()) return;
  OutString copy(lib_);
  lib_.ForgetReportedErrors();
  // KwBackUpDatabase gives 1 with the copy's path in copy, 2 when backups are off, and anything
  // else for a failure.
  const int made = lib_.Find<KwBackUpDatabaseFn>("KwBackUpDatabase")(session_.path.c_str(), copy.get());
  // A failure was said by the library, with its reason.
  if (lib_.ReportedAnError()) return;
  if (made == 2) {
    ShowWindowMessage(tr("No backup copy was made: backups are off (Tools > Backup)."),
                      platform::MB_ICONINFORMATION);
    return;
  }
  if (made != 1) {
    ShowWindowMessage(tr("The database was not backed up."), platform::MB_ICONWARNING);
    return;
  }
  statusBar()->showMessage(tr("A backup copy was written to %1.")
                               .arg(QDir::toNativeSeparators(QFile::decodeName(copy.str().c_str()))),
                           10000);
}

void MainWindow::RestoreBackup() {
  if (!EnsureOpen()) return;
  RestoreDialog dialog(lib_, session_.path, this);
  // A dialog accepted without a restored path opens nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.RestoredPath().isEmpty()) return;
  const QString restored = dialog.RestoredPath();
  statusBar()->showMessage(tr("The backup copy was restored to %1.").arg(QDir::toNativeSeparators(restored)),
                           10000);
  // The restored copy is opened in place of the current database.
  OpenDatabase(restored);
}

void MainWindow::OpenBackupFolder() {
  OutString folder(lib_);
  lib_.ForgetReportedErrors();
  // Asked only for the backup folder, which comes back in folder.
  lib_.Find<KwListBackupCopiesFn>("KwListBackupCopies")("", folder.get(), nullptr);
  if (lib_.ReportedAnError()) return;
  const QString path = QFile::decodeName(folder.str().c_str());
  const QString shown = QDir::toNativeSeparators(path);
  // A folder that does not exist yet gets a message instead of a file manager.
  if (path.isEmpty() || !QFileInfo(path).isDir()) {
    ShowWindowMessage(tr("The backup folder %1 could not be opened: it does not exist. It is made with the "
                         "first backup copy (File > Back Up Now).")
                          .arg(shown),
                      platform::MB_ICONWARNING);
    return;
  }
  // OpenWithDefaultProgram fails when no program takes the folder URL.
  if (!platform::OpenWithDefaultProgram(QUrl::fromLocalFile(path)))
    ShowWindowMessage(tr("The backup folder %1 could not be opened: the desktop has no file manager that "
                         "took it.")
                          .arg(shown),
                      platform::MB_ICONWARNING);
}

// ---- objects -----------------------------------------------------------

void MainWindow::NewObject() {
  if (!EnsureOpen()) return;
  TemplateChooser chooser(lib_, session_.path, this);
  // A template id of 0 means none was chosen.
  if (chooser.exec() != QDialog::Accepted || chooser.ChosenTemplate() == 0) return;
  NewObjectOfTemplate(chooser.ChosenTemplate());
}

bool MainWindow::NewObjectOfTemplate(int templateId) {
  if (!EnsureOpen()) return false;
  // Without a folder chosen ("All objects"), the top folder takes it.
  const int folder = std::max(folders_->CurrentFolder(), 1);
  int logSettings[KW_LOG_SETTINGS_COUNT] = {};
  lib_.Find<KwGetLogSettingsFn>("KwGetLogSettings")(session_.path.c_str(), logSettings);
  const std::string settingsPath = SettingsFilePath(lib_);
  if (settingsPath.empty()) return false;
  int result = 0, changed = 0, id = -1;
  lib_.Find<KwRunObjectWebFormFn>("RunObjectWebForm")(&result, session_.path.c_str(), settingsPath.c_str(),
                                                      session_.userKey.c_str(), session_.userId, folder, &id,
                                                      session_.rights, 1, templateId, &changed, logSettings);
  lib_.ReportedAnError();
  // The list reloads whatever the editor's result; the return is true only for result 1.
  objects_->Reload();
  Refresh();
  return result == 1;
}

void MainWindow::OpenObject(int objectId) {
  if (objectId <= 0 || !EnsureOpen()) return;
  lib_.ForgetReportedErrors();
  const int templateId =
      lib_.Find<KwGetObjectTemplateFn>("KwGetObjectTemplate")(session_.path.c_str(), objectId);
  // A negative template id, or a reported error, opens no editor.
  if (lib_.ReportedAnError() || templateId < 0) return;
  int logSettings[KW_LOG_SETTINGS_COUNT] = {};
  lib_.Find<KwGetLogSettingsFn>("KwGetLogSettings")(session_.path.c_str(), logSettings);
  const std::string settingsPath = SettingsFilePath(lib_);
  if (settingsPath.empty()) return;
  // The folder passed is the chosen one, or 1 without one, as for a new object.
  int result = 0, changed = 0, id = objectId;
  lib_.Find<KwRunObjectWebFormFn>("RunObjectWebForm")(
      &result, session_.path.c_str(), settingsPath.c_str(), session_.userKey.c_str(), session_.userId,
      std::max(folders_->CurrentFolder(), 1), &id, session_.rights, 0, templateId, &changed, logSettings);
  lib_.ReportedAnError();
  // The list reloads only when the editor changed something or ended with result 1.
  if (changed || result == 1) {
    objects_->Reload();
    Refresh();
  }
}

void MainWindow::OpenCurrentObject() { OpenObject(objects_->CurrentObject()); }

void MainWindow::DeleteSelectedObjects() {
  if (!EnsureOpen()) return;
  const QList<int> ids = objects_->SelectedObjects();
  if (ids.isEmpty()) return;
  // The right is checked before the question, so a user without it is never asked.
  if (session_.rights[kRightDelete] == 0) {
    ShowNoPrivileges(lib_);
    return;
  }
  QString question;
  const QTreeWidgetItem* current = objects_->currentItem();
  // A single object with a name is named in the question, as in Delete "Mail"?; otherwise the
  // count is given.
  if (ids.size() == 1 && current != nullptr && !current->text(0).isEmpty()) {
    question = tr("Delete \"%1\"?").arg(current->text(0));
  } else {
    question = tr("Delete the %1 selected objects?").arg(ids.size());
  }
  if (ShowWindowMessage(question, platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) !=
      platform::IDYES)
    return;
  // The library takes a plain array and its length.
  const std::vector<int> list(ids.begin(), ids.end());
  const int result = lib_.Find<KwDeleteObjectsFn>("KwDeleteObjects")(
      session_.path.c_str(), session_.userKey.c_str(), session_.userId, session_.rights, list.data(),
      static_cast<int>(list.size()));
  // kRefusedRight means the library refused the delete for lack of the right.
  if (result == kRefusedRight) ShowNoPrivileges(lib_);
  lib_.ReportedAnError();
  objects_->Reload();
  Refresh();
}

void MainWindow::MoveSelectedObjects() {
  if (!EnsureOpen()) return;
  const QList<int> ids = objects_->SelectedObjects();
  if (ids.isEmpty()) return;
  // Moving needs the edit right.
  if (session_.rights[kRightEdit] == 0) {
    ShowNoPrivileges(lib_);
    return;
  }
  MoveToFolderDialog dialog(lib_, session_, objects_->ShownFolder(), this);
  // A chosen folder of 0 means none.
  if (dialog.exec() != QDialog::Accepted || dialog.ChosenFolder() == 0) return;
  // Read before the move, for the status message.
  const QString folder = dialog.ChosenFolderName();
  // The tree moves them as a drop does; the list reloads on its signal.
  if (!folders_->MoveObjectsTo(ids, dialog.ChosenFolder())) return;
  statusBar()->showMessage(ids.size() == 1
                               ? tr("1 object was moved to \"%1\".").arg(folder)
                               : tr("%1 objects were moved to \"%2\".").arg(ids.size()).arg(folder),
                           5000);
}

void MainWindow::DuplicateCurrentObject() {
  // Acts on the current object only, not the whole selection.
  const int id = objects_->CurrentObject();
  if (id == 0 || !EnsureOpen()) return;
  // Duplicating needs the create right.
  if (session_.rights[kRightCreate] == 0) {
    ShowNoPrivileges(lib_);
    return;
  }
  const QTreeWidgetItem* current = objects_->currentItem();
  const QString name = current != nullptr ? current->text(0) : QString();
  lib_.ForgetReportedErrors();
  const int copy = lib_.Find<KwDuplicateObjectFn>("KwDuplicateObject")(
      session_.path.c_str(), session_.userKey.c_str(), session_.userId, session_.rights, id);
  // A result of -kRefusedRight means the right was refused; any value of 0 or less makes no copy.
  if (copy == -kRefusedRight) ShowNoPrivileges(lib_);
  if (lib_.ReportedAnError() || copy <= 0) return;
  objects_->Reload();
  // The new copy becomes the current object.
  objects_->SelectObject(copy);
  Refresh();
  statusBar()->showMessage(
      name.isEmpty() ? tr("A copy was made.") : tr("A copy of \"%1\" was made.").arg(name), 5000);
}

// ---- clipboard and addresses ------------------------------------------

int MainWindow::ClipboardClearMs() const {
  // clipboardClearMs_ overrides the setting when it is 0 or more. Otherwise "clearcbseconds" 45
  // gives 45000 ms, and 0 or less gives 0.
  if (clipboardClearMs_ >= 0) return clipboardClearMs_;
  const int seconds = ReadIntSetting(lib_, kOptionsSection, "clearcbseconds", kClearClipboardDefaultSeconds);
  return seconds > 0 ? seconds * 1000 : 0;
}

void MainWindow::Copy(CopyKind kind) {
  const int id = objects_->CurrentObject();
  if (id == 0 || !EnsureOpen()) return;
  OutString value(lib_);
  lib_.ForgetReportedErrors();
  // KwGetObjectCopyValue gives 0 on failure, 1 with the value, and anything else when the object
  // has no such value.
  const int found = lib_.Find<KwGetObjectCopyValueFn>("KwGetObjectCopyValue")(
      session_.path.c_str(), session_.userKey.c_str(), id, static_cast<int>(kind), value.get());
  if (found == 0 || lib_.ReportedAnError()) return;
  // The value's name for the messages, for example "password".
  const QString what = kind == CopyKind::UserName   ? tr("user name")
                       : kind == CopyKind::Password ? tr("password")
                                                    : tr("address");
  if (found != 1) {
    statusBar()->showMessage(tr("This object has no %1.").arg(what), 5000);
    return;
  }
  std::string text = value.str();
  PutOnClipboard(text, what);
}

void MainWindow::CopyOneTimeCode() {
  const int id = objects_->CurrentObject();
  if (id == 0 || !EnsureOpen()) return;
  OutString code(lib_);
  int secondsLeft = 0;
  lib_.ForgetReportedErrors();
  const int found = lib_.Find<KwFindObjectOneTimeCodeFn>("KwFindObjectOneTimeCode")(
      session_.path.c_str(), session_.userKey.c_str(), id, 0, code.get(), &secondsLeft);
  if (found == 0 || lib_.ReportedAnError()) return;
  if (found == 2) {
    statusBar()->showMessage(tr("This object has no one-time code."), 5000);
    return;
  }
  if (found == 3) {
    ShowWindowMessage(DecodeField(code.str()), platform::MB_ICONWARNING);
    return;
  }
  std::string text = code.str();
  PutOnClipboard(text, tr("one-time code"));
}

void MainWindow::PutOnClipboard(std::string& text, const QString& what) {
  const int clearMs = ClipboardClearMs();
  // The status message lasts as long as the clipboard keeps the text. Seconds are rounded up, so
  // 1500 ms shows as 2 s.
  clipboard_.Copy(text, clearMs);
  statusBar()->showMessage(
      clearMs > 0 ? tr("The %1 is on the clipboard for %2 s.").arg(what).arg((clearMs + 999) / 1000)
                  : tr("The %1 is on the clipboard.").arg(what),
      clearMs > 0 ? clearMs : 5000);
}

void MainWindow::OpenAddress() {
  const int id = objects_->CurrentObject();
  if (id == 0 || !EnsureOpen()) return;
  OutString value(lib_);
  lib_.ForgetReportedErrors();
  const int found = lib_.Find<KwGetObjectCopyValueFn>("KwGetObjectCopyValue")(
      session_.path.c_str(), session_.userKey.c_str(), id, static_cast<int>(CopyKind::Address), value.get());
  if (found == 0 || lib_.ReportedAnError()) return;
  if (found != 1) {
    statusBar()->showMessage(tr("This object has no address."), 5000);
    return;
  }
  // KwOpenAddress returns 0 when no browser started.
  if (!lib_.Find<KwOpenAddressFn>("KwOpenAddress")(value.str().c_str())) SayAddressNotOpened(value.str());
}

void MainWindow::SayAddressNotOpened(const std::string& address) {
  ShowWindowMessage(tr("The address %1 could not be opened: the web browser did not start. The browser is "
                       "chosen in Tools > Options.")
                        .arg(DecodeField(address)),
                    platform::MB_ICONWARNING);
}

// ---- the library's dialogs --------------------------------------------

void MainWindow::ShowOptions() {
  lib_.Find<KwRunOptionsFn>("RunOptions")(session_.path.c_str(), session_.userKey.c_str(), session_.userId);
  lib_.ReportedAnError();
  // Grid lines and the like take effect on the next showing.
  if (session_.IsOpen()) objects_->Reload();
  Refresh();
  ApplyOptions();
  // Emitted after ApplyOptions, so listeners such as GlobalHotkeys see the new settings.
  emit optionsClosed();
}

void MainWindow::ShowBackup() {
  // The backup options are the library's own dialog; nothing in the window changes.
  lib_.Find<KwRunOptionsBackUpFn>("RunOptionsBackUp")();
  lib_.ReportedAnError();
}

void MainWindow::ShowProperties() {
  if (!EnsureOpen()) return;
  int result = 2;
  lib_.Find<KwRunDBPropertiesDlgFn>("RunDBPropertiesDlg")(&result, 0, session_.path.c_str(),
                                                          session_.userKey.c_str());
  lib_.ReportedAnError();
}

void MainWindow::ShowGenerator() {
  const std::string settingsPath = SettingsFilePath(lib_);
  if (settingsPath.empty()) return;
  OutString password(lib_);
  int result = 0;
  lib_.ForgetReportedErrors();
  lib_.Find<KwRunPasswordGeneratorFn>("RunPasswordGenerator")(settingsPath.c_str(), password.get(), &result,
                                                              0);
  // Nothing happens unless the generator ended with result 1 and a password.
  if (lib_.ReportedAnError() || result != 1 || password.str().empty()) return;
  if (ShowWindowMessage(tr("Copy the new password to the clipboard?"),
                        platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
    return;
  std::string text = password.str();
  // The generated password is copied only after Yes, with the usual clearing time.
  clipboard_.Copy(text, ClipboardClearMs());
  statusBar()->showMessage(tr("The new password is on the clipboard."), 5000);
}

void MainWindow::ShowPasswordReport() {
  if (!EnsureOpen()) return;
  PasswordReportLines report;
  if (!ReadPasswordReport(lib_, session_.path, session_.userKey, session_.userId, 0, report)) return;
  // The callback is built before the dialog exists, so it reaches the dialog through shown, which
  // is set right after.
  PasswordReportDialog* shown = nullptr;
  PasswordReportDialog dialog(
      report,
      [this, &shown](int objectId) {
        // Opening an object from the report edits it; the report is then read again and shown.
        OpenObject(objectId);
        PasswordReportLines again;
        if (shown != nullptr && session_.IsOpen() &&
            ReadPasswordReport(lib_, session_.path, session_.userKey, session_.userId, 0, again))
          shown->ShowReport(again);
      },
      this);
  shown = &dialog;
  // The dialog is modal, so the callback and shown stay valid while it runs.
  dialog.exec();
}

void MainWindow::ShowWebForms() {
  if (!EnsureOpen()) return;
  const std::string settingsPath = SettingsFilePath(lib_);
  if (settingsPath.empty()) return;
  int code = -1, id = -1;
  OutString address(lib_);
  lib_.ForgetReportedErrors();
  lib_.Find<KwRunWebFormsDlgFn>("RunWebFormsDlg")(&code, &id, session_.path.c_str(), settingsPath.c_str(),
                                                  session_.userKey.c_str(), session_.userId, session_.rights,
                                                  address.get());
  if (lib_.ReportedAnError()) return;
  // The manager may have changed objects, so the list reloads before its result is looked at.
  objects_->Reload();
  Refresh();
  // No operation or no object chosen ends here.
  if (code < 1 || id < 1) return;
  if (FillsCurrentForm(code)) {
    OpenObject(id);
    return;
  }
  OutString stored(lib_);
  lib_.Find<KwGetWebFormURLFn>("GetWebFormURL")(id, stored.get(), session_.path.c_str());
  // The form's stored address comes first, else the address the manager handed back.
  const std::string target = stored.str().empty() ? address.str() : stored.str();
  if (target.empty()) {
    statusBar()->showMessage(tr("The web form has no address to open."), 5000);
  } else if (!lib_.Find<KwOpenAddressFn>("KwOpenAddress")(target.c_str())) {
    SayAddressNotOpened(target);
  }
}

void MainWindow::WipeFile() {
  lib_.Find<KwWipeFileFn>("WipeFile")();
  lib_.ReportedAnError();
}

void MainWindow::ShowSecureKeyboard() {
  // The secure keyboard's text goes to the clipboard with the usual clearing time.
  OutString text(lib_);
  lib_.ForgetReportedErrors();
  lib_.Find<KwGetSecureKeyboardFn>("GetSecureKeyboard")(text.get());
  if (lib_.ReportedAnError() || text.str().empty()) return;
  std::string typed = text.str();
  clipboard_.Copy(typed, ClipboardClearMs());
  statusBar()->showMessage(tr("The text typed is on the clipboard."), 5000);
}

void MainWindow::AddUser() {
  if (!EnsureOpen()) return;
  AddUserDialog dialog(lib_, session_, this);
  // The new user is named by id in the status bar.
  if (dialog.exec() == QDialog::Accepted)
    statusBar()->showMessage(tr("User %1 was added.").arg(dialog.AddedUserId()), 5000);
}

void MainWindow::ChangePassword() {
  if (!EnsureOpen()) return;
  ChangePasswordDialog dialog(lib_, session_, this);
  if (dialog.exec() != QDialog::Accepted) return;
  // The browser part logs on with the new key too.
  PublishSession();
  ShowSession();
  statusBar()->showMessage(tr("Your password was changed."), 5000);
}

void MainWindow::ShowHelp() { lib_.Find<KwOpenHelpFileFn>("OpenHelpFile")(kHelpContextMainWindow); }

void MainWindow::ShowAbout() {
  lib_.Find<KwRunAboutDlgFn>("RunAboutDlg")("");
  lib_.ReportedAnError();
}

// ---- wiring, placement, window events ----------------------------------

void MainWindow::ConnectActions() {
  const WindowActions& a = actions_;
  connect(a.newDatabase, &QAction::triggered, this, &MainWindow::NewDatabase);
  connect(a.openDatabase, &QAction::triggered, this, &MainWindow::ChooseDatabase);
  connect(a.closeDatabase, &QAction::triggered, this, &MainWindow::CloseDatabase);
  // One action: Unlock when locked, Lock otherwise.
  connect(a.lock, &QAction::triggered, this, [this] { IsLocked() ? (void)Unlock() : Lock(); });
  // Exit closes the window, which saves its placement in closeEvent.
  connect(a.exit, &QAction::triggered, this, &QWidget::close);
  connect(a.newObject, &QAction::triggered, this, &MainWindow::NewObject);
  connect(a.openObject, &QAction::triggered, this, &MainWindow::OpenCurrentObject);
  connect(a.deleteObjects, &QAction::triggered, this, &MainWindow::DeleteSelectedObjects);
  connect(a.moveObjects, &QAction::triggered, this, &MainWindow::MoveSelectedObjects);
  connect(a.duplicateObject, &QAction::triggered, this, &MainWindow::DuplicateCurrentObject);
  connect(a.copyUserName, &QAction::triggered, this, [this] { Copy(CopyKind::UserName); });
  connect(a.copyPassword, &QAction::triggered, this, [this] { Copy(CopyKind::Password); });
  connect(a.copyAddress, &QAction::triggered, this, [this] { Copy(CopyKind::Address); });
  connect(a.copyOneTimeCode, &QAction::triggered, this, &MainWindow::CopyOneTimeCode);
  connect(a.openAddress, &QAction::triggered, this, &MainWindow::OpenAddress);
  // Find puts the focus in the search box with its text selected.
  connect(a.find, &QAction::triggered, this, [this] {
    search_->setFocus(Qt::ShortcutFocusReason);
    search_->selectAll();
  });
  // The folder commands are handled by the tree.
  connect(a.newFolder, &QAction::triggered, folders_, &FolderTree::NewFolder);
  connect(a.renameFolder, &QAction::triggered, folders_, &FolderTree::RenameFolder);
  connect(a.deleteFolder, &QAction::triggered, folders_, &FolderTree::DeleteFolder);
  connect(a.options, &QAction::triggered, this, &MainWindow::ShowOptions);
  connect(a.backup, &QAction::triggered, this, &MainWindow::ShowBackup);
  connect(a.properties, &QAction::triggered, this, &MainWindow::ShowProperties);
  connect(a.generator, &QAction::triggered, this, &MainWindow::ShowGenerator);
  connect(a.webForms, &QAction::triggered, this, &MainWindow::ShowWebForms);
  connect(a.passwordReport, &QAction::triggered, this, &MainWindow::ShowPasswordReport);
  connect(a.wipeFile, &QAction::triggered, this, &MainWindow::WipeFile);
  connect(a.importLogins, &QAction::triggered, this, &MainWindow::ImportLogins);
  connect(a.exportLogins, &QAction::triggered, this, &MainWindow::ExportLogins);
  connect(a.backUpNow, &QAction::triggered, this, &MainWindow::BackUpNow);
  connect(a.restoreBackup, &QAction::triggered, this, &MainWindow::RestoreBackup);
  connect(a.openBackupFolder, &QAction::triggered, this, &MainWindow::OpenBackupFolder);
  connect(a.secureKeyboard, &QAction::triggered, this, &MainWindow::ShowSecureKeyboard);
  connect(a.addUser, &QAction::triggered, this, &MainWindow::AddUser);
  connect(a.changePassword, &QAction::triggered, this, &MainWindow::ChangePassword);
  connect(a.help, &QAction::triggered, this, &MainWindow::ShowHelp);
  connect(a.about, &QAction::triggered, this, &MainWindow::ShowAbout);
}

void MainWindow::SavePlacement() const {
  // Saved with QSettings under the placement company, product and group: the window geometry and
  // the splitter's state.
  QSettings settings(kPlacementCompany, kPlacementProduct);
  settings.beginGroup(kPlacementGroup);
  settings.setValue(QStringLiteral("WindowPlacement"), saveGeometry());
  settings.setValue(QStringLiteral("Splitter"), splitter_->saveState());
}

void MainWindow::RestorePlacement() {
  QSettings settings(kPlacementCompany, kPlacementProduct);
  settings.beginGroup(kPlacementGroup);
  // Empty or missing values leave the size and the splitter as the constructor set them.
  restoreGeometry(settings.value(QStringLiteral("WindowPlacement")).toByteArray());
  splitter_->restoreState(settings.value(QStringLiteral("Splitter")).toByteArray());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The placement is saved on every close, before the tray icon is hidden.
  SavePlacement();
  backups_.Closing();
  tray_->Hide();
  QMainWindow::closeEvent(event);
}

void MainWindow::changeEvent(QEvent* event) {
  // Only a state change into the minimised state acts here.
  if (event->type() == QEvent::WindowStateChange && isMinimized()) {
    if (ReadIntSetting(lib_, kOptionsSection, "clearcbwhenninimize", 0) != 0)
      platform::ClipboardGuard::ClearLastCopied();
    // Locking comes before the hide to the tray below, which a zero timer delays until this event
    // has been handled.
    if (ReadIntSetting(lib_, kOptionsSection, "lockwhenminimize", 0) != 0) Lock();
    // Minimised by the title bar too: the notification area takes it.
    if (ReadIntSetting(lib_, kOptionsSection, "systray", 1) != 0 && TrayIcon::Available())
      QTimer::singleShot(0, this, &QWidget::hide);
  }
  QMainWindow::changeEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Any key but a bare Escape goes to the default handling.
  if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
    QMainWindow::keyPressEvent(event);
    return;
  }
  // "escclick": 1 exit, 2 minimise, 3 lock.
  switch (ReadIntSetting(lib_, kOptionsSection, "escclick", 2)) {
    case 1:
      close();
      break;
    case 3:
      Lock();
      break;
    // Setting 2, and any value other than 1 and 3, minimises.
    default:
      Minimize();
      break;
  }
}

// ---- locking by time, the notification area ----------------------------

void MainWindow::ApplyOptions() {
  // Called at start and after the options dialog. It arms auto-lock again, sets the file
  // association from "regext", and shows or hides the tray icon.
  ArmAutoLock();
  ApplyFileAssociation(ReadIntSetting(lib_, kOptionsSection, "regext", 1) != 0);
  if (TrayWanted() && TrayIcon::Available()) {
    tray_->Show();
  } else {
    tray_->Hide();
  }
}

void MainWindow::SetAutoLockDelay(int ms) {
  // A delay of 0 or more overrides the settings; a negative one returns to them.
  autoLockMs_ = ms;
  ArmAutoLock();
}

void MainWindow::ArmAutoLock() {
  int ms = autoLockMs_;
  if (ms < 0) {
    const bool on = ReadIntSetting(lib_, kOptionsSection, "automaticlockout", 0) != 0;
    // Example: "automaticlockout" 1 and "lockouttime" 300 give 300000 ms; with it off, 0 disarms.
    ms = on ? ReadIntSetting(lib_, kOptionsSection, "lockouttime", 0) * 1000 : 0;
  }
  // Armed only for an open session; when the database is closed or locked, it is disarmed.
  if (session_.IsOpen() && ms > 0) {
    idleLock_.Arm(ms);
  } else {
    idleLock_.Disarm();
  }
}

bool MainWindow::TrayWanted() const {
  // The icon is wanted when hiding to the tray is on or the start mode is 2.
  return ReadIntSetting(lib_, kOptionsSection, "systray", 1) != 0 ||
         ReadIntSetting(lib_, kOptionsSection, "startmode", 1) == 2;
}

void MainWindow::Minimize() {
  // With the tray option on and a tray available, minimising hides the window behind the icon;
  // otherwise the window is minimised.
  if (ReadIntSetting(lib_, kOptionsSection, "systray", 1) != 0 && TrayIcon::Available()) {
    tray_->Show();
    hide();
    // Hiding is minimising as far as the options go.
    if (ReadIntSetting(lib_, kOptionsSection, "lockwhenminimize", 0) != 0) Lock();
    return;
  }
  showMinimized();
}

void MainWindow::StartHidden() {
  // Starts with only the tray icon shown; without a tray, the window starts minimised.
  if (TrayIcon::Available()) {
    tray_->Show();
    return;
  }
  showMinimized();
}

void MainWindow::ShowFromTray() {
  // A minimised window is restored, and a hidden one is shown as it was.
  if (isMinimized()) {
    showNormal();
  } else {
    show();
  }
  // Raised and activated so it comes above other windows.
  raise();
  activateWindow();
}

void MainWindow::ComeForward(const QString& file) {
  ShowFromTray();
  if (QWidget* modal = QApplication::activeModalWidget()) {
    // The dialog under way comes first; the file waits for another start.
    modal->raise();
    modal->activateWindow();
    return;
  }
  if (file.isEmpty()) return;
  // Asking for the open or locked file again only brings the window forward; the paths are
  // compared in absolute form.
  const QString wanted = QFileInfo(file).absoluteFilePath();
  const QString here = IsLocked() ? lockedPath_ : QFile::decodeName(session_.path.c_str());
  if (!here.isEmpty() && QFileInfo(here).absoluteFilePath() == wanted) return;
  OpenDatabase(wanted);
}

void MainWindow::hideEvent(QHideEvent* event) {
  // Only hides the program makes itself, such as Minimize's, clear the clipboard here; a minimise
  // from the window system is handled in changeEvent.
  if (!event->spontaneous() && ReadIntSetting(lib_, kOptionsSection, "clearcbwhenninimize", 0) != 0)
    platform::ClipboardGuard::ClearLastCopied();
  QMainWindow::hideEvent(event);
}

}  // namespace host
