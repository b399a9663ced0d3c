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

}  // namespace

void ShowHelpContext(int context) {
  if (Hook()) {
    Hook()(context);
    return;
  }
  const QString folder = QString::fromStdString(LibraryFolder()) + QStringLiteral("help/");
  QFileInfo page(folder + QString::number(context) + QStringLiteral(".html"));
  if (!page.exists()) page.setFile(folder + QStringLiteral("index.html"));
  if (!page.exists()) {
    ShowMessage("The help file " + folder.toStdString() + " could not be found.");
    return;
  }
  platform::Execute({{}, {}, QUrl::fromLocalFile(page.absoluteFilePath())});
}

HelpFn SetHelpHook(HelpFn hook) {
  HelpFn previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

}  // namespace keyward
