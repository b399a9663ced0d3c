#pragma once
// Help at a context number: the help pages lie beside the library
// ("help/<context>.html", or "help/index.html" for a context without a page
// of its own) and open in the desktop's browser. Every Help button and F1
// go through ShowHelpContext(); tests replace what answers it with
// SetHelpHook().
#include <functional>
#include <string>

namespace keyward {

// Opens the page of a help context; a clear message when no help is there.
void ShowHelpContext(int context);

// Where the pages are looked for: "help/" beside the library unless another
// folder (ending in "/") was set; an empty folder restores that.
void SetHelpFolder(std::string folder);

using HelpFn = std::function<void(int context)>;

// Replaces what answers ShowHelpContext(); returns the previous hook. An
// empty hook restores the pages.
HelpFn SetHelpHook(HelpFn hook);

}  // namespace keyward
