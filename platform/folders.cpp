#include "platform/folders.h"

#include <dlfcn.h>

#include <QStandardPaths>

namespace platform {
namespace {

std::string WithSlash(std::string path) {
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace

std::string SpecialFolderPath(int id) {
  QStandardPaths::StandardLocation location;
  switch (id) {
    case kFolderLocalAppData:
      location = QStandardPaths::GenericConfigLocation;
      break;
    case kFolderDocuments:
      location = QStandardPaths::DocumentsLocation;
      break;
    default:
      return {};
  }
  return WithSlash(QStandardPaths::writableLocation(location).toStdString());
}

std::string ModuleFolderOf(const void* address) {
  Dl_info info{};
  if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) return {};
  char resolved[4096];
  if (realpath(info.dli_fname, resolved) == nullptr) return {};
  return FolderOfPath(resolved);
}

std::string FolderOfPath(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace platform
