// Opening a web address for the desktop window as the library's own links
// open theirs.
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/options/hyperlink.h"
#include "keyward/keyward.h"

extern "C" KW_API int KwOpenAddress(const char* address) {
  return keyward::GuardExport("KwOpenAddress", 0,
                              [&] { return keyward::OpenLinkTarget(keyward::Arg(address)) ? 1 : 0; });
}
