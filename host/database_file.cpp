// Database files the host program makes.
#include "host/database_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <stdexcept>

#include "database_image_data.h"

namespace host {
namespace {

bool HasExtension(const std::string& path) {
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  return dot != std::string::npos && dot != 0;
}

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0;
}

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

std::string MakeNewDatabase(const Library& lib, std::string path, bool force, int authVersion) {
  if (authVersion == 1) return WriteNewDatabase(std::move(path), force);
  if (authVersion != kNewDatabaseAuthVersion) throw std::runtime_error("unknown authentication version");
  if (!HasExtension(path)) path += ".zorvik";
  if (!force && FileExists(path)) {
    throw std::runtime_error(path + " already exists (use --force to overwrite it)");
  }
  // Made and sealed under a name of its own, then renamed: the name never
  // shows a database of the old version.
  std::random_device random;
  char suffix[16];
  std::snprintf(suffix, sizeof suffix, ".%08x", random());
  const std::string temp = WriteNewDatabase(path + suffix + ".sealing", false);
  const int admin = 1;
  const char* noPassword = "";
  const bool sealed =
      lib.Find<KwUpgradeEncryptionFn>("KwUpgradeEncryption")(temp.c_str(), 1, &admin, &noPassword) == 1;
  if (!sealed || std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason = sealed ? std::strerror(errno) : "its encryption could not be set up";
    std::remove(temp.c_str());
    std::remove((temp + "-journal").c_str());
    throw std::runtime_error("cannot write " + path + ": " + reason);
  }
  return path;
}

std::string DefaultDatabase(const Library& lib, bool* created) {
  OutString documents(lib);
  lib.Find<KwGetFolderPathExFn>("GetFolderPathEx")(5, documents.get());
  if (documents.str().empty()) throw std::runtime_error("no documents folder");
  mkdir(documents.str().c_str(), 0700);
  const std::string path = documents.str() + "Passwords.zorvik";
  const bool make = !FileExists(path);
  if (make) MakeNewDatabase(lib, path, false);
  if (created != nullptr) *created = make;
  return path;
}

}  // namespace host
