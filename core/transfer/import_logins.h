#pragma once
// Writing the logins of an export as login objects.
#include <string>
#include <vector>

#include "core/db/sqlite_fwd.h"
#include "core/transfer/login_file.h"

namespace keyward {

struct ImportResult {
  LoginFormat format = LoginFormat::Unknown;
  int imported = 0;
  int duplicates = 0;  // same address host, user name and password as a login before it
  std::vector<BadRow> badRows;
};

// "imported N\nduplicates M\nformat F\n", then "line L: reason\n" per bad
// row ("item L" for the JSON export, whose items have no lines).
std::string FormatImportReport(const ImportResult& result);

// What an import of the file would bring, without its secrets:
// "format F\nlogins N\n", then for each of the first maxRows logins
// "login\tNAME\tUSER\tADDRESS\tFOLDER\tP\n" (FOLDER as "A/B", P 1 when it
// has a password, 0 when empty; backslash, tab and line feed in values
// written \\, \t and \n), then the bad rows as the report lists them.
std::string FormatImportPreview(const LoginFile& file, int maxRows);

namespace db {

// Every login of the file becomes an object of the login template, in the
// folder named (made under the root when missing; the root when "") or in
// folders below it after the login's own folder path. One transaction: on
// a DbException nothing is left behind.
ImportResult ImportLogins(Database& db, int userId, const std::string& userKey, const LoginFile& file,
                          const std::string& folderName);

}  // namespace db
}  // namespace keyward
