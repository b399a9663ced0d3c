#pragma once
// CSV records as libcsv splits them, each with the line it starts on.
#include <string>
#include <vector>

namespace keyward {

struct CsvRecord {
  int line = 0;
  std::vector<std::string> fields;
};

// Quoted fields, line breaks inside quotes, CRLF and a UTF-8 byte-order mark
// are read; blank lines are skipped. Blanks around fields are kept, since a
// password may begin or end with one.
std::vector<CsvRecord> ParseCsvRecords(const std::string& text);

// Overwrites every field.
void WipeRecords(std::vector<CsvRecord>& records);

}  // namespace keyward
