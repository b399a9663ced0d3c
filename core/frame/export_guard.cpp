/*
 * Backs the export guard: an exception is reported as an error message naming the export, and an
 * optional test hook is held here that every guard calls before its body.
 */
#include "core/frame/export_guard.h"

#include <string>

#include "core/db/report.h"

namespace keyward {
namespace {

std::function<void(const char*)>& Fault() {
  static std::function<void(const char*)> fault;
  return fault;
}

}  // namespace

void ReportExportFailure(const char* exportName, const char* what) noexcept {
  // If formatting or showing throws, the report is dropped, so the noexcept function never
  // terminates the process.
  try {
    ShowMessage(
        FormatDbReport(ReportForm::ErrorNumero, what ? what : "", std::string(" in function ") + exportName));
  } catch (...) {
    // Nothing is left to report with.
  }
}

void SetExportFaultForTesting(std::function<void(const char*)> fault) { Fault() = std::move(fault); }

void RunExportFaultForTesting(const char* exportName) {
  if (Fault()) Fault()(exportName);
}

}  // namespace keyward
