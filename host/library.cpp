/*
 * Loads the core library from the running program's folder and wraps the library's string type, so
 * that each string is made, read and freed through the library's own exports.
 */
#include "host/library.h"

#include <unistd.h>

#include <climits>

namespace host {

std::string ProgramFolder() {
  char buffer[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  // readlink does not terminate the buffer, so only the n bytes it returns are used; on failure
  // the current folder is assumed.
  if (n <= 0) return "./";
  std::string path(buffer, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

Library::Library() : path_(ProgramFolder() + "libkeyward.so") {
  // RTLD_NOW resolves every symbol at load time, so a library with unresolved dependencies fails
  // here rather than at a later call.
  handle_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_NODELETE);
  if (handle_ == nullptr) throw std::runtime_error(std::string("cannot load ") + dlerror());
}

bool Library::ReportedAnError() const { return Find<KwTakeReportedErrorsFn>("KwTakeReportedErrors")() > 0; }

OutString::OutString(const Library& lib, const char* initial)
    : get_(lib.Find<decltype(&KwStringGet)>("KwStringGet")),
      length_(lib.Find<decltype(&KwStringLength)>("KwStringLength")),
      free_(lib.Find<decltype(&KwStringFree)>("KwStringFree")),
      s_(lib.Find<decltype(&KwStringNew)>("KwStringNew")(initial)) {}

OutString::~OutString() {
  if (s_ != nullptr) free_(s_);
}

std::string OutString::str() const { return std::string(get_(s_), length_(s_)); }

std::string SettingsFilePath(const Library& lib) {
  OutString path(lib);
  lib.Find<KwGetSettingsFilePathFn>("KwGetSettingsFilePath")(path.get());
  return path.str();
}

}  // namespace host
