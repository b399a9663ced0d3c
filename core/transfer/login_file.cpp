/*
 * Reads an export's bytes into a LoginFile. Blank text is refused, JSON vault exports go to
 * ReadVaultLogins, and everything else is parsed as CSV whose header row picks the format. On
 * every path, a set problem wipes the logins and bad rows and then empties both lists. The format
 * key table, the folder path splitter, the file reader and the one-time code check that the
 * readers share are also here.
 */
#include "core/transfer/login_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/db/object_fields.h"
#include "core/totp/one_time_code.h"
#include "core/transfer/csv_logins.h"
#include "core/transfer/csv_records.h"
#include "core/transfer/vault_logins.h"
#include "platform/secure_memory.h"

namespace keyward {
namespace {

// One table serves both FormatKey and FormatOfKey, so a format added here gets its key both ways.
constexpr struct {
  LoginFormat format;
  const char* key;
} kFormatKeys[] = {
    {LoginFormat::Chromium, "chromium"},
    {LoginFormat::Firefox, "firefox"},
    {LoginFormat::GroupedCsv, "grouped-csv"},
    {LoginFormat::VaultJson, "vault-json"},
};

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

void ReadCsv(const std::string& text, LoginFile& file) {
  std::vector<CsvRecord> records = ParseCsvRecords(text);
  const LoginFormat named = records.empty() ? LoginFormat::Unknown : RecogniseCsvHeader(records.front());
  // Fails when the header is not recognised, or when a format was asked for and the header names
  // another. The records are wiped either way.
  if (named == LoginFormat::Unknown || (file.format != LoginFormat::Unknown && file.format != named)) {
    file.problem = file.format == LoginFormat::Unknown
                       ? "The file is no known export: its first line is not a header this program reads."
                       : "The file's header is not that of the " + FormatKey(file.format) + " format.";
  } else {
    file.format = named;
    ReadCsvLogins(records, file);
  }
  WipeRecords(records);
}

}  // namespace

std::string FormatKey(LoginFormat format) {
  for (const auto& entry : kFormatKeys)
    if (entry.format == format) return entry.key;
  return "";
}

LoginFormat FormatOfKey(const std::string& key) {
  for (const auto& entry : kFormatKeys)
    if (key == entry.key) return entry.format;
  return LoginFormat::Unknown;
}

std::vector<std::string> SplitFolderPath(const std::string& path) {
  std::vector<std::string> names;
  size_t start = 0;
  // <= lets a trailing piece be taken: "A//B/" gives {"A","B"} with the empty pieces skipped, and
  // "" gives none.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) names.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

bool ReadExportText(const std::string& path, std::string& text) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  // Only a regular file is read, and its size from fstat sizes the buffer once.
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok) {
    text.assign(static_cast<size_t>(info.st_size), '\0');
    size_t done = 0;
    while (ok && done < text.size()) {
      const ssize_t got = read(fd, text.data() + done, text.size() - done);
      if (got <= 0) ok = got == 0;
      // A file that shrank since fstat ends early and is trimmed to what was read.
      if (got == 0) text.resize(done);
      if (got > 0) done += static_cast<size_t>(got);
    }
  }
  close(fd);
  if (!ok) platform::WipeString(text);
  return ok;
}

LoginFile ReadLoginFile(const std::string& text, LoginFormat format) {
  LoginFile file;
  file.format = format;
  if (IsBlank(text)) {
    file.format = LoginFormat::Unknown;
    file.problem = "The file is empty.";
  } else if (format == LoginFormat::VaultJson ||
             (format == LoginFormat::Unknown && LooksLikeVaultJson(text))) {
    file.format = LoginFormat::VaultJson;
    ReadVaultLogins(text, file);
  } else {
    ReadCsv(text, file);
  }
  if (!file.problem.empty()) {
    // A problem leaves nothing partly read: the logins are wiped, then both lists are cleared.
    WipeLogins(file);
    file.logins.clear();
    file.badRows.clear();
  }
  return file;
}

void WipeLogins(LoginFile& file) {
  for (ImportedLogin& login : file.logins) {
    platform::WipeString(login.password);
    for (ImportedField& field : login.fields) platform::WipeString(field.value);
  }
}

bool AddOneTimeCode(ImportedLogin& login, std::string& secret, std::string& reason) {
  bool usable = true;
  // An empty secret adds nothing and still counts as usable.
  if (!secret.empty()) {
    try {
      // ParseOtpSecret throws OtpError for a secret it cannot use, so the field is added only
      // after it returns.
      ParseOtpSecret(secret);
      login.fields.push_back({"One-time code", secret, kFieldTypeOneTimeCode});
    } catch (const OtpError& e) {
      reason = std::string("the one-time code secret cannot be used: ") + e.what();
      usable = false;
    }
  }
  platform::WipeString(secret);
  return usable;
}

}  // namespace keyward
