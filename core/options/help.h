#pragma once
// Help at a context number: the help pages lie beside the library
// ("help/<context>.html", or "help/index.html" for a context without a page
// of its own) and open in the desktop's browser.
namespace keyward {

// Opens the page of a help context; a clear message when no help is there.
void ShowHelpContext(int context);

}  // namespace keyward
