#pragma once
// The empty password database that every new file is a copy of.
#include <ctime>
#include <string>
#include <vector>

namespace keyward {

struct DefaultFolder {
  int id;
  int parentId;  // 0 for the root
  const char* name;
  int iconClosed;
  int iconOpen;
};

// The folder tree of a new database.
const std::vector<DefaultFolder>& DefaultFolders();

// A column of a folder's object list (list_field) as a new database has it.
struct DefaultListColumn {
  int fieldId;  // also its place (forder)
  int width;
  int visible;
};

// Subject, template, created and creator shown; the other four common
// fields present but hidden.
const std::vector<DefaultListColumn>& DefaultListColumns();

// Writes a new database at the current schema to path (which must not
// exist): the schema, the built-in templates and fields, user 1
// "Administrator" with the empty password, the default folders with their
// view settings, the database parameters and user 1's parameters.
// Throws db::DbException.
void WriteDatabaseImage(const std::string& path, std::time_t created);

}  // namespace keyward
