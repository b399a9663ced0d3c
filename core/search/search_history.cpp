// The host program's search texts, kept per user under the user key.
#include "core/crypto/encryption.h"
#include "core/db/sqlite.h"
#include "core/search/search.h"

namespace keyward::db {

void AddSearchHistory(Database& db, const std::string& userKey, int userId, const std::string& text) {
  // An empty text is not stored and opens no transaction.
  if (text.empty()) return;
  CEncryption key;
  key.SetKey(userKey);
  // Stable encryption: the same text is the same stored value.
  const std::string stored = key.EncryptStable(text);
  Transaction transaction(db);
  // Deleting the same stored value before inserting moves a repeated text to a new, higher
  // history_id, so it becomes the newest instead of appearing twice; this works only because the
  // stable encryption makes equal texts equal values.
  db.Execute("DELETE FROM search_history WHERE user_id = ? AND value = ?;", {userId, stored});
  db.Execute("INSERT INTO search_history (user_id, value) VALUES (?, ?);", {userId, stored});
  // Keeps only this user's kSearchHistoryLimit newest rows by history_id; the three statements run
  // in one transaction, committed after the trim.
  db.Execute(
      "DELETE FROM search_history WHERE user_id = ? AND history_id NOT IN (SELECT history_id FROM "
      "search_history WHERE user_id = ? ORDER BY history_id DESC LIMIT ?);",
      {userId, userId, kSearchHistoryLimit});
  transaction.Commit();
}

std::vector<std::string> ReadSearchHistory(Database& db, const std::string& userKey, int userId) {
  CEncryption key;
  key.SetKey(userKey);
  std::vector<std::string> texts;
  for (Query q = db.ExecQuery(
           "SELECT value FROM search_history WHERE user_id = ? ORDER BY history_id DESC LIMIT ?;",
           {userId, kSearchHistoryLimit});
       !q.Eof(); q.NextRow()) {
    // Each value is decrypted with the user key; the query order makes the list newest first, at
    // most kSearchHistoryLimit texts.
    texts.push_back(key.Decrypt(q.GetString(0)));
  }
  return texts;
}

}  // namespace keyward::db
