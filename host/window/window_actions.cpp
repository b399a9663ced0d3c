/*
 * Creates every command of the main window once, as actions parented to the window. It places
 * those same action objects in the menu bar and the toolbar, so a change of text, shortcut or
 * enabled state shows wherever the action appears. Make gives each action its object name, an
 * optional shortcut, and an icon from the desktop theme with a style icon behind it.
 * MakeWindowActions then builds the menus and toolbar and collects the lists the window switches
 * by state. The result is a struct of plain pointers.
 */
#include "host/window/window_actions.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

namespace host {
namespace {

// SP_CustomBase stands for no style icon, and a null themeIcon for no theme name. With neither,
// the action has no icon.
QAction* Make(QMainWindow& window, const QString& text, const char* name,
              const QKeySequence& shortcut = QKeySequence(),
              QStyle::StandardPixmap icon = QStyle::SP_CustomBase, const char* themeIcon = nullptr) {
  // The window owns the action and deletes it with itself; the struct only points at it.
  auto* action = new QAction(text, &window);
  action->setObjectName(QString::fromLatin1(name));
  // Standard keys that the platform leaves undefined come out empty, so such an action gets no
  // shortcut.
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  if (themeIcon != nullptr) {
    // The theme icon wins where the desktop theme has it, else the style icon. For example, lock
    // asks for system-lock-screen and falls back to SP_BrowserStop.
    action->setIcon(QIcon::fromTheme(QString::fromLatin1(themeIcon), icon != QStyle::SP_CustomBase
                                                                         ? window.style()->standardIcon(icon)
                                                                         : QIcon()));
  } else if (icon != QStyle::SP_CustomBase) {
    action->setIcon(window.style()->standardIcon(icon));
  }
  return action;
}

}  // namespace

WindowActions MakeWindowActions(QMainWindow& window, QToolBar& toolbar) {
  // Value-initialised, so every pointer starts null.
  WindowActions a{};
  a.newDatabase = Make(window, QObject::tr("&New Database..."), "newDatabase", QKeySequence(),
                       QStyle::SP_FileIcon, "document-new");
  a.openDatabase = Make(window, QObject::tr("&Open Database..."), "openDatabase", QKeySequence::Open,
                        QStyle::SP_DialogOpenButton, "document-open");
  a.closeDatabase = Make(window, QObject::tr("&Close Database"), "closeDatabase", QKeySequence(),
                         QStyle::SP_DialogCloseButton);
  // Ctrl+L locks; the tray menu adds this same action.
  a.lock = Make(window, QObject::tr("&Lock"), "lock", QKeySequence(Qt::CTRL | Qt::Key_L),
                QStyle::SP_BrowserStop, "system-lock-screen");
  a.importLogins = Make(window, QObject::tr("&Import Logins..."), "importLogins", QKeySequence(),
                        QStyle::SP_CustomBase, "document-import");
  a.exportLogins = Make(window, QObject::tr("&Export Logins..."), "exportLogins", QKeySequence(),
                        QStyle::SP_CustomBase, "document-export");
  a.backUpNow = Make(window, QObject::tr("&Back Up Now"), "backUpNow", QKeySequence(), QStyle::SP_DriveHDIcon,
                     "document-save");
  a.restoreBackup = Make(window, QObject::tr("Res&tore from Backup..."), "restoreBackup", QKeySequence(),
                         QStyle::SP_BrowserReload, "document-revert");
  a.openBackupFolder = Make(window, QObject::tr("Open Backup Fol&der"), "openBackupFolder", QKeySequence(),
                            QStyle::SP_DirOpenIcon, "folder-open");
  // Where the platform defines no standard Quit key, Exit has no shortcut.
  a.exit = Make(window, QObject::tr("E&xit"), "exit", QKeySequence::Quit);

  // New Object takes the standard New key, which is why New Database is given none.
  a.newObject = Make(window, QObject::tr("&New Object..."), "newObject", QKeySequence::New,
                     QStyle::SP_FileIcon, "document-new");
  a.openObject = Make(window, QObject::tr("&Open Object"), "openObject", QKeySequence(Qt::Key_Return),
                      QStyle::SP_FileDialogDetailedView, "document-properties");
  a.deleteObjects = Make(window, QObject::tr("&Delete Object"), "deleteObjects", QKeySequence::Delete,
                         QStyle::SP_TrashIcon, "edit-delete");
  a.moveObjects = Make(window, QObject::tr("&Move to Folder..."), "moveObjects",
                       QKeySequence(Qt::CTRL | Qt::Key_M), QStyle::SP_DirOpenIcon, "folder-move");
  a.duplicateObject = Make(window, QObject::tr("Dup&licate"), "duplicateObject",
                           QKeySequence(Qt::CTRL | Qt::Key_D), QStyle::SP_FileIcon, "edit-copy");
  a.copyUserName = Make(window, QObject::tr("Copy &User Name"), "copyUserName",
                        QKeySequence(Qt::CTRL | Qt::Key_B), QStyle::SP_CustomBase, "edit-copy");
  // Copy Password takes Ctrl+C, while Ctrl+B copies the user name and Ctrl+U the address.
  a.copyPassword = Make(window, QObject::tr("Copy &Password"), "copyPassword",
                        QKeySequence(Qt::CTRL | Qt::Key_C), QStyle::SP_DialogApplyButton, "dialog-password");
  a.copyAddress =
      Make(window, QObject::tr("Copy &Address"), "copyAddress", QKeySequence(Qt::CTRL | Qt::Key_U));
  a.copyOneTimeCode =
      Make(window, QObject::tr("Copy One-&Time Code"), "copyOneTimeCode", QKeySequence(Qt::CTRL | Qt::Key_T));
  a.openAddress =
      Make(window, QObject::tr("Open Address in &Browser"), "openAddress",
           QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U), QStyle::SP_ArrowRight, "internet-web-browser");
  a.find = Make(window, QObject::tr("&Find..."), "find", QKeySequence::Find,
                QStyle::SP_FileDialogContentsView, "edit-find");
  // Replaces the single shortcut Make set with two, so Ctrl+K opens Find as well.
  a.find->setShortcuts({QKeySequence(QKeySequence::Find), QKeySequence(Qt::CTRL | Qt::Key_K)});

