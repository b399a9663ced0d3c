/*
 * Splits CSV text into records with libcsv, feeding it one byte at a time so each record can be
 * stamped with the line its first byte is on. The callbacks share the Collector: OnField appends
 * to the current record, and OnRecordEnd moves that record into the list and starts a fresh one.
 */
#include "core/transfer/csv_records.h"

#include <csv.h>

#include <cstring>

#include "platform/secure_memory.h"

namespace keyward {
namespace {

// libcsv's state before the first byte of a record.
constexpr int kRowNotBegun = 0;

struct Collector {
  std::vector<CsvRecord> records;
  CsvRecord current;
  bool begun = false;
};

void OnField(void* bytes, size_t size, void* data) {
  auto* c = static_cast<Collector*>(data);
  c->current.fields.emplace_back(static_cast<const char*>(bytes), size);
}

void OnRecordEnd(int, void* data) {
  auto* c = static_cast<Collector*>(data);
  c->records.push_back(std::move(c->current));
  c->current = CsvRecord{};
  c->begun = false;
}

// As libcsv's space test, this returns 0 for every byte, so no blank is trimmed from a field.
int NoBlanks(unsigned char) { return 0; }

bool HasByteOrderMark(const std::string& text) { return text.rfind("\xEF\xBB\xBF", 0) == 0; }

}  // namespace

std::vector<CsvRecord> ParseCsvRecords(const std::string& text) {
  csv_parser parser;
  if (csv_init(&parser, 0) != 0) return {};
  csv_set_space_func(&parser, NoBlanks);
  Collector collector;
  int line = 1;
  // Byte by byte, so that each record learns the line its first byte is on.
  for (size_t i = HasByteOrderMark(text) ? 3 : 0; i < text.size(); ++i) {
    csv_parse(&parser, &text[i], 1, OnField, OnRecordEnd, &collector);
    if (!collector.begun && parser.pstate != kRowNotBegun) {
      collector.begun = true;
      collector.current.line = line;
    }
    if (text[i] == '\n') ++line;
  }
  csv_fini(&parser, OnField, OnRecordEnd, &collector);
  // libcsv's field buffer held field bytes, so it is wiped before csv_free releases it.
  if (parser.entry_buf != nullptr) explicit_bzero(parser.entry_buf, parser.entry_size);
  csv_free(&parser);
  return collector.records;
}

void WipeRecords(std::vector<CsvRecord>& records) {
  for (CsvRecord& record : records)
    for (std::string& field : record.fields) platform::WipeString(field);
}

}  // namespace keyward
