#pragma once
// libkeyward.so loaded by path from the program's own folder; exports are
// found by name, as every caller of the core library does.
#include <dlfcn.h>

#include <stdexcept>
#include <string>

#include "keyward/keyward.h"

namespace host {

class Library {
 public:
  // Loads the library beside the running program; throws on failure.
  Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The export of that name; throws when the library lacks it.
  template <typename F>
  F Find(const char* name) const {
    void* symbol = dlsym(handle_, name);
    if (symbol == nullptr) throw std::runtime_error(std::string("missing export ") + name);
    return reinterpret_cast<F>(symbol);
  }

  // The export of that name, or null when the library lacks it (callers
  // that skip a missing export silently).
  template <typename F>
  F TryFind(const char* name) const {
    return reinterpret_cast<F>(dlsym(handle_, name));
  }

  const std::string& Path() const { return path_; }

  // Whether the library reported an error since the last call (its message
  // is shown already: a message box, or stderr without a display). A
  // command checks it after its library calls, before it says it succeeded.
  bool ReportedAnError() const;
  // Forgets the errors reported so far: taken before a call whose result
  // the caller judges, so that an earlier failure is not counted as its.
  void ForgetReportedErrors() const { (void)ReportedAnError(); }

 private:
  std::string path_;
  void* handle_ = nullptr;
};

// A KwString owned by the host: made, read and freed through the library.
class OutString {
 public:
  explicit OutString(const Library& lib, const char* initial = "");
  ~OutString();  // frees (and so wipes) the text
  OutString(const OutString&) = delete;
  OutString& operator=(const OutString&) = delete;
  OutString(OutString&& other) noexcept
      : get_(other.get_), length_(other.length_), free_(other.free_), s_(other.s_) {
    other.s_ = nullptr;
  }

  KwString* get() const { return s_; }
  std::string str() const;

 private:
  decltype(&KwStringGet) get_;
  decltype(&KwStringLength) length_;
  decltype(&KwStringFree) free_;
  KwString* s_;
};

// Folder of the running program, ending in "/".
std::string ProgramFolder();

// The settings file the library uses, for the dialog exports; "" when the
// library could not tell (reported).
std::string SettingsFilePath(const Library& lib);

}  // namespace host
