/*
 * Finds where things live on disk and writes private files: special-folder ids map to Qt's
 * writable standard locations, and an address maps to its loaded module's folder through dladdr
 * and realpath. Folder results end in "/" or are empty.
 */
#include "platform/folders.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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
  // realpath resolves symlinks and relative names, so the folder is the real file's.
  if (realpath(info.dli_fname, resolved) == nullptr) return {};
  return FolderOfPath(resolved);
}

std::string FolderOfPath(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool WriteOwnerOnlyFile(const std::string& path, const std::string& bytes) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // open's mode applies only on creation and is masked by umask; fchmod also forces 0600 on an
  // existing file.
  bool ok = fchmod(fd, 0600) == 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // Writes interrupted by a signal are retried; any other failure or zero-byte write stops the
    // loop.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // close is evaluated first, so the descriptor is closed even after a failed write.
  return close(fd) == 0 && ok;
}

}  // namespace platform