  a.newFolder = Make(window, QObject::tr("New &Folder..."), "newFolder", QKeySequence(), QStyle::SP_DirIcon,
                     "folder-new");
  // F2 renames the folder; Delete Folder below has neither key nor icon and shows as text only.
  a.renameFolder = Make(window, QObject::tr("&Rename Folder..."), "renameFolder", QKeySequence(Qt::Key_F2));
  a.deleteFolder = Make(window, QObject::tr("De&lete Folder"), "deleteFolder");

  a.options = Make(window, QObject::tr("&Options..."), "options", QKeySequence::Preferences,
                   QStyle::SP_CustomBase, "preferences-system");
  a.backup = Make(window, QObject::tr("&Backup..."), "backup", QKeySequence(), QStyle::SP_DriveHDIcon);
  a.properties = Make(window, QObject::tr("Database &Properties..."), "properties", QKeySequence(),
                      QStyle::SP_FileDialogInfoView);
  a.generator = Make(window, QObject::tr("Password &Generator..."), "generator",
                     QKeySequence(Qt::CTRL | Qt::Key_G), QStyle::SP_BrowserReload, "view-refresh");
  a.webForms = Make(window, QObject::tr("&Web Forms Manager..."), "webForms", QKeySequence(),
                    QStyle::SP_DriveNetIcon, "internet-web-browser");
  a.wipeFile = Make(window, QObject::tr("Wipe &File..."), "wipeFile", QKeySequence(), QStyle::SP_CustomBase,
                    "edit-clear");
  a.secureKeyboard = Make(window, QObject::tr("&Secure Keyboard..."), "secureKeyboard", QKeySequence(),
                          QStyle::SP_CustomBase, "input-keyboard");
  a.passwordReport = Make(window, QObject::tr("Password &Report..."), "passwordReport", QKeySequence(),
                          QStyle::SP_FileDialogContentsView, "dialog-information");
  // Both Users entries are text only, with no key and no icon.
  a.addUser = Make(window, QObject::tr("&Add User..."), "addUser");
  a.changePassword = Make(window, QObject::tr("&Change My Password..."), "changePassword");

