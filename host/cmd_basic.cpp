// keyward version, keyward folder ID
#include <cstdio>

#include "host/commands.h"

namespace host {

int RunVersion(const Library&, const Args& args) {
  if (!args.empty()) throw UsageError("version takes no arguments");
  std::printf("keyward %s\n", KW_VERSION);
  return 0;
}

int RunFolder(const Library& lib, const Args& args) {
  if (args.size() != 1) throw UsageError("folder takes one folder id");
  const int id = ParseIntArg(args[0], "folder id");
  OutString path(lib);
  lib.Find<KwGetFolderPathExFn>("GetFolderPathEx")(id, path.get());
  std::printf("%s\n", path.str().c_str());
  return path.str().empty() ? 1 : 0;
}

}  // namespace host
