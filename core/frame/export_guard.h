#pragma once
// The one guard every extern "C" export runs its body in: it makes the
// application object, and no exception ever crosses the C boundary. What is
// thrown is reported in the usual message form ("ERROR № <what> in function
// <export>") and the export hands back its failure value.
#include <cstdio>
#include <exception>
#include <functional>
#include <new>
#include <utility>

namespace keyward {

// Reports an exception that reached an export's guard. Never throws.
void ReportExportFailure(const char* exportName, const char* what) noexcept;

// Called by every guard before the body (tests make dependencies throw
// through it); empty by default.
void SetExportFaultForTesting(std::function<void(const char* exportName)> fault);
void RunExportFaultForTesting(const char* exportName);

// Makes the application object (CPasswordManagerDLLApp). Defined where it
// lives, so data-only exports and dialog exports share one guard.
void EnsureLibraryApp();

// Runs body; on any exception runs onFailure (which sets the out arguments
// to their failure values) and returns failure.
template <typename Result, typename Body, typename OnFailure>
Result GuardExport(const char* exportName, Result failure, Body&& body, OnFailure&& onFailure) noexcept {
  // A copy, made without allocating: the exception's own text goes with it
  // at the end of its catch.
  char what[512] = "unknown exception";
  try {
    EnsureLibraryApp();
    RunExportFaultForTesting(exportName);
    return std::forward<Body>(body)();
  } catch (const std::bad_alloc&) {
    std::snprintf(what, sizeof what, "%s", "out of memory");
  } catch (const std::exception& e) {
    std::snprintf(what, sizeof what, "%s", e.what());
  } catch (...) {
  }
  ReportExportFailure(exportName, what);
  try {
    std::forward<OnFailure>(onFailure)();
  } catch (...) {
  }
  return failure;
}

template <typename Result, typename Body>
Result GuardExport(const char* exportName, Result failure, Body&& body) noexcept {
  return GuardExport(exportName, failure, std::forward<Body>(body), [] {});
}

// For exports that return nothing: their failure values are out arguments.
template <typename Body, typename OnFailure>
void GuardVoidExport(const char* exportName, Body&& body, OnFailure&& onFailure) noexcept {
  GuardExport(
      exportName, 0,
      [&] {
        std::forward<Body>(body)();
        return 0;
      },
      std::forward<OnFailure>(onFailure));
}

template <typename Body>
void GuardVoidExport(const char* exportName, Body&& body) noexcept {
  GuardVoidExport(exportName, std::forward<Body>(body), [] {});
}

}  // namespace keyward