  a.help = Make(window, QObject::tr("&Help"), "help", QKeySequence::HelpContents, QStyle::SP_DialogHelpButton,
                "help-contents");
  a.about = Make(window, QObject::tr("&About"), "about", QKeySequence(), QStyle::SP_MessageBoxInformation,
                 "help-about");

  // menuBar creates the bar on first use, so a window without one gets it here.
  QMenuBar* bar = window.menuBar();
  QMenu* file = bar->addMenu(QObject::tr("&File"));
  file->addActions({a.newDatabase, a.openDatabase});
  // The submenu starts empty; the struct keeps it so its entries can be set later. addMenu makes
  // it a child of File.
  a.recentFiles = file->addMenu(QObject::tr("&Recent Files"));
  a.recentFiles->setObjectName(QStringLiteral("recentFiles"));
  file->addSeparator();
  file->addActions({a.closeDatabase, a.lock});
  file->addSeparator();
  file->addActions({a.importLogins, a.exportLogins});
  file->addSeparator();
  file->addActions({a.backUpNow, a.restoreBackup, a.openBackupFolder});
  file->addSeparator();
  file->addAction(a.exit);

  QMenu* edit = bar->addMenu(QObject::tr("&Edit"));
  edit->addActions({a.newObject, a.openObject, a.duplicateObject, a.moveObjects, a.deleteObjects});
  edit->addSeparator();
  edit->addActions({a.copyUserName, a.copyPassword, a.copyAddress, a.copyOneTimeCode, a.openAddress});
  edit->addSeparator();
  edit->addAction(a.find);

  QMenu* folders = bar->addMenu(QObject::tr("F&olders"));
  folders->addActions({a.newFolder, a.renameFolder, a.deleteFolder});

  QMenu* tools = bar->addMenu(QObject::tr("&Tools"));
  tools->addActions({a.generator, a.passwordReport, a.webForms, a.secureKeyboard, a.wipeFile});
  tools->addSeparator();
  tools->addActions({a.properties, a.backup});
  // Users is a submenu nested inside Tools, not a top-level menu.
  QMenu* users = tools->addMenu(QObject::tr("&Users"));
  users->addActions({a.addUser, a.changePassword});
  tools->addSeparator();
  tools->addAction(a.options);

  QMenu* help = bar->addMenu(QObject::tr("&Help"));
  help->addActions({a.help, a.about});

  // The toolbar is fixed in place and shows icons only; each action's text remains its tooltip.
  toolbar.setObjectName(QStringLiteral("toolbar"));
  toolbar.setMovable(false);
  toolbar.setToolButtonStyle(Qt::ToolButtonIconOnly);
  // These are the same actions as in the menus, so disabling one greys it in both places.
  toolbar.addActions({a.openDatabase, a.lock});
  toolbar.addSeparator();
  toolbar.addActions({a.newObject, a.openObject, a.deleteObjects});
  toolbar.addSeparator();
  toolbar.addActions({a.copyUserName, a.copyPassword, a.openAddress});
  toolbar.addSeparator();
  toolbar.addActions({a.generator, a.webForms});

  // The group that makes sense only while a database is open.
  a.needDatabase = {a.closeDatabase, a.lock,          a.importLogins,   a.exportLogins,
                    a.backUpNow,     a.restoreBackup, a.newObject,      a.find,
                    a.newFolder,     a.renameFolder,  a.deleteFolder,   a.properties,
                    a.webForms,      a.addUser,       a.changePassword, a.passwordReport};
  // These need a chosen object. copyOneTimeCode stays out, since it is enabled only for an object
  // with a one-time code field.
  a.needObject = {a.openObject,   a.duplicateObject, a.deleteObjects, a.copyUserName,
                  a.copyPassword, a.copyAddress,     a.openAddress};
  // Orders the context menu with open and copy first, then duplicate, move and delete, unlike the
  // Edit menu.
  a.objectMenu = {a.openObject,  a.copyUserName,    a.copyPassword, a.copyAddress,  a.copyOneTimeCode,
                  a.openAddress, a.duplicateObject, a.moveObjects,  a.deleteObjects};
  // Returned by value. The copies are pointers to the window's actions and stay valid as long as
  // the window lives.
  return a;
}

}  // namespace host
