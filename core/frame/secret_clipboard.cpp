#include "core/frame/secret_clipboard.h"

#include <QCoreApplication>

#include "core/frame/constants.h"
#include "core/frame/settings.h"
#include "platform/gui/clipboard_guard.h"

namespace keyward {
namespace {

constexpr int kClearClipboardDefaultSeconds = 30;

// One of the options, read from the library's own settings file; the file
// an export was handed is set again afterwards.
int ReadOption(const char* key, int fallback) {
  const std::string previous = SettingsFile();
  SetSettingsFile(GetIniFilePath());
  const int value = ReadSettingInt(kSectionOptions, key, fallback);
  SetSettingsFile(previous);
  return value;
}

// Made with the application (which outlives every dialog) as its parent.
platform::ClipboardGuard& Guard() {
  static platform::ClipboardGuard* guard = [] {
    QCoreApplication* app = QCoreApplication::instance();
    auto* made = new platform::ClipboardGuard(app);
    QObject::connect(app, &QCoreApplication::aboutToQuit, made, [made] {
      if (ReadOption("clearcbwhenexit", 0) != 0) made->ClearIfOurs();
    });
    return made;
  }();
  return *guard;
}

}  // namespace

void CopySecretToClipboard(const QString& text) {
  const int seconds = ReadOption("clearcbseconds", kClearClipboardDefaultSeconds);
  Guard().Copy(text, seconds > 0 ? seconds * 1000 : 0);
}

void ClearCopiedSecret() { Guard().ClearIfOurs(); }

bool CopiedSecretClearPending() { return Guard().ClearPending(); }

}  // namespace keyward
