/*
 * Puts the window's icon in the notification area with a menu that reuses the window's own action
 * objects, so their enabled state and shortcuts match the menu bar. Show, a click and a double
 * click all call MainWindow::ShowFromTray, and the tooltip follows the window title.
 */
#include "host/window/tray_icon.h"

#include "host/window/main_window.h"

namespace host {

TrayIcon::TrayIcon(MainWindow& window) : QObject(&window), window_(window) {
  menu_.setObjectName(QStringLiteral("trayMenu"));
  show_ = menu_.addAction(tr("&Show Zorvik Password Manager"));
  show_->setObjectName(QStringLiteral("trayShow"));
  menu_.setDefaultAction(show_);
  menu_.addSeparator();
  const WindowActions& actions = window.Actions();
  menu_.addAction(actions.lock);
  menu_.addAction(actions.generator);
  menu_.addSeparator();
  menu_.addAction(actions.exit);
  connect(show_, &QAction::triggered, &window_, &MainWindow::ShowFromTray);

  icon_.setIcon(window.windowIcon());
  icon_.setToolTip(window.windowTitle());
  icon_.setContextMenu(&menu_);
  // The context click opens the menu through setContextMenu; any other activation, such as a
  // middle click, does nothing here.
  connect(&icon_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) window_.ShowFromTray();
  });
  connect(&window, &QWidget::windowTitleChanged, &icon_, &QSystemTrayIcon::setToolTip);
}

bool TrayIcon::Available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void TrayIcon::Show() { icon_.show(); }

void TrayIcon::Hide() { icon_.hide(); }

}  // namespace host
