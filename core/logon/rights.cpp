/*
 * Reads a user's rights. LoadInto fetches custom_2 for the user, decrypts it with the data key and
 * hands the text to ParseRightsString, which writes numbers into the caller's array. A missing
 * user reads as an empty stored string. Database errors are reported with the caller's suffix
 * rather than thrown.
 */
#include "core/logon/rights.h"

#include <vector>

#include "core/crypto/encryption.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"

namespace keyward {
namespace {

void LoadInto(int userId, const std::string& dbPath, int* record, const char* suffix) {
  try {
    db::Database db(PathOrCurrent(dbPath));
    db::Query q = db.ExecQuery("SELECT custom_2 FROM user WHERE user_id=?;", {userId});
    const std::string stored = q.Eof() ? std::string() : q.GetString(0);
    ParseRightsString(DataKeyEncryption().Decrypt(stored), record);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, suffix);
  }
}

}  // namespace

void ParseRightsString(const std::string& text, int* record) {
  std::vector<std::string> pieces;
  size_t start = 0;
  // The loop runs while start equals the size, so the last piece is taken too. For example,
  // "1/0//2/" gives the pieces 1, 0 and 2.
  while (start <= text.size()) {
    const size_t slash = text.find('/', start);
    const size_t end = slash == std::string::npos ? text.size() : slash;
    if (end > start) pieces.push_back(text.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (pieces.empty()) return;
  size_t index = 0;
  for (; index < pieces.size() && index < kRightsCount; ++index)
    record[index] = ParseLeadingInt(pieces[index]);
  // One 0 follows the last parsed number: pieces 1, 0, 2 fill indexes 0 to 2 and set index 3 to 0.
  // With kRightsCount pieces or more, nothing follows.
  if (index < kRightsCount) record[index] = 0;
}

RightsRecord LoadUserParam(int userId, const std::string& dbPath) {
  RightsRecord record{};
  LoadInto(userId, dbPath, record.data(), " in function LoadUserParam");
  return record;
}

void GetUserParamInfo(int userId, const std::string& dbPath, int* record) {
  if (record != nullptr) LoadInto(userId, dbPath, record, " in function GetUserParamInfo");
}

}  // namespace keyward
