#pragma once
// Finding the web form objects of a page, their addresses, and each user's
// default action for them. Empty paths mean the current database.
#include <string>
#include <vector>

#include "core/db/sqlite.h"

namespace keyward {

class CEncryption;

// Default action of a user without a webform_param row ("Go && Fill").
inline constexpr int kDefaultWebFormAction = 3;

// Appends "\t\n\r" + name to names and "," + id to ids for every web form
// object of the page's site, in query order; an empty address takes every
// web form object.
void GetCurrentWebForms(std::string& names, std::string& ids, const std::string& pageAddress,
                        const std::string& dbPath);
// The object's stored address (field 100); address is left as it was on error.
void GetWebFormURL(int objectId, std::string& address, const std::string& dbPath);
// The user's default action for the object (3 without a row); left as it
// was on error.
void GetWebFormAction(int& action, int objectId, int userId, const std::string& dbPath);
// Stores the action where the user has a row; nothing otherwise.
void SetWebFormAction(int action, int objectId, int userId, const std::string& dbPath);

namespace db {

struct WebFormEntry {
  int objectId;
  std::string name;
};

// The web form objects of the page's site with their names (field 1).
std::vector<WebFormEntry> FindWebForms(Database& db, const std::string& pageAddress,
                                       const std::string& userKey);
// The template marker as stored: "7" under the built-in data key, which
// keeps the markers and addresses under every encryption (they are read
// before log-on).
std::string WebFormMarker();
bool IsWebFormObject(Database& db, int objectId);
std::string ReadWebFormURL(Database& db, int objectId);
int ReadWebFormAction(Database& db, int objectId, int userId);
void WriteWebFormAction(Database& db, int action, int objectId, int userId);

}  // namespace db
}  // namespace keyward
