#pragma once
// The program's icon in the notification area, with its menu: show the
// window, lock, the password generator, exit. A click on the icon shows the
// window too. Where the desktop has no notification area the icon is never
// shown and the window stays on the task bar instead.
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

namespace host {

class MainWindow;

class TrayIcon : public QObject {
  Q_OBJECT
 public:
  explicit TrayIcon(MainWindow& window);

  // Whether the window can hide into the notification area.
  static bool Available();
  void Show();
  void Hide();
  bool Visible() const { return icon_.isVisible(); }

  // Show, then the window's own Lock, Password Generator and Exit.
  QMenu& Menu() { return menu_; }
  QAction* ShowAction() const { return show_; }

 private:
  MainWindow& window_;
  QMenu menu_;
  QSystemTrayIcon icon_;
  QAction* show_;
};

}  // namespace host
