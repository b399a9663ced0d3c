// keyward version, keyward folder ID
#include <cstdint>
#include <cstdio>
#include <utility>

#include "host/commands.h"

namespace host {

void PrintVersion() { std::printf("keyward %s\n", KW_VERSION); }

// The version notes of the library and of this program, as the library
// reads them from the files.
int RunVersion(const Library& lib, const Args&) {
  PrintVersion();
  const auto getAppVersion = lib.Find<KwGetAppVersionFn>("GetAppVersion");
  int rc = 0;
  for (const auto& [kind, file] : {std::pair{"library", "libkeyward.so"}, std::pair{"program", "keyward"}}) {
    std::uint16_t major = 0, minor = 0, third = 0, fourth = 0;
    if (getAppVersion(&major, &minor, &third, &fourth, file) == 1) {
      std::printf("%s %s %u.%u.%u.%u\n", kind, file, major, minor, third, fourth);
    } else {
      std::printf("%s %s: no version\n", kind, file);
      rc = 1;
    }
  }
  return rc;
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
