// formtab: the browser part's native messaging host. Started by the browser
// with the extension's origin (Chromium) or its host manifest and id
// (Firefox) as arguments, it serves the extension's requests on stdin and
// stdout until the browser closes them. "formtab --register [--browser B]
// [--user-data-dir DIR]" and "--unregister [...]" put its host manifest in
// place for the browser, or take it away.
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/core_dumps.h"
#include "platform/gui/application.h"
#include "toolbar/channel.h"
#include "toolbar/exit_signals.h"
#include "toolbar/extension_id.h"
#include "toolbar/formtab_host.h"
#include "toolbar/registration.h"
#include "toolbar/session.h"
#ifdef KW_FORMTAB_TEST_SEAM
#include "toolbar/test_answers.h"
#endif

namespace {

using namespace keyward::formtab;

// Dialogs come up above the browser's window that asked for them.
class DialogsToFront : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow() && qobject_cast<QDialog*>(widget) != nullptr) {
        widget->raise();
        widget->activateWindow();
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

int Usage() {
  std::fprintf(stderr,
               "usage: formtab chrome-extension://ID/      (started by Chromium)\n"
               "       formtab MANIFEST ID                 (started by Firefox)\n"
               "       formtab --register [--browser chromium|firefox] [--user-data-dir DIR]\n"
               "       formtab --unregister [--browser chromium|firefox] [--user-data-dir DIR]\n"
               "(--user-data-dir names a Chromium profile; Firefox reads ~/.mozilla only)\n");
  return 2;
}

int Register(bool add, int argc, char** argv) {
  Browser browser = Browser::kChromium;
  std::string userDataDir;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--user-data-dir") == 0 && i + 1 < argc) {
      userDataDir = argv[++i];
    } else if (std::strcmp(argv[i], "--browser") == 0 && i + 1 < argc && BrowserNamed(argv[i + 1])) {
      browser = *BrowserNamed(argv[++i]);
    } else {
      return Usage();
    }
  }
  if (browser == Browser::kFirefox && !userDataDir.empty()) return Usage();
  // The manifest names this very program (the test build names itself).
  const std::string failure =
      add ? RegisterHost(browser, userDataDir, RunningProgramPath()) : UnregisterHost(browser, userDataDir);
  if (!failure.empty()) {
    std::fprintf(stderr, "formtab: %s\n", failure.c_str());
    return 1;
  }
  if (add) {
    // The first start after registering opens the welcome page once.
    CoreLibrary core;
    if (auto write = core.Find<KwWriteSettingFn>("KwWriteSetting")) write("General", "ietbfs", "1");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything can hold a key, whatever the database's version.
  platform::ForbidCoreDumps();
  if (argc >= 2 && std::strcmp(argv[1], "--register") == 0) return Register(true, argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "--unregister") == 0) return Register(false, argc, argv);
  // Only our extension may talk to us.
  if (!StartedByOurExtension(std::vector<std::string>(argv + 1, argv + argc))) {
    std::fprintf(stderr, "formtab: refused: not started by the extension %s or %s\n",
                 ExtensionOrigin().c_str(), keyward::kGeckoExtensionId);
    return 1;
  }
  // The channel keeps stdout for itself: whatever else would print there
  // goes to stderr and cannot break a frame.
  const int channelOut = dup(STDOUT_FILENO);
  if (channelOut < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 1;

  std::unique_ptr<QCoreApplication> app;
  if (platform::GuiCanStart()) {
    auto* gui = new QApplication(argc, argv);
    gui->setQuitOnLastWindowClosed(false);
    gui->installEventFilter(new DialogsToFront(gui));
    app.reset(gui);
    platform::InstallQtMessageBoxes();
  } else {
    // No desktop: dialogs are answered Cancel and messages go to stderr.
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
#ifdef KW_FORMTAB_TEST_SEAM
  TestAnswers::InstallFromEnvironment();
#endif
  EndOrderlyOnSignals(*app);

  CoreLibrary core;
  ToolbarSession session(core, DialogPrompts());
  session.Start();
  FormtabHost host(session, core);
  Channel channel(STDIN_FILENO, channelOut,
                  [&host](const QJsonObject& request) { return host.Handle(request); });
  QObject::connect(&channel, &Channel::finished, app.get(), &QCoreApplication::quit);
  channel.Start();
  return app->exec();
}
