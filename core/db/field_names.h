#pragma once
#include <string>

namespace keyward {

// Renames the built-in fields from the language file beside the library
// (1036 French, 1049 Russian; other ids do nothing).
void UpdateFieldsName(int languageId, const std::string& dbPath);

// The language file of an id, or "" when the id has none.
std::string FieldNamesFileName(int languageId);

// Renames from the given file (section "fields", key = field id).
void UpdateFieldsNameFromFile(const std::string& file, const std::string& dbPath);

}  // namespace keyward
