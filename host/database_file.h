#pragma once
// Database files the host program makes: new ones from the database image,
// and the default database in the documents folder.
#include <string>

#include "host/library.h"

namespace host {

// The authentication version of new databases: 3 (a random database key,
// sealed values, Argon2id wraps; its administrator without a password).
// Version 1 leaves the image's encryption as it is.
inline constexpr int kNewDatabaseAuthVersion = 3;

// Writes the database image to path (".zorvik" added when it has no
// extension), private to its owner, its "created" parameter set to now and
// moved to the authentication version, all before it takes the name;
// refuses an existing file unless forced. Every maker of a new database (the
// new command, the window's New, the browser part) goes through here.
// Returns the path; throws std::runtime_error.
std::string WriteNewDatabase(const Library& lib, std::string path, bool force,
                             int authVersion = kNewDatabaseAuthVersion);

// The default database, "Passwords.zorvik" in the documents folder, made from
// the database image on first use (created then says so). Throws when there
// is no documents folder or the file cannot be written.
std::string DefaultDatabase(const Library& lib, bool* created = nullptr);

bool FileExists(const std::string& path);

}  // namespace host
