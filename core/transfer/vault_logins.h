#pragma once
// Logins of the JSON vault export (folders[], items[]).
#include <string>

#include "core/transfer/login_file.h"

namespace keyward {

// Whether the text is a JSON object with an items array.
bool LooksLikeVaultJson(const std::string& text);

// Reads the items of type 1 (logins) into file; an encrypted export, or
// text that is no such object, sets file.problem.
void ReadVaultLogins(const std::string& text, LoginFile& file);

}  // namespace keyward
