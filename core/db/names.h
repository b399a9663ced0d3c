#pragma once
// Names of fields, templates and users, and counts of folders and objects.
#include <string>

#include "core/db/sqlite_fwd.h"

namespace keyward {

// Decrypted names; "" on error.
std::string GetFieldName(int fieldId, const std::string& dbPath);
std::string GetFieldName(int fieldId, db::Database& db);
std::string GetTemplateName(int templateId, const std::string& dbPath);
// idText is the user id in decimal; "" gives "".
std::string GetUserNameByID(const std::string& idText, db::Database& db);

// Number of visible folders / of objects; -1 on error.
int WhatFolders(const std::string& dbPath);
int WhatObjects(const std::string& dbPath);

// Depth of a folder below the root (a child of the root is 2); -1 for an
// empty path, the root itself, or a chain of parents that never reaches the
// root (a loop or a missing parent).
int GetFolderLevel(int folderId, const std::string& dbPath);

}  // namespace keyward
