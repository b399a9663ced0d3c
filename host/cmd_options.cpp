// keyward options [--file FILE [--user ID]] [--backup]
#include <cstdio>
#include <cstdlib>

#include "host/commands.h"

namespace host {

namespace {

bool DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

int RunOptionsCommand(const Library& lib, const Args& args) {
  const bool backUpAlone = args.IsSet("backup");
  const std::string file = args.Value("file");
  if (backUpAlone && !file.empty()) throw UsageError("options: --backup takes no --file");
  if (file.empty() && (args.IsSet("user") || args.IsSet("password-stdin")))
    throw UsageError("options: --user and --password-stdin need --file");
  // The sheet is all the command does: without a display there is nothing to run.
  if (!DisplayAvailable()) {
    std::fprintf(stderr, "keyward: options needs a display\n");
    return 1;
  }
  if (backUpAlone) {
    lib.Find<KwRunOptionsBackUpFn>("RunOptionsBackUp")();
    return lib.ReportedAnError() ? 1 : 0;
  }
  // The User Management page edits the database's "folderper" under the
  // user's key: only then is a log-on needed.
  if (file.empty()) {
    lib.Find<KwRunOptionsFn>("RunOptions")("", "", 0);
    return lib.ReportedAnError() ? 1 : 0;
  }
  Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  lib.Find<KwRunOptionsFn>("RunOptions")(file.c_str(), session.key.str().c_str(), session.userId);
  return lib.ReportedAnError() ? 1 : 0;
}

}  // namespace host
