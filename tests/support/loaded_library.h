#pragma once
// libkeyward.so loaded by path as its callers load it. With no GUI to start
// (the display variables are hidden while it is loaded), the library's
// message boxes print to stderr and answer their default instead of
// waiting; KwTakeReportedErrors counts them.
#include <dlfcn.h>
#include <stdlib.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace kwtest {

class LoadedLibrary {
 public:
  LoadedLibrary() {
    for (auto& [name, value] : gui_) {
      if (const char* v = std::getenv(name)) value = v;
      unsetenv(name);
    }
    handle_ = dlopen(KW_BIN_DIR "/libkeyward.so", RTLD_NOW | RTLD_NODELETE);
    if (handle_ == nullptr) error_ = dlerror();
  }
  ~LoadedLibrary() {
    if (handle_) dlclose(handle_);
    for (const auto& [name, value] : gui_) {
      if (value) setenv(name, value->c_str(), 1);
    }
  }
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  const std::string& error() const { return error_; }
  // The export of that name, or null.
  void* Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }
  template <typename F>
  F Find(const char* name) const {
    return reinterpret_cast<F>(Symbol(name));
  }

 private:
  std::pair<const char*, std::optional<std::string>> gui_[3] = {
      {"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}, {"QT_QPA_PLATFORM", {}}};
  void* handle_ = nullptr;
  std::string error_;
};

}  // namespace kwtest
