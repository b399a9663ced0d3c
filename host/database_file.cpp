// Database files the host program makes.
#include "host/database_file.h"

#include <sys/stat.h>

#include <stdexcept>
#include <system_error>

#include "database_image_data.h"
#include "platform/private_file.h"

namespace host {
namespace {

// Only the last path part is checked, so "dir.v2/db" has no extension and gets ".zorvik". A
// leading dot does not count, so ".db" becomes ".db.zorvik".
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

std::string WriteNewDatabase(const Library& lib, std::string path, bool force, int authVersion) {
  // Only versions 1 and 3 are made, and version 1 skips the encryption upgrade below.
  if (authVersion != 1 && authVersion != kNewDatabaseAuthVersion) {
    throw std::runtime_error("unknown authentication version " + std::to_string(authVersion));
  }
  if (!HasExtension(path)) path += ".zorvik";
  if (!force && FileExists(path)) {
    throw std::runtime_error(path + " already exists (use --force to overwrite it)");
  }
  const auto slash = path.rfind('/');
  // folder keeps its trailing slash, so "/tmp/a.zorvik" gives "/tmp/" and "a.zorvik". A bare name
  // uses the current folder ".".
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  try {
    // Written whole under a name nobody else can have made, then renamed: a
    // failed write never leaves a half-written database under the name, and
    // no file or link someone put beside it is ever written through.
    platform::PrivateFile file(folder, name);
    file.Write(kDatabaseImage, kDatabaseImageSize);
    // The file is stamped while it is still private, before the move. The ReportedAnError check
    // also fails a call that returned 1 but reported an error on the way.
    if (lib.Find<KwStampDatabaseCreatedFn>("KwStampDatabaseCreated")(file.path().c_str()) != 1 ||
        lib.ReportedAnError()) {
      throw std::runtime_error("cannot write " + path);
    }
    if (authVersion == kNewDatabaseAuthVersion) {
      // User 1 with an empty password is the new database's administrator, as the header's version
      // 3 description says.
      const int admin = 1;
      const char* noPassword = "";
      if (lib.Find<KwUpgradeEncryptionFn>("KwUpgradeEncryption")(file.path().c_str(), 1, &admin,
                                                                 &noPassword) != 1 ||
          lib.ReportedAnError()) {
        throw std::runtime_error("cannot write " + path + ": its encryption could not be set up");
      }
    }
    // MoveTo returns false when the target exists and force is off, for example a file made at
    // path after the FileExists check above.
    if (!file.MoveTo(path, force)) {
      throw std::runtime_error(path + " already exists (use --force to overwrite it)");
    }
  } catch (const std::system_error& e) {
    // Only std::system_error is translated here; the runtime_errors thrown inside the try pass
    // through unchanged.
    throw std::runtime_error("cannot write " + path + ": " + e.code().message());
  }
  return path;
}

std::string DefaultDatabase(const Library& lib, bool* created) {
  OutString documents(lib);
  // Folder id 5 is the documents folder, as the folder command's help lists.
  lib.Find<KwGetFolderPathExFn>("GetFolderPathEx")(5, documents.get());
  if (documents.str().empty()) throw std::runtime_error("no documents folder");
  // The result is not checked: an existing folder is fine, and a real failure shows up when the
  // database is written.
  mkdir(documents.str().c_str(), 0700);
  const std::string path = documents.str() + "Passwords.zorvik";
  const bool make = !FileExists(path);
  if (make) WriteNewDatabase(lib, path, false);
  // Left untouched when WriteNewDatabase throws.
  if (created != nullptr) *created = make;
  return path;
}

}  // namespace host
