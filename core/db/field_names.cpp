/*
 * Renames the built-in fields of a database from a per-language text file in the library folder,
 * storing each new name under the data key.
 */
#include "core/db/field_names.h"

#include "core/crypto/encryption.h"
#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/library.h"
#include "core/frame/session.h"
#include "platform/ini.h"

namespace keyward {

std::string FieldNamesFileName(int languageId) {
  switch (languageId) {
    case 1036:
      return "fiellds_name_fr.txt";
    case 1049:
      return "fiellds_name_rus.txt";
    default:
      return {};
  }
}

void UpdateFieldsName(int languageId, const std::string& dbPath) {
  const std::string fileName = FieldNamesFileName(languageId);
  // An id with no file returns here without opening the database.
  if (!fileName.empty()) UpdateFieldsNameFromFile(LibraryFolder() + fileName, dbPath);
}

void UpdateFieldsNameFromFile(const std::string& file, const std::string& dbPath) {
  try {
    db::Database db(PathOrCurrent(dbPath));
    const CEncryption data = DataKeyEncryption();
    // Keys 0 to 149 are read; a missing or empty entry keeps the field's current name.
    for (int i = 0; i < 150; ++i) {
      const std::string name = platform::GetPrivateProfileString("fields", std::to_string(i), "", file);
      if (name.empty()) continue;
      db.Execute("UPDATE field SET name = ? WHERE  field_id = ?;", {data.Encrypt(name), i});
    }
  } catch (const db::DbException& e) {
    // The first failure ends the loop; names already updated are not undone here.
    ReportDbError(ReportForm::DatabaseError, e, " in proc. UpdateFieldsName.");
  }
}

}  // namespace keyward
