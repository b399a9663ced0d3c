#pragma once
// The destruction password of a database: typed at log-on in place of a
// user's password, it silently wipes the files the database's destruction
// parameters name.
#include <string>

namespace keyward {

// True when the database's destruction password ("ddp", under the built-in
// data key) is at least 5 characters long and equals the typed text exactly.
bool IsDestructionPassword(const std::string& databasePath, const std::string& typed);

// Wipes what the destruction parameters of the database ask for, silently:
//   "ddsdbf" on: every backup file, the "path" of section "BackUp" followed
//                by "*.bzorvik" (3 passes each);
//   "dddf&fpath..." keys: each value a file to wipe (3 passes each);
//   "ddotf" on: the result is the "ddofpath" parameter (else "");
//   "ddsdof" on: the database file itself (7 passes), last of all.
// A switch is on when its parameter holds a non-zero number; a missing one
// is off. Database errors are not reported: the database's own wipe is
// still done when asked for.
std::string DestructionFn(const std::string& databasePath);

}  // namespace keyward
