#include "core/transfer/import_logins.h"

#include <algorithm>
#include <map>
#include <utility>

#include "core/browse/browse_rules.h"
#include "core/browse/folder_tree.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/objects.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "core/webforms/url_parts.h"
#include "platform/secure_memory.h"

namespace keyward {

std::string FormatImportReport(const ImportResult& result) {
  std::string text = "imported " + std::to_string(result.imported) + "\nduplicates " +
                     std::to_string(result.duplicates) + "\nformat " + FormatKey(result.format) + "\n";
  const char* place = result.format == LoginFormat::VaultJson ? "item " : "line ";
  for (const BadRow& row : result.badRows)
    text += place + std::to_string(row.line) + ": " + row.reason + "\n";
  return text;
}

namespace db {
namespace {

// What makes two logins the same; it holds the password, so it is wiped.
std::string SamenessKey(const std::string& url, const std::string& userName, const std::string& password) {
  return webforms::HostOfAddress(url) + '\x1f' + userName + '\x1f' + password;
}

// Texts wiped however the import ends.
struct WipedTexts {
  ~WipedTexts() {
    for (std::string& text : texts) platform::WipeString(text);
  }
  std::vector<std::string> texts;
};

// The keys of the login objects the file holds.
std::vector<std::string> ExistingLogins(Database& db, const std::string& userKey) {
  const ValueKeys keys(userKey);
  std::vector<int> ids;
  for (Query q = db.ExecQuery("SELECT object_id FROM object;"); !q.Eof(); q.NextRow())
    ids.push_back(q.GetInt(0));
  std::vector<std::string> logins;
  for (int id : ids) {
    if (ParseLeadingInt(ReadFieldValue(db, id, kFieldTemplateMarker, keys)) != kTemplateLogin) continue;
    std::string password = ReadFieldValue(db, id, kFieldPassword, keys);
    logins.push_back(SamenessKey(ReadFieldValue(db, id, kFieldUrl, keys),
                                 ReadFieldValue(db, id, kFieldUserName, keys), password));
    platform::WipeString(password);
  }
  return logins;
}

// The user's folders by parent and name, made as logins ask for them.
class FolderFinder {
 public:
  FolderFinder(Database& db, int userId, const std::string& userKey)
      : db_(db), userId_(userId), userKey_(userKey) {
    for (const FolderRow& row : ReadFolderTree(db, userId, userKey).rows)
      children_.emplace(std::make_pair(row.parentId, row.name), row.folderId);
  }

  int Find(int parentId, const std::vector<std::string>& path) {
    int folderId = parentId;
    for (const std::string& name : path) {
      const auto key = std::make_pair(folderId, name);
      auto found = children_.find(key);
      if (found == children_.end())
        found = children_.emplace(key, InsertUserFolder(db_, userId_, userKey_, folderId, name)).first;
      folderId = found->second;
    }
    return folderId;
  }

 private:
  Database& db_;
  int userId_;
  const std::string& userKey_;
  std::map<std::pair<int, std::string>, int> children_;
};

void WriteLogin(Database& db, int userId, const std::string& userKey, const ImportedLogin& login,
                int folderId) {
  const int id = InsertObject(db, kTemplateLogin, folderId, userId, userKey);
  WriteFieldValue(db, login.name, id, kFieldSubject, userKey);
  WriteFieldValue(db, login.userName, id, kFieldUserName, userKey);
  WriteFieldValue(db, login.password, id, kFieldPassword, userKey);
  WriteFieldValue(db, login.url, id, kFieldUrl, userKey);
  WriteFieldValue(db, login.notes, id, kFieldComments, userKey);
  for (const ImportedField& field : login.fields)
    WriteCustomField(db, id, field.value, field.name, field.type, 0, 0, userKey);
  StampModified(db, id, userId, userKey);
}

}  // namespace

ImportResult ImportLogins(Database& db, int userId, const std::string& userKey, const LoginFile& file,
                          const std::string& folderName) {
  ImportResult result;
  result.format = file.format;
  result.badRows = file.badRows;
  Transaction transaction(db);
  FolderFinder folders(db, userId, userKey);
  const int base = folders.Find(kRootFolderId, SplitFolderPath(folderName));
  WipedTexts seen{ExistingLogins(db, userKey)};
  for (const ImportedLogin& login : file.logins) {
    std::string key = SamenessKey(login.url, login.userName, login.password);
    const bool duplicate = std::find(seen.texts.begin(), seen.texts.end(), key) != seen.texts.end();
    if (!duplicate) seen.texts.push_back(key);
    platform::WipeString(key);
    if (duplicate) {
      ++result.duplicates;
      continue;
    }
    WriteLogin(db, userId, userKey, login, folders.Find(base, login.folderPath));
    ++result.imported;
  }
  transaction.Commit();
  std::sort(result.badRows.begin(), result.badRows.end(),
            [](const BadRow& a, const BadRow& b) { return a.line < b.line; });
  return result;
}

}  // namespace db
}  // namespace keyward
