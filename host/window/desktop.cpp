#include "host/window/desktop.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "host/password_input.h"
#include "host/secret_service/service_switch.h"
#include "host/window/desktop_lock_watch.h"
#include "host/window/global_hotkeys.h"
#include "host/window/main_window.h"
#include "host/window/quit_signals.h"
#include "host/window/recent_files.h"
#include "host/window/settings.h"
#include "host/window/single_instance.h"
#include "host/window/view_support.h"
#include "platform/msgbox.h"

namespace host {
namespace {

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

bool WindowDisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && *platform != '\0') {
    // "offscreen:..." and the like take options after a colon.
    const std::string name(platform, std::strcspn(platform, ":"));
    return name != "offscreen" && name != "minimal";
  }
  return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
}

void OpenAtStart(const Library& lib, MainWindow& window, DesktopStart& start) {
  std::string path = start.file;
  bool created = false;
  if (path.empty()) {
    try {
      path = StartupDatabase(lib, &created);
    } catch (const std::exception& e) {
      ShowWindowMessage(
          QObject::tr("The default database could not be made: %1").arg(QString::fromLocal8Bit(e.what())),
          platform::MB_OK | platform::MB_ICONWARNING);
    }
  }
  if (!path.empty()) {
    const QString file = QFile::decodeName(path.c_str());
    if (created) {
      window.OpenFreshDatabase(file);
    } else if (start.userId && start.userKey) {
      window.OpenDatabaseAs(file, *start.userKey, *start.userId);
    } else {
      window.OpenDatabase(file);
    }
  }
  // The key served this one log-on; the session keeps its own until Lock.
  if (start.userKey) {
    Wipe(*start.userKey);
    start.userKey.reset();
  }
}

int RunDesktop(const Library& lib, DesktopStart start) {
  // Made before any library call that shows a dialog, which then shares it;
  // kept for the life of the process, as the library keeps its widgets.
  static int argc = 1;
  static char name[] = "keyward";
  static char* argv[] = {name, nullptr};
  auto* app = new QApplication(argc, argv);
  app->setApplicationName(QStringLiteral("Keyward"));
  app->setApplicationDisplayName(QString::fromLatin1(kMessageCaption));
  // Hidden in the notification area, closing the window ends the program
  // all the same.
  app->setQuitOnLastWindowClosed(true);

  // A window of this user already runs: it comes forward with the file,
  // and this start ends without a log-on or a hotkey of its own.
  auto* single = new SingleInstance(app);
  const QString file =
      start.file.empty() ? QString() : QFileInfo(QFile::decodeName(start.file.c_str())).absoluteFilePath();
  const SingleInstance::Start claim = single->Claim(file);
  if (claim == SingleInstance::Start::HandedOver) {
    if (start.userKey) Wipe(*start.userKey);
    return 0;
  }
  if (claim == SingleInstance::Start::Unanswered)
    qWarning("keyward: another window of this user does not answer; this one starts on its own");

  MainWindow window(lib);
  QObject::connect(single, &SingleInstance::openRequested, &window, &MainWindow::ComeForward);
  window.PublishSessionTo(HostSessionBlockNames());
  window.TakeBrowserLogOnsFrom(BrowserSessionBlockNames());
  QuitSignals quitSignals;
  // Closing the windows ends every dialog's loop, then the program's.
  QObject::connect(&quitSignals, &QuitSignals::quitRequested, app, [app] {
    QApplication::closeAllWindows();
    app->quit();
  });
  DesktopLockWatch desktopLock;
  QObject::connect(&desktopLock, &DesktopLockWatch::desktopLocked, &window, &MainWindow::Lock);
  // Other programs' secrets, while the option asks for it and a bus is there.
  std::unique_ptr<secrets::ServiceSwitch> secretService;
  if (SessionBusPresent()) {
    secretService = std::make_unique<secrets::ServiceSwitch>(lib, window, QDBusConnection::sessionBus());
    secretService->Apply();
  }
  if (ReadIntSetting(lib, kOptionsSection, "startmode", 1) == 2) {
    window.StartHidden();
  } else {
    window.show();
  }
  auto* hotkeys = new GlobalHotkeys(lib, window, CurrentHotkeyDisplay());
  // The log-on dialog comes over the window once it is on screen. The start
  // is held once, not copied into the call.
  auto held = std::make_shared<DesktopStart>(std::move(start));
  QTimer::singleShot(0, &window, [&lib, &window, hotkeys, held] {
    OpenAtStart(lib, window, *held);
    hotkeys->Register();
  });
  return app->exec();
}

}  // namespace host
