#pragma once
// Opening a link target the way the user chose in the options ("brwmode",
// "brwpath" of "Options"), and CXTHyperLinkEx, the hyperlink label that
// opens its target so. Every link of the library goes through
// OpenLinkTarget(), so that all behave alike.
#include <string>

#include "platform/gui/hyperlink.h"
#include "platform/gui/shell.h"

namespace keyward {

// "brwmode": 1 default browser, 2 the browser that carries the toolbar,
// 3 the program named by "brwpath"; any other value counts as 1.
enum BrowserMode { kBrowserDefault = 1, kBrowserToolbar = 2, kBrowserCustom = 3 };

// The browser the toolbar extension lives in.
inline constexpr char kToolbarBrowserProgram[] = "/usr/bin/chromium";

// What opening target does under the given settings: an existing file or
// folder opens with its default program whatever the mode; otherwise mode 1
// opens the address with the default browser, mode 2 starts the toolbar's
// browser (or does as mode 1 when toolbarBrowser is empty), mode 3 starts
// browserPath, each with the target as the only argument. An empty request
// (no program, no address) means nothing opens: a blank target, mode 3
// without a path, or a target that a browser would read as an option.
platform::ShellRequest PlanLinkOpening(const std::string& target, int browserMode,
                                       const std::string& browserPath, const std::string& toolbarBrowser);

// The toolbar's browser when it is installed, else "".
std::string FindToolbarBrowser();

// Reads the settings from the program's settings file and opens target.
// Nothing is reported: a browser that cannot start leaves the click without
// effect. True when something was started.
bool OpenLinkTarget(const std::string& target);

}  // namespace keyward

// A hyperlink label that opens its target with OpenLinkTarget().
class CXTHyperLinkEx : public CXTHyperLink {
  Q_OBJECT

 public:
  using CXTHyperLink::CXTHyperLink;

 protected:
  void OnClick() override;
};
