#pragma once
// Login objects written out as the grouped CSV (Group,Title,Username,
// Password,URL,Notes,TOTP), which the import reads back.
#include <string>
#include <vector>

#include "core/db/sqlite_fwd.h"
#include "core/transfer/login_file.h"

namespace keyward {

// The header and one record per login, every field quoted, CRLF between
// records. The first one-time code field fills the TOTP column; other custom
// fields have no column and are left out.
std::string FormatGroupedCsv(const std::vector<ImportedLogin>& logins);

// Writes text to a new file readable by its owner only; an existing file is
// never replaced. false when the file cannot be made or written (then no
// file is left).
bool WriteNewPrivateFile(const std::string& path, const std::string& text);

namespace db {

// Whether the user has a view of every folder, and so sees every object.
bool SeesEveryFolder(Database& db, int userId);

// The login objects outside the recycle bin, each with its folder path
// (outermost first, the root left out), in object id order.
std::vector<ImportedLogin> ReadLoginsForExport(Database& db, int userId, const std::string& userKey);

}  // namespace db
}  // namespace keyward
