#include "core/logon/destruction.h"

#include <filesystem>
#include <vector>

#include "core/crypto/encryption.h"
#include "core/db/params.h"
#include "core/db/sqlite.h"
#include "core/frame/constants.h"
#include "core/frame/settings.h"
#include "core/tools/wipe.h"
#include "keyward/builtin_keys.h"

namespace keyward {
namespace {

constexpr int kMinDestructionPasswordLength = 5;
constexpr int kFilePasses = 3;
constexpr int kDatabasePasses = 7;

bool SwitchIsOn(db::Database& db, const char* paramId) {
  const std::string value = db::ReadParam(db, paramId, builtin::kDataKey);
  return !value.empty() && ParseLeadingInt(value) != 0;
}

bool SwitchIsOn(const std::string& databasePath, const char* paramId) {
  db::Database db(databasePath);
  return SwitchIsOn(db, paramId);
}

// The files matching the backup folder text + "*" + ".bzorvik". The text is
// the folder with its final "/"; without one its last part is the start of
// the names. An empty or relative folder names no backup folder: nothing is
// matched in whatever folder the program happens to run in.
std::vector<std::string> BackupFiles() {
  SetSettingsFile(GetIniFilePath());
  const std::string text = ReadSettingString(kSectionBackUp, "path", "");
  if (text.empty() || text.front() != '/') return {};
  const auto slash = text.rfind('/');
  const std::string folder = text.substr(0, slash + 1);
  const std::string prefix = text.substr(slash + 1);
  const std::string ext = kBackupExtension;
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name.size() < prefix.size() + ext.size()) continue;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.compare(name.size() - ext.size(), ext.size(), ext) != 0) continue;
    files.push_back(folder + name);
  }
  return files;
}

// The files of the "dddf&fpath..." parameters, decrypted with the data key.
std::vector<std::string> ListedFiles(const std::string& databasePath) {
  db::Database db(databasePath);
  const CEncryption data = DataKeyEncryption();
  std::vector<std::string> files;
  db::Query q = db.ExecQuery("SELECT value  FROM param  WHERE param_id LIKE 'dddf&fpath%'");
  for (; !q.Eof(); q.NextRow()) files.push_back(data.Decrypt(q.GetString(0)));
  return files;
}

}  // namespace

bool IsDestructionPassword(const std::string& databasePath, const std::string& typed) {
  const std::string password = GetDBParamString("ddp", databasePath, builtin::kDataKey);
  return password.size() >= kMinDestructionPasswordLength && password == typed;
}

std::string DestructionFn(const std::string& databasePath) {
  std::string result;
  try {
    if (SwitchIsOn(databasePath, "ddsdbf")) {
      for (const std::string& file : BackupFiles()) WipeAndDeleteFile(file, kFilePasses);
    }
    // Read first, wipe after: no connection is open while files go.
    for (const std::string& file : ListedFiles(databasePath)) WipeAndDeleteFile(file, kFilePasses);
    db::Database db(databasePath);
    if (SwitchIsOn(db, "ddotf")) result = db::ReadParam(db, "ddofpath", builtin::kDataKey);
  } catch (const db::DbException&) {
    // Silent by design: nothing may tell an onlooker what happened.
  }
  try {
    if (SwitchIsOn(databasePath, "ddsdof")) WipeAndDeleteFile(databasePath, kDatabasePasses);
  } catch (const db::DbException&) {
  }
  return result;
}

}  // namespace keyward
