/*
 * Turns the user's login objects into grouped CSV text and writes that text to a new file.
 * ReadLoginsForExport gathers each login with its folder path and custom fields. FormatGroupedCsv
 * quotes every value through libcsv, and WriteNewPrivateFile stores the text without replacing any
 * file. Callers check SeesEveryFolder first, and they wipe the returned logins and text, which
 * hold passwords.
 */
#include "core/transfer/export_logins.h"

#include <csv.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "core/browse/browse_rules.h"
#include "core/browse/folder_tree.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/object_fields.h"
#include "core/db/objects.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "platform/secure_memory.h"

namespace keyward {
namespace {

// The field quoted as libcsv writes it.
void AppendQuoted(std::string& line, const std::string& field) {
  // In the worst case every byte is a doubled quote, plus the two enclosing quotes: a"b (3 bytes)
  // becomes "a""b" (6), which fits in 2*3+2 = 8. The length csv_write returns trims the rest.
  std::string quoted(field.size() * 2 + 2, '\0');
  quoted.resize(csv_write(quoted.data(), quoted.size(), field.data(), field.size()));
  line += quoted;
  platform::WipeString(quoted);
}

// {"Work","Mail"} gives "Root/Work/Mail"; an empty path gives just "Root".
std::string GroupOf(const std::vector<std::string>& path) {
  std::string group = "Root";
  for (const std::string& name : path) group += "/" + name;
  return group;
}

std::string OneTimeCodeOf(const ImportedLogin& login) {
  for (const ImportedField& field : login.fields)
    if (field.type == kFieldTypeOneTimeCode) return field.value;
  return "";
}

}  // namespace

std::string FormatGroupedCsv(const std::vector<ImportedLogin>& logins) {
  std::string text = "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\"\r\n";
  for (const ImportedLogin& login : logins) {
    std::string otp = OneTimeCodeOf(login);
    // The group slot is filled once group exists; otp is a copy and is wiped after the row.
    const std::string* fields[] = {nullptr,      &login.name, &login.userName, &login.password, &login.url,
                                   &login.notes, &otp};
    const std::string group = GroupOf(login.folderPath);
    fields[0] = &group;
    for (size_t i = 0; i < std::size(fields); ++i) {
      if (i > 0) text += ',';
      AppendQuoted(text, *fields[i]);
    }
    text += "\r\n";
    platform::WipeString(otp);
  }
  return text;
}

bool WriteNewPrivateFile(const std::string& path, const std::string& text) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  bool ok = true;
  // write may take only part of the text, so it loops; a return of 0 or -1 ends the loop as a
  // failure.
  while (ok && done < text.size()) {
    const ssize_t wrote = write(fd, text.data() + done, text.size() - done);
    ok = wrote > 0;
    if (ok) done += static_cast<size_t>(wrote);
  }
  ok = close(fd) == 0 && ok;
  // A failed close also counts as a failure, and the partial file is removed.
  if (!ok) unlink(path.c_str());
  return ok;
}

namespace db {

bool SeesEveryFolder(Database& db, int userId) {
  // Counts the folders that have no folder_param row for the user; a count of zero means every
  // folder has one.
  return db.ScalarInt(
             "SELECT count(*) FROM folder WHERE folder_id NOT IN "
             "(SELECT folder_id FROM folder_param WHERE user_id = ?);",
             {userId}) == 0;
}

std::vector<ImportedLogin> ReadLoginsForExport(Database& db, int userId, const std::string& userKey) {
  // The root maps to an empty path. A child copies its parent's path, which is complete only if
  // the parent's row came earlier.
  std::map<int, std::vector<std::string>> paths{{kRootFolderId, {}}};
  for (const FolderRow& row : ReadFolderTree(db, userId, userKey).rows) {
    if (row.folderId == kRootFolderId) continue;
    std::vector<std::string> path = paths[row.parentId];
    path.push_back(row.name);
    paths[row.folderId] = path;
  }
  const int bin = FindRecycleBin(db);
  const std::vector<int> binned = bin > 0 ? FolderSubtree(db, bin) : std::vector<int>{};
  std::vector<std::pair<int, int>> objects;
  for (Query q = db.ExecQuery("SELECT object_id, folder_id FROM object ORDER BY object_id;"); !q.Eof();
       q.NextRow())
    objects.emplace_back(q.GetInt(0), q.GetInt(1));

  const ValueKeys keys(userKey);
  std::vector<ImportedLogin> logins;
  for (const auto& [id, folderId] : objects) {
    // Objects in the recycle bin, or in any folder under it, are skipped.
    if (std::find(binned.begin(), binned.end(), folderId) != binned.end()) continue;
    if (ParseLeadingInt(ReadFieldValue(db, id, kFieldTemplateMarker, keys)) != kTemplateLogin) continue;
    ImportedLogin& login = logins.emplace_back();
    // line holds the object id here, since an object has no file line.
    login.line = id;
    // A folder missing from the user's tree gets an empty path through operator[], so its logins
    // fall in Root.
    login.folderPath = paths[folderId];
    login.name = ReadFieldValue(db, id, kFieldSubject, keys);
    login.userName = ReadFieldValue(db, id, kFieldUserName, keys);
    login.password = ReadFieldValue(db, id, kFieldPassword, keys);
    login.url = ReadFieldValue(db, id, kFieldUrl, keys);
    login.notes = ReadFieldValue(db, id, kFieldComments, keys);
    auto fields = ReadObjectFields(db, id, userKey);
    for (ObjectField& field : fields) {
      // Fields above kLastBuiltinField are custom and kept; every value read is wiped.
      if (field.fieldId > kLastBuiltinField) login.fields.push_back({field.name, field.value, field.type});
      platform::WipeString(field.value);
    }
  }
  return logins;
}

}  // namespace db
}  // namespace keyward
