// Files kept inside the database for an object:
//   keyward files FILE ID
//   keyward put-file FILE ID PATH
//   keyward get-file FILE FILEID DIR [--force]
// Each logs on first, as `keyward logon` does.
#include <cstdio>

#include "host/commands.h"

namespace host {

// The listing is printed exactly as the library wrote it; no newline is added.
int RunFiles(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const int objectId = args.PositionalInt(1, "object id");
  const Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  OutString lines(lib);
  // A zero return or a reported error both end with exit 1 and nothing printed.
  if (!lib.Find<KwListObjectFilesFn>("KwListObjectFiles")(file.c_str(), session.key.str().c_str(), objectId,
                                                          lines.get()) ||
      lib.ReportedAnError()) {
    return 1;
  }
  std::printf("%s", lines.str().c_str());
  return 0;
}

int RunPutFile(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const int objectId = args.PositionalInt(1, "object id");
  const std::string& path = args.Positional(2);
  const Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  // A negative id means nothing was stored; on success the new file id is printed, which is the
  // FILEID that get-file takes.
  const int fileId = lib.Find<KwPutObjectFileFn>("KwPutObjectFile")(file.c_str(), session.key.str().c_str(),
                                                                    session.rights, objectId, path.c_str());
  if (fileId < 0 || lib.ReportedAnError()) return 1;
  std::printf("%d\n", fileId);
  return 0;
}

int RunGetFile(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const int fileId = args.PositionalInt(1, "file id");
  const std::string& folder = args.Positional(2);
  const Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  OutString target(lib);
  // The flag is 1 only with --force; the library writes into target the path it wrote or would
  // have written.
  const int result = lib.Find<KwGetObjectFileFn>("KwGetObjectFile")(
      file.c_str(), session.key.str().c_str(), fileId, folder.c_str(), args.IsSet("force") ? 1 : 0,
      target.get());
  // 2 means the target already exists and --force was not given; target still names the file that
  // blocked the write.
  if (result == 2) {
    std::fprintf(stderr, "not written: %s exists (--force replaces it)\n", target.str().c_str());
    return 1;
  }
  if (result != 1 || lib.ReportedAnError()) return 1;
  std::printf("wrote %s\n", target.str().c_str());
  return 0;
}

}  // namespace host
