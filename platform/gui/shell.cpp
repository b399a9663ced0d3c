/*
 * Funnels both kinds of desktop request into Execute, where a set hook takes the request first.
 * Otherwise a named program starts detached, and a URL is handed to QDesktopServices only when it
 * is valid and not empty.
 */
#include "platform/gui/shell.h"

#include <QDesktopServices>
#include <QProcess>

namespace platform {
namespace {

ShellFn& Hook() {
  static ShellFn hook;
  return hook;
}

}  // namespace

bool OpenWithDefaultProgram(const QUrl& url) { return Execute({QString(), {}, url}); }

bool StartProgram(const QString& program, const QStringList& arguments) {
  return Execute({program, arguments, QUrl()});
}

bool Execute(const ShellRequest& request) {
  if (Hook()) return Hook()(request);
  // When a request names both a program and a URL, the program wins.
  if (!request.program.isEmpty()) return QProcess::startDetached(request.program, request.arguments);
  return request.url.isValid() && !request.url.isEmpty() && QDesktopServices::openUrl(request.url);
}

ShellFn SetShellHook(ShellFn hook) {
  ShellFn previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

}  // namespace platform
