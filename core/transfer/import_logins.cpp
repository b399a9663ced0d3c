/*
 * Builds the text reports of an import and writes imported logins as objects. ImportLogins runs in
 * one transaction. It resolves the target folder through FolderFinder and loads the sameness keys
 * of stored logins into SeenLogins. Then it either counts each file login as a duplicate or writes
 * it with WriteLogin, in a folder found or made below the target. SeenLogins is filled from the
 * database before any file login is checked, so logins already stored count as duplicates too.
 */
#include "core/transfer/import_logins.h"

#include <algorithm>
#include <map>
#include <unordered_set>
#include <utility>

#include "core/browse/browse_rules.h"
#include "core/browse/folder_tree.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/objects.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "core/frame/kwstring.h"
#include "core/webforms/url_parts.h"
#include "platform/secure_memory.h"

namespace keyward {

namespace {

void AppendBadRows(LoginFormat format, const std::vector<BadRow>& rows, std::string& text) {
  // JSON items are counted by position, so their rows read "item"; every other format reads
  // "line".
  const char* place = format == LoginFormat::VaultJson ? "item " : "line ";
  for (const BadRow& row : rows) text += place + std::to_string(row.line) + ": " + row.reason + "\n";
}

}  // namespace

std::string FormatImportReport(const ImportResult& result) {
  std::string text = "imported " + std::to_string(result.imported) + "\nduplicates " +
                     std::to_string(result.duplicates) + "\nformat " + FormatKey(result.format) + "\n";
  AppendBadRows(result.format, result.badRows, text);
  return text;
}

std::string FormatImportPreview(const LoginFile& file, int maxRows) {
  std::string text =
      "format " + FormatKey(file.format) + "\nlogins " + std::to_string(file.logins.size()) + "\n";
  // Clamped to 0..count: -2 shows none, and 5 with 3 logins shows 3.
  const int shown = std::min<int>(std::max(maxRows, 0), static_cast<int>(file.logins.size()));
  for (int i = 0; i < shown; ++i) {
    const ImportedLogin& login = file.logins[i];
    std::string folder;
    for (const std::string& name : login.folderPath) folder += (folder.empty() ? "" : "/") + name;
    text += "login\t" + EscapeLineValue(login.name) + '\t' + EscapeLineValue(login.userName) + '\t' +
            EscapeLineValue(login.url) + '\t' + EscapeLineValue(folder) + '\t' +
            (login.password.empty() ? "0" : "1") + "\n";
  }
  std::vector<BadRow> rows = file.badRows;
  // A sorted copy, so the file's own list keeps its order while rows print by line.
  std::sort(rows.begin(), rows.end(), [](const BadRow& a, const BadRow& b) { return a.line < b.line; });
  AppendBadRows(file.format, rows, text);
  return text;
}

namespace db {
namespace {

// What makes two logins the same; it holds the password, so it is wiped.
std::string SamenessKey(const std::string& url, const std::string& userName, const std::string& password) {
  // Built in one buffer: no temporary copy of the password is left unwiped.
  const std::string host = webforms::HostOfAddress(url);
  // Joins host, user name and password with the unit separator 0x1F, so "ab"+"c" and "a"+"bc" give
  // different keys. Reserving the whole length first keeps the appends from reallocating and
  // leaving old buffers behind.
  std::string key;
  key.reserve(host.size() + userName.size() + password.size() + 2);
  key.append(host).append(1, '\x1f').append(userName).append(1, '\x1f').append(password);
  return key;
}

// The logins seen so far by what makes them the same; the keys hold
// passwords, so they are wiped however the import ends.
class SeenLogins {
 public:
  SeenLogins() = default;
  SeenLogins(const SeenLogins&) = delete;
  SeenLogins& operator=(const SeenLogins&) = delete;
  ~SeenLogins() {
    // The set is not used again: its keys may change under it.
    for (const std::string& key : keys_) platform::WipeString(const_cast<std::string&>(key));
  }

  // True the first time the key comes; the key passed is wiped.
  bool Add(std::string& key) {
    // The set stores its own copy, and the caller's key is wiped whether or not it was new.
    const bool first = keys_.find(key) == keys_.end();
    if (first) keys_.insert(key);
    platform::WipeString(key);
    return first;
  }

