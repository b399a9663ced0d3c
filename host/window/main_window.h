#pragma once
// The desktop program's main window: the folder tree and the object list of
// the open database, the search box, menus and toolbar. Everything it does
// with the database goes through the library's exports.
#include <QMainWindow>
#include <QString>
#include <memory>
#include <string>

#include "host/library.h"
#include "host/session_publisher.h"
#include "host/window/clipboard_guard.h"
#include "host/window/database_session.h"
#include "host/window/recent_files.h"
#include "host/window/window_actions.h"

class QLabel;
class QSplitter;

namespace host {

class FolderTree;
class ObjectList;
class SearchBox;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // The values KwGetObjectCopyValue copies.
  enum class CopyKind { UserName = 1, Password = 2, Address = 3 };

  explicit MainWindow(const Library& lib, QWidget* parent = nullptr);
  ~MainWindow() override;

  // Opens the database and logs on through the library's log-on dialog.
  // False when it stays closed: the reason was shown, or the log-on was
  // cancelled; whatever was open before stays open then.
  bool OpenDatabase(const QString& path);
  // The same with a user and a key the caller holds; the library confirms
  // the key (and asks when it does not fit).
  bool OpenDatabaseAs(const QString& path, const std::string& userKey, int userId);
  void CloseDatabase();
  // Forgets the key; the file stays named and the next use logs on again.
  void Lock();
  bool Unlock();

  const DatabaseSession& Session() const { return session_; }
  bool IsLocked() const { return !lockedPath_.isEmpty(); }
  FolderTree& Folders() const { return *folders_; }
  ObjectList& Objects() const { return *objects_; }
  SearchBox& Search() const { return *search_; }
  ClipboardGuard& Clipboard() { return clipboard_; }
  const WindowActions& Actions() const { return actions_; }
  QString CountText() const;

  // How long a copied value stays on the clipboard, in milliseconds; below
  // 0 (the default) the "clearcbseconds" option decides.
  void SetClipboardClearDelay(int ms) { clipboardClearMs_ = ms; }

  // From now on the open database and its log-on are published in these
  // session blocks for the browser part (rewritten on log-on and Lock,
  // removed on Close and exit). The desktop program names its own blocks;
  // a window that is never told publishes nothing.
  void PublishSessionTo(const SessionBlockNames& names);

 public slots:
  void NewDatabase();
  void ChooseDatabase();
  void NewObject();
  // The editor on a new object of the template in the current folder.
  bool NewObjectOfTemplate(int templateId);
  void OpenObject(int objectId);
  void OpenCurrentObject();
  void DeleteSelectedObjects();
  void Copy(CopyKind kind);
  void OpenAddress();

 signals:
  // The options dialog closed: the settings the window acts on may differ.
  void optionsClosed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool LogOn(const QString& path, const std::string* givenKey, int givenUserId);
  void ShowSession();
  void PublishSession();
  void ShowFolder(int folderId);
  void RunSearch(const QString& text);
  void KeepSearch(const QString& text);
  void LoadSearchHistory();
  void Refresh();
  void FillRecentMenu();
  void ConnectActions();
  void SavePlacement() const;
  void RestorePlacement();
  // Logs on again when locked; true when a database is open.
  bool EnsureOpen();
  int ClipboardClearMs() const;

  // Tools
  void ShowOptions();
  void ShowBackup();
  void ShowProperties();
  void ShowGenerator();
  void ShowWebForms();
  void WipeFile();
  void ShowSecureKeyboard();
  void AddUser();
  void ChangePassword();
  void ShowHelp();
  void ShowAbout();

  const Library& lib_;
  DatabaseSession session_;
  std::unique_ptr<SessionPublisher> publisher_;  // null: not publishing
  QString lockedPath_;                           // the file a lock left named
  int lockedUserId_ = 0;
  RecentFiles recent_;
  ClipboardGuard clipboard_;
  int clipboardClearMs_ = -1;
  QSplitter* splitter_;
  FolderTree* folders_;
  ObjectList* objects_;
  SearchBox* search_;
  QLabel* count_;
  WindowActions actions_;
  bool searching_ = false;
};

}  // namespace host
