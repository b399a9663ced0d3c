#include "core/search/search.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_map>

#include "core/crypto/encryption.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/object_fields.h"
#include "core/db/sqlite.h"
#include "core/frame/kwstring.h"
#include "core/search/search_cache.h"

namespace keyward {
namespace {

// Fields the library fills in itself or that hold switches: the template,
// the dates and users of creation and change, the toolbar and autologin
// switches, the super-paste template. Their values are not what a user
// looks for, and a number or date typed would find every object.
constexpr int kBookkeepingFields[] = {kFieldTemplateMarker, kFieldCreated,    kFieldAuthor,
                                      kFieldModified,       kFieldModifiedBy, kFieldShowOnToolbar,
                                      kFieldAutologin,      kFieldSuperPaste};

// Fields found by their values but shown masked in a result: a card is
// looked for by its number, and the number is not for whoever stands by.
constexpr int kMaskedInResults[] = {68 /* Card Number */, 82 /* Account Number */, 84 /* IBAN */};

bool IsMaskedInResults(int fieldId) {
  return std::find(std::begin(kMaskedInResults), std::end(kMaskedInResults), fieldId) !=
         std::end(kMaskedInResults);
}

bool IsBookkeepingField(int fieldId) {
  return std::find(std::begin(kBookkeepingFields), std::end(kBookkeepingFields), fieldId) !=
         std::end(kBookkeepingFields);
}

struct FieldInfo {
  std::string nameCipher;  // data key
  bool userKey = true;     // is_encrypted
  bool searched = false;   // neither a secret nor bookkeeping
};

// An object of a folder the user sees, as the scan of its values fills it.
struct Candidate {
  int objectId;
  int folderId;
  int icon;
  const SearchText* name = nullptr;
  const SearchText* templateMarker = nullptr;
  int matchedField = 0;  // 0: nothing matched yet
  const SearchText* matchedValue = nullptr;
};

std::unordered_map<int, FieldInfo> ReadFields(db::Database& db) {
  std::unordered_map<int, FieldInfo> fields;
  for (db::Query q = db.ExecQuery("SELECT field_id, name, type, is_encrypted FROM field;"); !q.Eof();
       q.NextRow()) {
    const int fieldId = q.GetInt(0);
    const bool searched = !IsSecretField(fieldId, q.GetString(2)) && !IsBookkeepingField(fieldId);
    fields[fieldId] = {q.GetString(1), q.GetInt(3) != 0, searched};
  }
  return fields;
}

// The folders the user sees: folder id to the name's ciphertext.
std::unordered_map<int, std::string> ReadVisibleFolders(db::Database& db, int userId) {
  std::unordered_map<int, std::string> folders;
  for (db::Query q = db.ExecQuery(
           "SELECT folder.folder_id, folder.name FROM folder INNER JOIN folder_param ON "
           "folder_param.folder_id = folder.folder_id AND folder_param.user_id = ? WHERE folder.visible = 1;",
           {userId});
       !q.Eof(); q.NextRow()) {
    folders[q.GetInt(0)] = q.GetString(1);
  }
  return folders;
}

// The objects of those folders, with an index into the candidates by id.
void ReadCandidates(db::Database& db, const std::unordered_map<int, std::string>& folders,
                    std::vector<Candidate>& candidates, std::unordered_map<int, size_t>& byId) {
  for (db::Query q = db.ExecQuery("SELECT object_id, folder_id, icon FROM \"object\";"); !q.Eof();
       q.NextRow()) {
    const int folderId = q.GetInt(1);
    if (folders.count(folderId) == 0) continue;
    byId.emplace(q.GetInt(0), candidates.size());
    candidates.push_back({q.GetInt(0), folderId, q.GetInt(2)});
  }
}

bool Contains(const SearchText& value, const std::string& foldedText) {
  return value.folded.find(foldedText) != std::string::npos;
}

}  // namespace

namespace db {

std::vector<SearchHit> SearchObjects(Database& db, const std::string& userKey, int userId,
                                     const std::string& text, int maxRows, SearchCache& cache) {
  if (text.empty() || maxRows <= 0) return {};
  const std::string folded = FoldForSearch(text);
  const ValueKeys keys(userKey);
  const auto fields = ReadFields(db);
  const auto folders = ReadVisibleFolders(db, userId);
  std::vector<Candidate> candidates;
  std::unordered_map<int, size_t> byId;
  ReadCandidates(db, folders, candidates, byId);

  cache.BeginPass();
  for (Query q = db.ExecQuery("SELECT object_id, field_id, value FROM object_data;"); !q.Eof(); q.NextRow()) {
    const auto object = byId.find(q.GetInt(0));
    if (object == byId.end()) continue;
    const int fieldId = q.GetInt(1);
    const auto field = fields.find(fieldId);
    if (field == fields.end()) continue;
    const bool templateMarker = fieldId == kFieldTemplateMarker;
    if (!field->second.searched && !templateMarker) continue;
    // NULL, '' and the encrypted empty text "\n" are all empty: nothing to read.
    const std::string stored = q.GetString(2);
    if (stored.size() <= 1) continue;
    Candidate& candidate = candidates[object->second];
    const CEncryption& key = keys.Value(fieldId, field->second.userKey);
    const SearchText& value = cache.Lookup(stored, &key == &keys.user(), key);
    if (templateMarker) {
      candidate.templateMarker = &value;
      continue;
    }
    if (fieldId == kFieldSubject) candidate.name = &value;
    // The name wins; otherwise the lowest field id that matches.
    if (candidate.matchedField == kFieldSubject || !Contains(value, folded)) continue;
    if (fieldId == kFieldSubject || candidate.matchedField == 0 || fieldId < candidate.matchedField) {
      candidate.matchedField = fieldId;
      candidate.matchedValue = &value;
    }
  }

  static const SearchText kNone;
  auto nameOf = [](const Candidate& c) -> const SearchText& { return c.name ? *c.name : kNone; };
  std::vector<const Candidate*> found;
  for (const Candidate& c : candidates) {
    if (c.matchedField != 0) found.push_back(&c);
  }
  const auto byName = [&](const Candidate* a, const Candidate* b) {
    const SearchText &x = nameOf(*a), &y = nameOf(*b);
    if (x.folded != y.folded) return x.folded < y.folded;
    if (x.text != y.text) return x.text < y.text;
    return a->objectId < b->objectId;
  };
  const size_t count = std::min(found.size(), static_cast<size_t>(maxRows));
  std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(count), found.end(), byName);
  found.resize(count);

