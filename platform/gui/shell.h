#pragma once
// Handing things to the desktop, as the system's "open" shell verb did: a
// document, folder or address opened with its default program, or a program
// started with an argument list. Nothing ever goes through a shell command
// line. Tests replace what carries the requests out with SetShellHook() and
// read them instead.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

namespace platform {

// program empty: open url with its default program; else start program
// with arguments.
struct ShellRequest {
  QString program;
  QStringList arguments;
  QUrl url;
};

// QDesktopServices::openUrl. True when the desktop took it.
bool OpenWithDefaultProgram(const QUrl& url);

// QProcess::startDetached(program, arguments). False when it cannot start
// (an empty or missing program among them).
bool StartProgram(const QString& program, const QStringList& arguments);

// Carries a request out with one of the two above.
bool Execute(const ShellRequest& request);

using ShellFn = std::function<bool(const ShellRequest& request)>;

// Replaces what carries requests out; returns the previous hook. An empty
// hook restores the normal behaviour.
ShellFn SetShellHook(ShellFn hook);

}  // namespace platform
