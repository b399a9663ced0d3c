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

namespace db {

// Every login of the file becomes an object of the login template, in the
// folder named (made under the root when missing; the root when "") or in
// folders below it after the login's own folder path. One transaction: on
// a DbException nothing is left behind.
ImportResult ImportLogins(Database& db, int userId, const std::string& userKey, const LoginFile& file,
                          const std::string& folderName);

}  // namespace db
}  // namespace keyward
