#pragma once
// The main window's commands: its menus, toolbar and keyboard shortcuts.
#include <QList>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;

namespace host {

struct WindowActions {
  // File
  QAction* newDatabase;
  QAction* openDatabase;
  QMenu* recentFiles;
  QAction* closeDatabase;
  QAction* lock;
  QAction* importLogins;
  QAction* exportLogins;
  QAction* backUpNow;
  QAction* restoreBackup;
  QAction* openBackupFolder;
  QAction* exit;
  // Edit
  QAction* newObject;
  QAction* openObject;
  QAction* deleteObjects;
  QAction* moveObjects;  // asks the folder
  QAction* duplicateObject;
  QAction* copyUserName;
  QAction* copyPassword;
  QAction* copyAddress;
  QAction* copyOneTimeCode;  // enabled only for an object with a one-time code field
  QAction* openAddress;
  QAction* find;
  // Folders
  QAction* newFolder;
  QAction* renameFolder;
  QAction* deleteFolder;
  // Tools
  QAction* options;
  QAction* backup;
  QAction* properties;
  QAction* generator;
  QAction* webForms;
  QAction* wipeFile;
  QAction* secureKeyboard;
  QAction* passwordReport;
  QAction* addUser;
  QAction* changePassword;
  // Help
  QAction* help;
  QAction* about;

  // What needs an open database, and what needs a chosen object.
  QList<QAction*> needDatabase;
  QList<QAction*> needObject;
  // The object list's context menu.
  QList<QAction*> objectMenu;
};

// Makes the actions with their texts, icons and shortcuts, and fills the
// window's menu bar and toolbar with them.
WindowActions MakeWindowActions(QMainWindow& window, QToolBar& toolbar);

}  // namespace host
