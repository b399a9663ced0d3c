/*
 * Builds database error texts in one of four forms and shows them in an OK message box with the
 * product caption. ShowMessage, which ReportDbError also goes through, increments a file-local
 * counter; TakeReportedErrorCount hands that counter out and resets it, while ShowWarning shows
 * the same box without counting.
 */
#include "core/db/report.h"

#include <utility>

#include "core/db/sqlite.h"
#include "core/frame/constants.h"
#include "platform/msgbox.h"

namespace keyward {

std::string FormatDbReport(ReportForm form, const std::string& message, const std::string& suffix) {
  switch (form) {
    case ReportForm::DatabaseError:
      return std::string("Database error ") + kNumeroSign + " " + message + suffix;
    case ReportForm::ErrorNumero:
      return std::string("ERROR ") + kNumeroSign + " " + message + suffix;
    case ReportForm::ErrorN:
      return "ERROR N " + message + suffix;
    case ReportForm::MessageOnly:
      break;
  }
  // MessageOnly drops the suffix as well as any prefix.
  return message;
}

void ReportDbError(ReportForm form, const db::DbException& e, const std::string& suffix) {
  ShowMessage(FormatDbReport(form, e.what(), suffix));
}

namespace {
int reportedErrors = 0;
}  // namespace

void ShowMessage(const std::string& text) {
  ++reportedErrors;
  platform::MessageBox(text, kProductName, platform::MB_OK);
}

void ShowWarning(const std::string& text) { platform::MessageBox(text, kProductName, platform::MB_OK); }

// The count is returned and reset in one step: after two failed commands it gives 2, and the next
// call gives 0.
int TakeReportedErrorCount() { return std::exchange(reportedErrors, 0); }

}  // namespace keyward
