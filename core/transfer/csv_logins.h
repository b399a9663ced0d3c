#pragma once
// Logins of the CSV exports: Chromium's, Firefox's and the grouped CSV
// (Group,Title,Username,Password,URL,Notes,TOTP,...).
#include <vector>

#include "core/transfer/csv_records.h"
#include "core/transfer/login_file.h"

namespace keyward {

// The format the header row names; Unknown when none.
LoginFormat RecogniseCsvHeader(const CsvRecord& header);

// Reads the records after the header into file (its format already set).
void ReadCsvLogins(const std::vector<CsvRecord>& records, LoginFile& file);

}  // namespace keyward
