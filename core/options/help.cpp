/*
 * Opens help pages by context number. A hook set by SetHelpHook answers first; otherwise pages are
 * looked for in the folder set by SetHelpFolder, or in the library's "help/" folder. Both settings
 * are function-local statics, made on first use.
 */
#include "core/options/help.h"

#include <QFileInfo>
#include <QUrl>

#include "core/db/report.h"
#include "core/frame/library.h"
#include "platform/gui/shell.h"

namespace keyward {
namespace {

HelpFn& Hook() {
  static HelpFn hook;
  return hook;
}

std::string& FolderSet() {
  static std::string folder;
  return folder;
}

}  // namespace

void SetHelpFolder(std::string folder) { FolderSet() = std::move(folder); }

void ShowHelpContext(int context) {
  if (Hook()) {
    Hook()(context);
    return;
  }
  const QString folder = FolderSet().empty()
                             ? QString::fromStdString(LibraryFolder()) + QStringLiteral("help/")
                             : QString::fromStdString(FolderSet());
  QFileInfo page(folder + QString::number(context) + QStringLiteral(".html"));
  // Context 42 looks for "<folder>42.html", then "<folder>index.html"; the message appears only
  // when neither exists.
  if (!page.exists()) page.setFile(folder + QStringLiteral("index.html"));
  if (!page.exists()) {
    ShowMessage("The help file " + folder.toStdString() + " could not be found.");
    return;
  }
  platform::Execute({{}, {}, QUrl::fromLocalFile(page.absoluteFilePath())});
}

HelpFn SetHelpHook(HelpFn hook) {
  // The old hook is moved out first, so the caller can put it back later.
  HelpFn previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

}  // namespace keyward