 private:
  std::unordered_set<std::string> keys_;
};

// Adds the keys of the login objects the file holds.
void AddExistingLogins(Database& db, const ValueKeys& keys, SeenLogins& seen) {
  // One pass over the four fields of every object, in object order.
  struct Login {
    // -1 matches no object, so the first row starts a new login; finish on the empty Login adds
    // nothing.
    int objectId = -1;
    bool isLogin = false;
    std::string url, userName, password;
  } login;
  // Adds a key only for objects whose template marker is the login template, then clears the
  // record for the next object.
  const auto finish = [&] {
    if (login.isLogin) {
      std::string key = SamenessKey(login.url, login.userName, login.password);
      seen.Add(key);
    }
    platform::WipeString(login.password);
    login = Login{};
  };
  // There is no folder or user filter, so logins in every folder of the database count as seen.
  // Rows are ordered by object, so each object's fields arrive together.
  for (Query q = db.ExecQuery(
           "SELECT object_data.object_id, object_data.field_id, object_data.value, field.is_encrypted "
           "FROM object_data INNER JOIN field ON field.field_id = object_data.field_id "
           "WHERE object_data.field_id IN (?, ?, ?, ?) ORDER BY object_data.object_id;",
           {kFieldTemplateMarker, kFieldUserName, kFieldPassword, kFieldUrl});
       !q.Eof(); q.NextRow()) {
    const int objectId = q.GetInt(0);
    if (objectId != login.objectId) {
      finish();
      login.objectId = objectId;
    }
    const int fieldId = q.GetInt(1);
    // The value key is chosen by the field id and the field's is_encrypted flag.
    std::string value = keys.Value(fieldId, q.GetInt(3)).Decrypt(q.GetString(2));
    if (fieldId == kFieldTemplateMarker) {
      login.isLogin = ParseLeadingInt(value) == kTemplateLogin;
    } else if (fieldId == kFieldUserName) {
      login.userName = std::move(value);
    } else if (fieldId == kFieldPassword) {
      // If an object has a second password row, the first password's bytes are wiped before being
      // replaced.
      platform::WipeString(login.password);
      login.password = std::move(value);
    } else {
      login.url = std::move(value);
    }
    // The template marker value is not moved out, so it is wiped here.
    platform::WipeString(value);
  }
  // The last object has no following row to trigger its finish.
  finish();
}

// The user's folders by parent and name, made as logins ask for them.
class FolderFinder {
 public:
  FolderFinder(Database& db, int userId, const std::string& userKey)
      : db_(db), userId_(userId), userKey_(userKey) {
    for (const FolderRow& row : ReadFolderTree(db, userId, userKey).rows)
      children_.emplace(std::make_pair(row.parentId, row.name), row.folderId);
  }

  // Walks path one name at a time from parentId. Each missing folder is made with InsertUserFolder
  // and cached, so later logins with the same path reuse it. An empty path returns parentId.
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
  // This is a reference, so the finder must not outlive the key string it was built with.
  const std::string& userKey_;
  std::map<std::pair<int, std::string>, int> children_;
};

void WriteLogin(Database& db, int userId, const ValueKeys& keys, const ImportedLogin& login, int folderId) {
  // The object is made first so its id can own the field values; StampModified comes after every
  // field is written.
  const int id = InsertObject(db, kTemplateLogin, folderId, userId, keys);
  WriteFieldValue(db, login.name, id, kFieldSubject, keys);
  WriteFieldValue(db, login.userName, id, kFieldUserName, keys);
  WriteFieldValue(db, login.password, id, kFieldPassword, keys);
  WriteFieldValue(db, login.url, id, kFieldUrl, keys);
  WriteFieldValue(db, login.notes, id, kFieldComments, keys);
  for (const ImportedField& field : login.fields)
    WriteCustomField(db, id, field.value, field.name, field.type, 0, 0, keys);
  StampModified(db, id, userId, keys);
}

}  // namespace

ImportResult ImportLogins(Database& db, int userId, const std::string& userKey, const LoginFile& file,
                          const std::string& folderName) {
  ImportResult result;
  result.format = file.format;
  result.badRows = file.badRows;
  db.KeepStatements();
  Transaction transaction(db);
  FolderFinder folders(db, userId, userKey);
  // Finds or makes the named folder under the root; "" splits to no names and so gives the root.
  const int base = folders.Find(kRootFolderId, SplitFolderPath(folderName));
  const ValueKeys keys(userKey);
  SeenLogins seen;
  AddExistingLogins(db, keys, seen);
  for (const ImportedLogin& login : file.logins) {
    std::string key = SamenessKey(login.url, login.userName, login.password);
    // Also catches a login that repeats an earlier one in the same file.
    if (!seen.Add(key)) {
      ++result.duplicates;
      continue;
    }
    WriteLogin(db, userId, keys, login, folders.Find(base, login.folderPath));
    ++result.imported;
  }
  transaction.Commit();
  // Sorted so the report lists bad rows in file order.
  std::sort(result.badRows.begin(), result.badRows.end(),
            [](const BadRow& a, const BadRow& b) { return a.line < b.line; });
  return result;
}

}  // namespace db
}  // namespace keyward
