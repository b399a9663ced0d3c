#pragma once
// How data functions report a database error: a message box with the
// product caption in one of four forms, then the function's failure value.
#include <string>

#include "core/db/sqlite.h"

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

// Shows a plain message with the product caption and an OK button.
void ShowMessage(const std::string& text);

}  // namespace keyward
