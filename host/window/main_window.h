#pragma once
// The desktop program's main window: the folder tree and the object list of
// the open database, the search box, menus and toolbar. Everything it does
// with the database goes through the library's exports.
#include <QMainWindow>
#include <QString>
#include <memory>
#include <optional>
#include <string>

#include "host/library.h"
#include "host/session_publisher.h"
#include "host/window/backup_keeper.h"
#include "host/window/database_session.h"
#include "host/window/idle_lock.h"
#include "host/window/recent_files.h"
#include "host/window/window_actions.h"
#include "platform/gui/clipboard_guard.h"

class QFrame;
class QLabel;
class QSplitter;
class QStackedWidget;

namespace host {

class FolderTree;
class LockPane;
class ObjectList;
class OneTimeCodeLabel;
class SearchBox;
class TrayIcon;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The values KwGetObjectCopyValue copies.
  enum class CopyKind { UserName = 1, Password = 2, Address = 3 };

  explicit MainWindow(const Library& lib, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Opens the database and logs on: with the browser part's log-on on the
  // same file when the window takes those (below), else through the
  // library's log-on dialog.
  // False when it stays closed: the reason was shown, or the log-on was
  // cancelled; whatever was open before stays open then.
  bool OpenDatabase(const QString& path);
  // The same with a user and a key the caller holds; the library confirms
  // the key (and asks when it does not fit).
  bool OpenDatabaseAs(const QString& path, const std::string& userKey, int userId);
  // File > New once the file is chosen: asks the administrator's master
  // password first, then makes the database (replacing a file there) and
  // opens it. False when cancelled or not made (said).
  bool NewDatabaseAt(const QString& path);
  // A database just made from the image (the default one at first start):
  // asks the administrator's master password first, sets it and opens the
  // file with it. Cancelled, the file is taken away again.
  bool OpenFreshDatabase(const QString& path);
  void CloseDatabase();
  // File > Import once the export file is chosen: the import dialog, then
  // what was imported and the offer to wipe the file. True when imported.
  bool ImportLoginsFrom(const QString& exportPath);
  // File > Export once the file is chosen: the warning first, then the
  // file (new, the owner's only). True when written.
  bool ExportLoginsTo(const QString& outPath);
  // Forgets the key; the file stays named and the next use logs on again.
  void Lock();
  // Logs on again through the library's log-on dialog (any user).
  bool Unlock();
  // The lock pane's Unlock: the typed password of the user the window was
  // locked for; a wrong one is said on the pane.
  void UnlockWithTypedPassword();
  LockPane& LockView() const { return *lockPane_; }

  const DatabaseSession& Session() const { return session_; }
  // The administrator logged on with no password: the window says so.
  bool ShowsNoPasswordBar() const;
  bool IsLocked() const { return !lockedPath_.isEmpty(); }
  FolderTree& Folders() const { return *folders_; }
  ObjectList& Objects() const { return *objects_; }
  SearchBox& Search() const { return *search_; }
  platform::ClipboardGuard& Clipboard() { return clipboard_; }
  const WindowActions& Actions() const { return actions_; }
  // The selected object's one-time code in the status bar.
  const OneTimeCodeLabel& OneTimeCode() const { return *oneTimeCode_; }
  QString CountText() const;

  // How long a copied value stays on the clipboard, in milliseconds; below
  // 0 (the default) the "clearcbseconds" option decides.
  void SetClipboardClearDelay(int ms) { clipboardClearMs_ = ms; }

  // From now on the open database and its log-on are published in these
  // session blocks for the browser part (rewritten on log-on and Lock,
  // removed on Close and exit). The desktop program names its own blocks;
  // a window that is never told publishes nothing.
  void PublishSessionTo(const SessionBlockNames& names);
  // From now on opening a file the browser part has open and logged on to
  // takes its log-on (read from these blocks) without asking. Unlocking
  // always asks.
  void TakeBrowserLogOnsFrom(const SessionBlockNames& names) { browserNames_ = names; }

  // Acts again on the settings the window follows while it runs: the
  // automatic lock and the notification-area icon.
  void ApplyOptions();
  // How long the window may go without input before it locks, in
  // milliseconds; below 0 (the default) "automaticlockout" and "lockouttime"
  // decide.
  void SetAutoLockDelay(int ms);
  bool AutoLockArmed() const { return idleLock_.Armed(); }
  // Minimises as the options say: into the notification area when
  // "systray" is on and the desktop has one, else onto the task bar.
  void Minimize();
  // Shown only in the notification area ("startmode" 2), or minimised where
  // the desktop has none.
  void StartHidden();
  TrayIcon& Tray() const { return *tray_; }
  // The backups made on opening and closing databases.
  const BackupKeeper& Backups() const { return backups_; }

 public slots:
  void NewDatabase();
  void ChooseDatabase();
  void ImportLogins();
  void ExportLogins();
  // File > Back Up Now: a copy of the open database into the backup folder,
  // as the BackUp settings say; where it went is shown in the status bar.
  void BackUpNow();
  // File > Restore from Backup: the copies of the open database; the one
  // chosen is restored to a new file, which then opens.
  void RestoreBackup();
  // File > Open Backup Folder: the backup folder in the desktop's file
  // manager; a folder missing or not opened is said.
  void OpenBackupFolder();
  void NewObject();
  // The editor on a new object of the template in the current folder.
  bool NewObjectOfTemplate(int templateId);
  void OpenObject(int objectId);
  void OpenCurrentObject();
  void DeleteSelectedObjects();
  // Edit > Move to Folder: the folder asked, then every selected object
  // moved there; the status bar says how many went where.
  void MoveSelectedObjects();
  // Edit > Duplicate: a copy of the current object in its folder, selected.
  void DuplicateCurrentObject();
  void Copy(CopyKind kind);
  // The selected object's one-time code now, through the clipboard guard.
  void CopyOneTimeCode();
  void OpenAddress();
  // Back from the notification area (or from minimised), in front.
  void ShowFromTray();
  // Another start of the program asked for the window: in front, and on
  // file unless that is open (or locked) here already or a dialog is up.
  void ComeForward(const QString& file);

 signals:
  // The options dialog closed: the settings the window acts on may differ.
  void optionsClosed();
  // A database was opened, locked, unlocked or closed.
  void sessionChanged();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool LogOn(const QString& path, const std::string* givenKey, int givenUserId);
  void ShowSession();
  // The logged-on user's name ("user N" when it cannot be read).
  QString UserName() const;
  QString NameOfUser(const std::string& path, int userId) const;
  void PublishSession();
  void ShowFolder(int folderId);
  void RunSearch(const QString& text);
  void KeepSearch(const QString& text);
  // The object list takes the focus with its first row chosen when none
  // is; false when it shows nothing.
  bool FocusResults();
  void LoadSearchHistory();
  void Refresh();
  void FillRecentMenu();
  void ConnectActions();
  void SavePlacement() const;
  void RestorePlacement();
  // Logs on again when locked; true when a database is open.
  bool EnsureOpen();
  int ClipboardClearMs() const;
  // A message that the address was not opened, and why.
  void SayAddressNotOpened(const std::string& address);
  // Copies through the guard (text is wiped) and says so in the status bar.
  void PutOnClipboard(std::string& text, const QString& what);
  void ArmAutoLock();
  bool TrayWanted() const;

  // Tools
  void ShowOptions();
  void ShowBackup();
  void ShowProperties();
  void ShowGenerator();
  // Tools > Password Report; its rows open objects in the editor, and the
  // report is read again after each.
  void ShowPasswordReport();
  void ShowWebForms();
  void WipeFile();
  void ShowSecureKeyboard();
  void AddUser();
  void ChangePassword();
  // The bar's button: a master password for a database that has none.
  void SetMasterPassword();
  // Gives a database made a moment ago its master password ("" keeps it
  // without one) and opens it; wipes the password.
  bool ProtectAndOpen(const QString& path, std::string& password);
  void ShowHelp();
  void ShowAbout();

  const Library& lib_;
  DatabaseSession session_;
  std::unique_ptr<SessionPublisher> publisher_;  // null: not publishing
  std::optional<SessionBlockNames> browserNames_;
  QString lockedPath_;  // the file a lock left named
  int lockedUserId_ = 0;
  RecentFiles recent_;
  platform::ClipboardGuard clipboard_;
  int clipboardClearMs_ = -1;
  QSplitter* splitter_;
  FolderTree* folders_;
  ObjectList* objects_;
  SearchBox* search_;
  QLabel* count_;
  OneTimeCodeLabel* oneTimeCode_;
  QFrame* noPasswordBar_;  // shown while the open database has no password
  QStackedWidget* views_;  // the folder tree and list, or the lock pane
  LockPane* lockPane_;
  WindowActions actions_;
  bool searching_ = false;
  BackupKeeper backups_;
  IdleLock idleLock_;
  int autoLockMs_ = -1;
  TrayIcon* tray_;
};

}  // namespace host
