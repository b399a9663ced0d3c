// keyward new, keyward info, and the main job.
#include <cstdio>
#include <sstream>

#include "host/commands.h"
#include "host/database_file.h"

namespace host {
namespace {

// Prints the database's summary once every part of it was read; false (and
// nothing printed) when the library could not read it.
bool PrintSummary(const Library& lib, const std::string& path) {
  OutString lines(lib);
  const bool listed =
      lib.Find<KwListDatabaseParamsFn>("KwListDatabaseParams")(path.c_str(), lines.get()) != 0;
  // Stops at the first failure: one report per damaged file is enough.
  const int folders = listed ? lib.Find<KwCountFoldersFn>("KwCountFolders")(path.c_str()) : -1;
  const int objects = folders >= 0 ? lib.Find<KwCountObjectsFn>("KwCountObjects")(path.c_str()) : -1;
  if (!listed || folders < 0 || objects < 0 || lib.ReportedAnError()) {
    std::fprintf(stderr, "keyward: cannot read %s\n", path.c_str());
    return false;
  }
  std::string version = "?";
  std::istringstream in(lines.str());
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("dbversion\t", 0) == 0) version = line.substr(10);
  }
  std::printf("database: %s\n", path.c_str());
  std::printf("schema version: %s\n", version.c_str());
  std::printf("folders: %d\n", folders);
  std::printf("objects: %d\n", objects);
  std::printf("parameters:\n");
  std::istringstream again(lines.str());
  for (std::string line; std::getline(again, line);) {
    const auto tab = line.find('\t');
    std::printf("  %-12s %s\n", line.substr(0, tab).c_str(), line.substr(tab + 1).c_str());
  }
  return true;
}

}  // namespace

int RunNew(const Library& lib, const Args& args) {
  const int version = args.IntValue("auth-version", "authentication version", kNewDatabaseAuthVersion);
  if (version != 1 && version != kNewDatabaseAuthVersion) throw UsageError("--auth-version is 1 or 3");
  std::printf("created %s\n",
              WriteNewDatabase(lib, args.Positional(0), args.IsSet("force"), version).c_str());
  return 0;
}

int RunInfo(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  if (!FileExists(file)) throw std::runtime_error(file + ": no such file");
  return PrintSummary(lib, file) ? 0 : 1;
}

int RunDefaultDatabase(const Library& lib) {
  bool created = false;
  const std::string path = DefaultDatabase(lib, &created);
  if (created) std::printf("created %s\n", path.c_str());
  return PrintSummary(lib, path) ? 0 : 1;
}

}  // namespace host
