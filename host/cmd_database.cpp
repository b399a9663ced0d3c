// keyward new, keyward info, and the main job.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "database_image_data.h"
#include "host/commands.h"

namespace host {
namespace {

bool HasExtension(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  return dot != std::string::npos && dot != 0;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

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

std::string WriteNewDatabase(std::string path, bool force) {
  if (!HasExtension(path)) path += ".zorvik";
  if (!force && FileExists(path)) {
    throw std::runtime_error(path + " already exists (use --force to overwrite it)");
  }
  // Write beside the target and rename, so a failed write never leaves a
  // half-written database under the name.
  const std::string temp = path + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + temp + ": " + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(kDatabaseImage),
              static_cast<std::streamsize>(kDatabaseImageSize));
    out.flush();
    if (!out) {
      const std::string reason = std::strerror(errno);
      std::remove(temp.c_str());
      throw std::runtime_error("cannot write " + temp + ": " + reason);
    }
  }
  chmod(temp.c_str(), 0600);
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    std::remove(temp.c_str());
    throw std::runtime_error("cannot write " + path + ": " + reason);
  }
  return path;
}

int RunNew(const Library&, const Args& args) {
  std::printf("created %s\n", WriteNewDatabase(args.Positional(0), args.IsSet("force")).c_str());
  return 0;
}

int RunInfo(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  if (!FileExists(file)) throw std::runtime_error(file + ": no such file");
  return PrintSummary(lib, file) ? 0 : 1;
}

int RunDefaultDatabase(const Library& lib) {
  OutString documents(lib);
  lib.Find<KwGetFolderPathExFn>("GetFolderPathEx")(5, documents.get());
  if (documents.str().empty()) throw std::runtime_error("no documents folder");
  mkdir(documents.str().c_str(), 0700);
  const std::string path = documents.str() + "Passwords.zorvik";
  if (!FileExists(path)) std::printf("created %s\n", WriteNewDatabase(path, false).c_str());
  return PrintSummary(lib, path) ? 0 : 1;
}

}  // namespace host
