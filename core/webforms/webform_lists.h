#pragma once
// The rows of the web form dialogs' lists, read from the current session's
// database: every web form object (the manager), the web forms of one site
// and the user's visible folders (the save dialog). Each reports a database
// error in its dialog's form and returns the rows read before it.
#include <string>
#include <vector>

namespace keyward {

namespace db {
class Database;
}

struct WebFormRow {
  int objectId;
  int icon;             // the object's icon index
  std::string name;     // field 1
  std::string address;  // field 100
};

// Every web form object of the database, in query order.
std::vector<WebFormRow> ListWebForms();

struct SiteWebFormRow {
  int objectId;
  std::string name;      // field 1
  std::string modified;  // field 5 as local date and time
};

// The web form objects whose address holds the host of pageAddress (every
// one when it has no host), in query order.
std::vector<SiteWebFormRow> ListSiteWebForms(const std::string& pageAddress);

struct FolderEntry {
  int folderId;
  std::string name;
  int iconOpen, iconClose;
  int indent;  // the depth below the root; a top folder's position modulo 4
};

// The user's visible folders as the folder box lists them: each folder
// without a parent followed depth-first by its sub-folders, siblings in
// their stored order.
std::vector<FolderEntry> ListVisibleFolders(int userId);

namespace db {

// The throwing forms, on an open connection; rows read before an error
// stay in rows.
void ReadWebForms(Database& db, const std::string& userKey, std::vector<WebFormRow>& rows);
void ReadSiteWebForms(Database& db, const std::string& pageAddress, const std::string& userKey,
                      std::vector<SiteWebFormRow>& rows);

}  // namespace db
}  // namespace keyward
