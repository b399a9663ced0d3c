#pragma once
// Database files the host program makes: new ones from the database image,
// and the default database in the documents folder.
#include <string>

#include "host/library.h"

namespace host {

// Writes the database image to path (".zorvik" added when it has no
// extension); refuses an existing file unless forced. Returns the path.
std::string WriteNewDatabase(std::string path, bool force);

// The authentication version of new databases: 3 (a random database key,
// sealed values, Argon2id wraps). Version 1 leaves the image as it is.
inline constexpr int kNewDatabaseAuthVersion = 3;

// A new database at path as WriteNewDatabase makes it, moved to the given
// authentication version (its administrator without a password) before it
// takes the name: a failure leaves no file and an existing one unchanged.
std::string MakeNewDatabase(const Library& lib, std::string path, bool force,
                            int authVersion = kNewDatabaseAuthVersion);

// The default database, "Passwords.zorvik" in the documents folder, made from
// the database image on first use (created then says so). Throws when there
// is no documents folder or the file cannot be written.
std::string DefaultDatabase(const Library& lib, bool* created = nullptr);

bool FileExists(const std::string& path);

}  // namespace host
