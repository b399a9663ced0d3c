#pragma once
// How data functions report a database error: a message box with the
// product caption in one of four forms, then the function's failure value.
#include <string>

#include "core/db/sqlite_fwd.h"

namespace keyward {

enum class ReportForm {
  DatabaseError,  // "Database error № " + message + suffix
  ErrorNumero,    // "ERROR № " + message + suffix
  ErrorN,         // "ERROR N " + message + suffix
  MessageOnly,    // message alone
};

// The "№" sign as the stored byte (0xB9 of the Windows Cyrillic code page).
inline constexpr char kNumeroSign[] = "\xB9";

std::string FormatDbReport(ReportForm form, const std::string& message, const std::string& suffix);

// Shows the report (OK button, product caption).
void ReportDbError(ReportForm form, const db::DbException& e, const std::string& suffix);

// Shows a plain message with the product caption and an OK button; it
// counts as a reported error.
void ShowMessage(const std::string& text);

// Shown like ShowMessage, but a warning: the work it belongs to went on
// (a failed event-log record, for one).
void ShowWarning(const std::string& text);

// Errors reported since the last call (then reset): how the host program
// learns that a command's work failed.
int TakeReportedErrorCount();

}  // namespace keyward
