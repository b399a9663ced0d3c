#include "core/options/help.h"

#include <QFileInfo>
#include <QUrl>

#include "core/db/report.h"
#include "core/frame/library.h"
#include "platform/gui/shell.h"

namespace keyward {

void ShowHelpContext(int context) {
  const QString folder = QString::fromStdString(LibraryFolder()) + QStringLiteral("help/");
  QFileInfo page(folder + QString::number(context) + QStringLiteral(".html"));
  if (!page.exists()) page.setFile(folder + QStringLiteral("index.html"));
  if (!page.exists()) {
    ShowMessage("The help file " + folder.toStdString() + " could not be found.");
    return;
  }
  platform::Execute({{}, {}, QUrl::fromLocalFile(page.absoluteFilePath())});
}

}  // namespace keyward
