/*
 * Decides how a link target opens, then starts it. OpenLinkTarget reads the browser settings and
 * passes them, with the installed toolbar browser, to PlanLinkOpening, which only builds a
 * request; the request is then executed. Clicks on CXTHyperLinkEx take the same path.
 */
#include "core/options/hyperlink.h"

#include <QDir>
#include <QFileInfo>

#include "core/frame/constants.h"
#include "core/frame/settings.h"
#include "platform/text.h"

namespace keyward {

platform::ShellRequest PlanLinkOpening(const std::string& target, int browserMode,
                                       const std::string& browserPath, const std::string& toolbarBrowser) {
  const QString text = platform::DecodeText(target);
  const QString address = text.trimmed();
  // The blank test uses the trimmed text, while the file test below uses the text as given.
  if (address.isEmpty()) return {};
  const QFileInfo file(text);
  if (file.exists()) return {QString(), {}, QUrl::fromLocalFile(file.absoluteFilePath())};

  QString program;
  if (browserMode == kBrowserToolbar) program = platform::DecodeText(toolbarBrowser);
  if (browserMode == kBrowserCustom) {
    if (browserPath.empty()) return {};
    program = platform::DecodeText(browserPath);
  }
  // Mode 1, any unknown mode, and mode 2 with no toolbar browser all end here; fromUserInput turns
  // text such as "example.org" into a web address, with the working directory as the base for a
  // relative path.
  if (program.isEmpty()) return {QString(), {}, QUrl::fromUserInput(address, QDir::currentPath())};
  // The target is the program's only argument; one that starts with "-"
  // would be taken for an option (some switch a browser to run other
  // programs), so it opens nothing.
  if (address.startsWith(QLatin1Char('-'))) return {};
  return {program, {address}, QUrl()};
}

std::string FindToolbarBrowser() {
  return QFileInfo(QString::fromLatin1(kToolbarBrowserProgram)).isExecutable() ? kToolbarBrowserProgram : "";
}

bool OpenLinkTarget(const std::string& target) {
  SetSettingsFile(GetIniFilePath());
  const int mode = ReadSettingInt(kSectionOptions, "brwmode", kBrowserDefault);
  const std::string path = ReadSettingString(kSectionOptions, "brwpath", "");
  const platform::ShellRequest request = PlanLinkOpening(target, mode, path, FindToolbarBrowser());
  // A request with neither a program nor an address is the plan's way of saying "open nothing", so
  // nothing is started.
  if (request.program.isEmpty() && request.url.isEmpty()) return false;
  return platform::Execute(request);
}

}  // namespace keyward

void CXTHyperLinkEx::OnClick() { keyward::OpenLinkTarget(platform::EncodeText(GetURL())); }