  std::vector<SearchHit> hits;
  hits.reserve(count);
  for (const Candidate* c : found) {
    const FieldInfo& field = fields.at(c->matchedField);
    SearchHit hit;
    hit.objectId = c->objectId;
    hit.folderId = c->folderId;
    hit.templateId = c->templateMarker ? ParseLeadingInt(c->templateMarker->text) : 0;
    hit.icon = c->icon;
    hit.name = nameOf(*c).text;
    hit.folderName = cache.Lookup(folders.at(c->folderId), keys.user().Seals(), keys.Text()).text;
    hit.fieldName = cache.Lookup(field.nameCipher, false, keys.data()).text;
    hit.value = IsMaskedInResults(c->matchedField) ? kMaskedValue : c->matchedValue->text;
    hits.push_back(std::move(hit));
  }
  cache.EndPass();
  return hits;
}

}  // namespace db

std::string FormatSearchLines(const std::vector<SearchHit>& hits) {
  std::string lines;
  for (const SearchHit& hit : hits) {
    lines += std::to_string(hit.objectId) + "\t" + std::to_string(hit.folderId) + "\t" +
             std::to_string(hit.templateId) + "\t" + std::to_string(hit.icon) + "\t" +
             EscapeLineValue(hit.name) + "\t" + EscapeLineValue(hit.folderName) + "\t" +
             EscapeLineValue(hit.fieldName) + "\t" + EscapeLineValue(hit.value) + "\n";
  }
  return lines;
}

std::string SearchObjectLines(const std::string& databasePath, const std::string& userKey, int userId,
                              const std::string& text, int maxRows) {
  LibrarySearchCache& library = TheLibrarySearchCache();
  std::lock_guard<std::mutex> lock(library.lock);
  library.cache.Bind(databasePath, userKey);
  db::Database db(databasePath);
  return FormatSearchLines(db::SearchObjects(db, userKey, userId, text, maxRows, library.cache));
}

void ForgetSearchCache() {
  LibrarySearchCache& library = TheLibrarySearchCache();
  std::lock_guard<std::mutex> lock(library.lock);
  library.cache.Forget();
}

}  // namespace keyward
