// keyward properties.
#include <cstdio>

#include "host/commands.h"

namespace host {

int RunProperties(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  // Starts at 2, so only a dialog that sets 1 prints OK; every other value prints Cancel, and both
  // exit 0.
  int result = 2;
  // The --read-only flag is passed to the dialog as 1, and its absence as 0.
  lib.Find<KwRunDBPropertiesDlgFn>("RunDBPropertiesDlg")(&result, args.IsSet("read-only") ? 1 : 0,
                                                         file.c_str(), session.key.str().c_str());
  if (lib.ReportedAnError()) return 1;
  std::printf("%s\n", result == 1 ? "OK" : "Cancel");
  return 0;
}

}  // namespace host
