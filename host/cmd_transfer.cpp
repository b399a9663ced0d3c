// Logins from another program's export file:
//   keyward import FILE EXPORT [--format F] [--folder NAME]
//   keyward export FILE OUT --format csv
//   keyward wipe PATH
// Logs on first, as `keyward logon` does, and prints the library's report.
#include <cstdio>

#include "host/commands.h"

namespace host {

int RunImport(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const std::string& exportFile = args.Positional(1);
  const Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  OutString report(lib);
  const int ran = lib.Find<KwImportLoginsFn>("KwImportLogins")(
      file.c_str(), session.key.str().c_str(), session.userId, session.rights, exportFile.c_str(),
      args.Value("format").c_str(), args.Value("folder").c_str(), report.get());
  std::fputs(report.str().c_str(), ran == 1 ? stdout : stderr);
  // Said however the import went: the file is there either way.
  std::fprintf(stderr,
               "keyward: %s holds every password in the clear; wipe it (keyward wipe %s) once the "
               "import is checked.\n",
               exportFile.c_str(), exportFile.c_str());
  return ran == 1 && !lib.ReportedAnError() ? 0 : 1;
}

int RunExport(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const std::string& out = args.Positional(1);
  if (args.Value("format") != "csv") throw UsageError("export: the only --format is csv");
  const Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  std::fprintf(stderr,
               "keyward: %s will hold every password in the clear; wipe it (keyward wipe %s) as soon "
               "as it is used.\n",
               out.c_str(), out.c_str());
  OutString report(lib);
  const int ran = lib.Find<KwExportLoginsFn>("KwExportLogins")(file.c_str(), session.key.str().c_str(),
                                                               session.userId, out.c_str(), report.get());
  std::fputs(report.str().c_str(), ran == 1 ? stdout : stderr);
  return ran == 1 && !lib.ReportedAnError() ? 0 : 1;
}

int RunWipe(const Library& lib, const Args& args) {
  const std::string& path = args.Positional(0);
  lib.ForgetReportedErrors();
  const int wiped = lib.Find<KwWipeNamedFileFn>("KwWipeNamedFile")(path.c_str(), 0);
  if (wiped != 1 || lib.ReportedAnError()) return 1;
  std::printf("wiped %s\n", path.c_str());
  return 0;
}

}  // namespace host
