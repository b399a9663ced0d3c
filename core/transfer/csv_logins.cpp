/*
 * Turns parsed CSV login exports into ImportedLogin entries. RecogniseCsvHeader picks the
 * Chromium, Firefox or grouped format from the leading column names. ReadCsvLogins takes the
 * records with the header first and file.format already set, maps that format's columns by name,
 * and reads each later record either into a login or into file.badRows with its line and reason.
 * Column names are matched in any case, and a column the format or header lacks reads as empty
 * text.
 */
#include "core/transfer/csv_logins.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "core/db/object_fields.h"
#include "core/webforms/url_parts.h"
#include "platform/secure_memory.h"

namespace keyward {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Whether the header begins with these column names, any case.
bool BeginsWith(const CsvRecord& header, std::initializer_list<std::string_view> names) {
  // Only the leading columns must match; more columns may follow. For example,
  // "name,url,username,password,note" matches the Chromium list.
  if (header.fields.size() < names.size()) return false;
  size_t i = 0;
  for (std::string_view name : names)
    if (Lower(header.fields[i++]) != name) return false;
  return true;
}

// The column of that name, any case; -1 when the header has none.
int ColumnOf(const CsvRecord& header, std::string_view name) {
  // With duplicate names, the first column wins.
  for (size_t i = 0; i < header.fields.size(); ++i)
    if (Lower(header.fields[i]) == name) return static_cast<int>(i);
  return -1;
}

std::string Column(const CsvRecord& record, int column) {
  // Reads -1 and columns beyond the record as "", which covers every column a format does not map.
  return column >= 0 && column < static_cast<int>(record.fields.size()) ? record.fields[column] : "";
}

// "Root/Mail/Work" names the folders Mail and Work: the top group of the
// grouped format stands for the tree's root.
std::vector<std::string> GroupPath(const std::string& group) {
  std::vector<std::string> path = SplitFolderPath(group);
  // Only an exact "Root" is dropped; "root" stays as a folder.
  if (!path.empty() && path.front() == "Root") path.erase(path.begin());
  return path;
}

struct Columns {
  int name = -1, url = -1, userName = -1, password = -1, notes = -1, group = -1, otp = -1;
};

// Firefox maps only url, username and password, so its names come from the fallbacks in
// ReadRecord.
Columns ColumnsOf(const CsvRecord& header, LoginFormat format) {
  Columns c;
  c.url = ColumnOf(header, "url");
  c.userName = ColumnOf(header, "username");
  c.password = ColumnOf(header, "password");
  if (format == LoginFormat::Chromium) {
    c.name = ColumnOf(header, "name");
    c.notes = ColumnOf(header, "note");
  } else if (format == LoginFormat::GroupedCsv) {
    c.name = ColumnOf(header, "title");
    c.notes = ColumnOf(header, "notes");
    c.group = ColumnOf(header, "group");
    c.otp = ColumnOf(header, "totp");
  }
  return c;
}

// The login of one record, or the reason it cannot be one.
bool ReadRecord(const CsvRecord& record, const Columns& c, ImportedLogin& login, std::string& reason) {
  login.line = record.line;
  login.userName = Column(record, c.userName);
  login.password = Column(record, c.password);
  login.url = Column(record, c.url);
  // A record needs at least one of the user name, password or address.
  if (login.userName.empty() && login.password.empty() && login.url.empty()) {
    reason = "no user name, password or address";
    return false;
  }
  login.name = Column(record, c.name);
  // The name falls back to the address's host, then to the address itself, then to the user name.
  if (login.name.empty()) login.name = webforms::HostOfAddress(login.url);
  if (login.name.empty()) login.name = login.url.empty() ? login.userName : login.url;
  login.notes = Column(record, c.notes);
  login.folderPath = GroupPath(Column(record, c.group));
  // Without a totp column, otp is empty, and AddOneTimeCode's result decides whether the record is
  // kept.
  std::string otp = Column(record, c.otp);
  return AddOneTimeCode(login, otp, reason);
}

}  // namespace

LoginFormat RecogniseCsvHeader(const CsvRecord& header) {
  // The tests run in this order, and a header matching none of them is Unknown.
  if (BeginsWith(header, {"name", "url", "username", "password"})) return LoginFormat::Chromium;
  if (BeginsWith(header, {"url", "username", "password", "httprealm"})) return LoginFormat::Firefox;
  if (BeginsWith(header, {"group", "title", "username", "password", "url", "notes"}))
    return LoginFormat::GroupedCsv;
  return LoginFormat::Unknown;
}

void ReadCsvLogins(const std::vector<CsvRecord>& records, LoginFile& file) {
  // Without even a header record there is nothing to read.
  if (records.empty()) return;
  const CsvRecord& header = records.front();
  const Columns columns = ColumnsOf(header, file.format);
  for (size_t i = 1; i < records.size(); ++i) {
    const CsvRecord& record = records[i];
    // A row whose field count differs from the header's is refused, for example "5 fields where
    // the header has 6".
    if (record.fields.size() != header.fields.size()) {
      file.badRows.push_back({record.line, std::to_string(record.fields.size()) +
                                               " fields where the header has " +
                                               std::to_string(header.fields.size())});
      continue;
    }
    // The login is added before reading so ReadRecord fills it in place. On failure its password
    // and field values are wiped before it is removed again.
    ImportedLogin& login = file.logins.emplace_back();
    std::string reason;
    if (!ReadRecord(record, columns, login, reason)) {
      platform::WipeString(login.password);
      for (ImportedField& field : login.fields) platform::WipeString(field.value);
      file.logins.pop_back();
      file.badRows.push_back({record.line, reason});
    }
  }
}

}  // namespace keyward
