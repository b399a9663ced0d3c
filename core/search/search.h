#pragma once
// Finding objects by the text of their name and field values, for the host
// program's search box, and the user's search history.
#include <string>
#include <vector>

#include "core/db/sqlite_fwd.h"

namespace keyward {

class SearchCache;

// One object found: what the result line shows.
struct SearchHit {
  int objectId = 0;
  int folderId = 0;
  int templateId = 0;
  int icon = 0;
  std::string name;
  std::string folderName;
  std::string fieldName;  // the field that matched: the name field when the name did
  std::string value;      // its value
};

// The search history a user keeps at most.
inline constexpr int kSearchHistoryLimit = 20;

namespace db {

// Objects of the folders the user sees (visible and with a view row for the
// user) whose name or a non-secret value contains text, case-insensitively;
// ordered by name, at most maxRows. Values come from the cache, which must
// be bound to this file and key; what the file no longer holds leaves it.
// An empty text finds nothing.
std::vector<SearchHit> SearchObjects(Database& db, const std::string& userKey, int userId,
                                     const std::string& text, int maxRows, SearchCache& cache);

// Puts text at the front of the user's history (moving it there when it is
// already in it) and keeps the newest kSearchHistoryLimit. An empty text is
// not stored.
void AddSearchHistory(Database& db, const std::string& userKey, int userId, const std::string& text);

// The user's history, newest first.
std::vector<std::string> ReadSearchHistory(Database& db, const std::string& userKey, int userId);

}  // namespace db

// "object_id<TAB>folder_id<TAB>template_id<TAB>icon<TAB>name<TAB>folder name<TAB>field name<TAB>value"
// lines, texts through EscapeLineValue.
std::string FormatSearchLines(const std::vector<SearchHit>& hits);

// The search export's work on the library's cache, bound to the file and
// key first: the result lines. Throws db::DbException.
std::string SearchObjectLines(const std::string& databasePath, const std::string& userKey, int userId,
                              const std::string& text, int maxRows);

// Wipes the library's cache.
void ForgetSearchCache();

}  // namespace keyward
