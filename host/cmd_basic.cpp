// keyward version, keyward folder ID
#include <cstdio>

#include "host/commands.h"

namespace host {

void PrintVersion() { std::printf("keyward %s\n", KW_VERSION); }

int RunVersion(const Library&, const Args&) {
  PrintVersion();
  return 0;
}

int RunFolder(const Library& lib, const Args& args) {
  const int id = args.PositionalInt(0, "folder id");
  OutString path(lib);
  lib.Find<KwGetFolderPathExFn>("GetFolderPathEx")(id, path.get());
  if (path.str().empty() || lib.ReportedAnError()) return 1;
  std::printf("%s\n", path.str().c_str());
  return 0;
}

}  // namespace host
