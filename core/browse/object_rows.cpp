/*
 * Builds the rows the desktop window lists, with a tab-separated text form for each: a folder's
 * columns for one user, a folder's objects with one decrypted value per column, object summaries
 * across the folders a user sees, and the enabled templates. ReadFolderColumns decides which
 * fields ReadFolderObjects fills, so the columns are read first and passed in. Secret fields are
 * never decrypted: a folder list shows kMaskedValue in their place and a summary skips them. The
 * width and sort setters write the list_field and folder_param rows that the column reader uses.
 */
#include "core/browse/object_rows.h"

#include <ctime>
#include <unordered_map>

#include "core/browse/browse_rules.h"
#include "core/browse/folder_tree.h"
#include "core/crypto/encryption.h"
#include "core/db/dates.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/object_fields.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "core/frame/kwstring.h"

namespace keyward {
namespace {

// The field type whose values are reformatted by StoredDateToListText.
constexpr char kFieldTypeDate[] = "date";
// The column of a folder without list columns.
constexpr int kFallbackColumnWidth = 200;

}  // namespace

// Six tab-separated columns per line; only the caption is escaped.
std::string FormatColumnLines(const std::vector<ListColumn>& columns) {
  std::string text;
  for (const ListColumn& c : columns) {
    text += std::to_string(c.fieldId) + "\t" + EscapeLineValue(c.caption) + "\t" + std::to_string(c.width) +
            "\t" + std::to_string(c.align) + "\t" + std::to_string(c.sorted) + "\t" +
            std::to_string(c.ascending) + "\n";
  }
  return text;
}

std::string FormatObjectLines(const std::vector<ObjectRow>& rows) {
  std::string text;
  for (const ObjectRow& row : rows) {
    // Six fixed columns, then one escaped value per list column in column order. Rows read with
    // the same columns therefore give lines of equal length.
    text += std::to_string(row.objectId) + "\t" + std::to_string(row.templateId) + "\t" +
            std::to_string(row.icon) + "\t" + std::to_string(row.rowColor) + "\t" +
            std::to_string(row.fontColor) + "\t" + std::to_string(row.bookmark);
    for (const std::string& value : row.values) text += "\t" + EscapeLineValue(value);
    text += "\n";
  }
  return text;
}

std::string FormatSummaryLines(const std::vector<ObjectSummary>& rows) {
  std::string text;
  for (const ObjectSummary& row : rows) {
    // Twelve columns in the ObjectSummary field order; the folder name and the four text fields
    // are escaped.
    text += std::to_string(row.objectId) + "\t" + std::to_string(row.folderId) + "\t" +
            EscapeLineValue(row.folderName) + "\t" + std::to_string(row.templateId) + "\t" +
            std::to_string(row.icon) + "\t" + std::to_string(row.rowColor) + "\t" +
            std::to_string(row.fontColor) + "\t" + std::to_string(row.bookmark) + "\t" +
            EscapeLineValue(row.name) + "\t" + EscapeLineValue(row.userName) + "\t" +
            EscapeLineValue(row.address) + "\t" + EscapeLineValue(row.modified) + "\n";
  }
  return text;
}

std::string FormatTemplateLines(const std::vector<TemplateRow>& rows) {
  std::string text;
  for (const TemplateRow& row : rows)
    text += std::to_string(row.templateId) + "\t" + EscapeLineValue(row.name) + "\t" +
            std::to_string(row.icon) + "\n";
  return text;
}

// A value that does not parse as a stored date, or cannot be turned into local time, comes back
// unchanged. Any other value is shown as year-month-day hours:minutes in local time, 16
// characters, well within the buffer.
std::string StoredDateToListText(const std::string& stored) {
  std::time_t when = 0;
  if (!ParseStoredDate(stored, when)) return stored;
  std::tm local{};
  if (localtime_r(&when, &local) == nullptr) return stored;
  char text[32] = {};
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

namespace db {

std::vector<ListColumn> ReadFolderColumns(Database& db, int userId, int folderId) {
  // Without a view row the list sorts by subject, ascending. A NULL in the view row falls back to
  // the same defaults.
  int sortColumn = kFieldSubject, ascending = 1;
  {
    Query q =
        db.ExecQuery("SELECT sort_column, sort_asc FROM folder_param WHERE folder_id = ? AND user_id = ?;",
                     {folderId, userId});
    if (!q.Eof()) {
      sortColumn = q.GetInt(0, kFieldSubject);
      ascending = q.GetInt(1, 1) != 0 ? 1 : 0;
    }
  }
  const CEncryption data = DataKeyEncryption();
  std::vector<ListColumn> columns;
  for (Query q = db.ExecQuery("SELECT list_field.field_id, field.name, list_field.width, list_field.align "
                              "FROM list_field LEFT JOIN "
                              "field ON field.field_id = list_field.field_id WHERE list_field.folder_id = ? "
                              "AND list_field.user_id = "
                              "? AND list_field.visible = 1 ORDER BY list_field.forder, list_field.field_id;",
                              {folderId, userId});
       !q.Eof(); q.NextRow()) {
    const int fieldId = q.GetInt(0);
    // Only the column of the sort field is marked sorted, and every column carries the folder's
    // direction. Captions are decrypted with the data key, not the user key.
    columns.push_back({fieldId, data.Decrypt(q.GetString(1)), q.GetInt(2), q.GetInt(3),
                       fieldId == sortColumn ? 1 : 0, ascending});
  }
  // When the user has no visible column, the folder still shows the subject, 200 wide, with align
  // 0.
  if (columns.empty()) {
    Query q = db.ExecQuery("SELECT name FROM field WHERE field_id = ?;", {kFieldSubject});
    columns.push_back({kFieldSubject, q.Eof() ? std::string() : data.Decrypt(q.GetString(0)),
                       kFallbackColumnWidth, 0, sortColumn == kFieldSubject ? 1 : 0, ascending});
  }
  return columns;
}

void SetColumnWidth(Database& db, int userId, int folderId, int fieldId, int width) {
  // A negative width is stored as 0.
  if (width < 0) width = 0;
  Transaction transaction(db);
  if (db.Execute("UPDATE list_field SET width = ? WHERE folder_id = ? AND user_id = ? AND field_id = ?;",
                 {width, folderId, userId, fieldId}) == 0) {
    // No row was updated, so the folder must exist before a column is added for it.
    if (db.ScalarInt("SELECT count(*) FROM folder WHERE folder_id = ?;", {folderId}) == 0)
      throw BrowseError("There is no folder " + std::to_string(folderId) + ".");
    // MAX over no rows is NULL, so the first column gets forder 1; with forders 1 to 4 the new
    // column gets 5. The aggregate yields one row, so exactly one column is inserted, visible and
    // unsorted.
    db.Execute(
        "INSERT INTO list_field (folder_id, user_id, field_id, forder, sorte, asc, custom_1, custom_2, "
        "custom_3, custom_4, custom_5, width, visible, align, disablesizing, is_bitmap) SELECT ?, ?, ?, "
        "COALESCE(MAX(forder), 0) + 1, 0, 1, '', '', '', '', '', ?, 1, 0, 0, 1 FROM list_field WHERE "
        "folder_id = ? AND user_id = ?;",
        {folderId, userId, fieldId, width, folderId, userId});
  }
  transaction.Commit();
}

void SetFolderSort(Database& db, int userId, int folderId, int fieldId, bool ascending) {
  // Writes nothing when the user has no view row for the folder.
  db.Execute("UPDATE folder_param SET sort_column = ?, sort_asc = ? WHERE folder_id = ? AND user_id = ?;",
             {fieldId, ascending ? 1 : 0, folderId, userId});
}

std::vector<ObjectRow> ReadFolderObjects(Database& db, const std::string& userKey, int userId, int folderId,
                                         const std::vector<ListColumn>& columns) {
  std::vector<ObjectRow> rows;
  std::unordered_map<int, size_t> rowOf;
  for (Query q = db.ExecQuery(
           "SELECT object_id, icon, color, custom_1, (SELECT action FROM bookmarks WHERE bookmarks.user_id = "
           "? "
           "AND bookmarks.object_id = object.object_id LIMIT 1) FROM object WHERE folder_id = ? ORDER BY "
           "object_id;",
           {userId, folderId});
       !q.Eof(); q.NextRow()) {
    rowOf.emplace(q.GetInt(0), rows.size());
    // Each row starts with template -1. color is read as 64-bit and narrowed to int, and
    // custom_1's leading number is the font color. The user's first bookmark action fills
    // bookmark, or -1 when there is none.
    rows.push_back({q.GetInt(0), -1, q.GetInt(1), static_cast<int>(q.GetInt64(2)),
                    ParseLeadingInt(q.GetString(3)), q.GetInt(4, -1),
                    std::vector<std::string>(columns.size())});
  }
  // Where each field's value goes (a field may be listed twice).
  std::unordered_map<int, std::vector<size_t>> placesOf;
  // A field listed in two columns is written to both places.
  for (size_t i = 0; i < columns.size(); ++i) placesOf[columns[i].fieldId].push_back(i);

  // The author and last editor columns show user names, not ids.
  std::unordered_map<std::string, std::string> userNames;
  // User names are loaded only when an author or last-editor column is shown. They are keyed by
  // the decimal id text, because that text is what the decrypted field value holds.
  if (placesOf.count(kFieldAuthor) || placesOf.count(kFieldModifiedBy)) {
    const CEncryption data = DataKeyEncryption();
    for (Query q = db.ExecQuery("SELECT user_id, name FROM user;"); !q.Eof(); q.NextRow())
      userNames.emplace(std::to_string(q.GetInt(0)), data.Decrypt(q.GetString(1)));
  }

  const ValueKeys keys(userKey);
  for (Query q = db.ExecQuery(
           "SELECT object_data.object_id, object_data.field_id, object_data.value, field.is_encrypted, "
           "field.type "
           "FROM object_data INNER JOIN field ON field.field_id = object_data.field_id INNER JOIN object ON "
           "object.object_id = object_data.object_id WHERE object.folder_id = ?;",
           {folderId});
       !q.Eof(); q.NextRow()) {
    const auto row = rowOf.find(q.GetInt(0));
    if (row == rowOf.end()) continue;
    const int fieldId = q.GetInt(1);
    const auto places = placesOf.find(fieldId);
    const bool isMarker = fieldId == kFieldTemplateMarker;
    // Values of unlisted fields are skipped, except the template marker, which sets the row's
    // template even when no column shows it.
    if (places == placesOf.end() && !isMarker) continue;
    const std::string type = q.GetString(4);
    std::string value;
    // A secret field gets the mask and is never decrypted.
    if (IsSecretField(fieldId, type)) {
      value = kMaskedValue;
    } else {
      // The cipher depends on the field and its is_encrypted flag. An empty marker gives template
      // -1. An author or editor id with no matching user stays as its id text.
      value = keys.Value(q.GetInt(1), q.GetInt(3)).Decrypt(q.GetString(2));
      if (isMarker) rows[row->second].templateId = value.empty() ? -1 : ParseLeadingInt(value);
      if (type == kFieldTypeDate && !value.empty()) value = StoredDateToListText(value);
      if (fieldId == kFieldAuthor || fieldId == kFieldModifiedBy) {
        const auto name = userNames.find(value);
        if (name != userNames.end()) value = name->second;
      }
    }
    if (places == placesOf.end()) continue;
    for (size_t place : places->second) rows[row->second].values[place] = value;
  }
  return rows;
}

std::vector<ObjectSummary> ReadObjectSummaries(Database& db, const std::string& userKey, int userId,
                                               int folderId) {
  const ValueKeys keys(userKey);
  // The folders the user sees, as the search finds them.
  std::unordered_map<int, std::string> folders;
  // With folderId 0, every folder the user sees qualifies. Otherwise only that folder does, and
  // only if the user sees it.
  for (Query q = db.ExecQuery(
           "SELECT folder.folder_id, folder.name FROM folder INNER JOIN folder_param ON "
           "folder_param.folder_id = folder.folder_id AND folder_param.user_id = ? WHERE folder.visible = 1 "
           "AND (? = 0 OR folder.folder_id = ?);",
           {userId, folderId, folderId});
       !q.Eof(); q.NextRow()) {
    folders.emplace(q.GetInt(0), keys.Text().Decrypt(q.GetString(1)));
  }
  // Across all folders, the recycle bin and every folder below it are left out. Asking for the bin
  // by its id still lists it.
  if (folderId == 0) {
    if (const int bin = FindRecycleBin(db); bin != 0) {
      for (int id : FolderSubtree(db, bin)) folders.erase(id);
      folders.erase(bin);
    }
  }

  std::vector<ObjectSummary> rows;
  std::unordered_map<int, size_t> rowOf;
  for (Query q = db.ExecQuery(
           "SELECT object_id, folder_id, icon, color, custom_1, (SELECT action FROM bookmarks WHERE "
           "bookmarks.user_id = ? AND bookmarks.object_id = object.object_id LIMIT 1) FROM object ORDER BY "
           "object_id;",
           {userId});
       !q.Eof(); q.NextRow()) {
    const auto folder = folders.find(q.GetInt(1));
    // Objects in folders outside the set are dropped here, and rowOf then skips their values.
    if (folder == folders.end()) continue;
    rowOf.emplace(q.GetInt(0), rows.size());
    rows.push_back({q.GetInt(0),
                    folder->first,
                    folder->second,
                    -1,
                    q.GetInt(2),
                    static_cast<int>(q.GetInt64(3)),
                    ParseLeadingInt(q.GetString(4)),
                    q.GetInt(5, -1),
                    {},
                    {},
                    {},
                    {}});
  }

  // Only these fields are read: a password never leaves the file here.
  for (Query q = db.ExecQuery(
           "SELECT object_data.object_id, object_data.field_id, object_data.value, field.is_encrypted, "
           "field.type FROM object_data INNER JOIN field ON field.field_id = object_data.field_id WHERE "
           "object_data.field_id IN (?, ?, ?, ?, ?);",
           {kFieldSubject, kFieldTemplateMarker, kFieldModified, kFieldUserName, kFieldUrl});
       !q.Eof(); q.NextRow()) {
    const auto row = rowOf.find(q.GetInt(0));
    const int fieldId = q.GetInt(1);
    // The value query covers every object in the file; rowOf limits it to the rows kept above.
    if (row == rowOf.end() || IsSecretField(fieldId, q.GetString(4))) continue;
    const std::string value = keys.Value(fieldId, q.GetInt(3)).Decrypt(q.GetString(2));
    ObjectSummary& summary = rows[row->second];
    switch (fieldId) {
      case kFieldSubject:
        summary.name = value;
        break;
      case kFieldTemplateMarker:
        summary.templateId = value.empty() ? -1 : ParseLeadingInt(value);
        break;
      case kFieldModified:
        // An empty modified value stays empty instead of going through the date formatter.
        summary.modified = value.empty() ? value : StoredDateToListText(value);
        break;
      case kFieldUserName:
        summary.userName = value;
        break;
      case kFieldUrl:
        summary.address = value;
        break;
      default:
        break;
    }
  }
  // User name and address survive only on rows of the login template. Every other row shows them
  // empty, including a row with no marker (template -1).
  for (ObjectSummary& summary : rows) {
    if (summary.templateId == kTemplateLogin) continue;
    summary.userName.clear();
    summary.address.clear();
  }
  return rows;
}

std::vector<TemplateRow> ReadTemplates(Database& db) {
  const CEncryption data = DataKeyEncryption();
  std::vector<TemplateRow> rows;
  // Lists only enabled templates, ordered by id. Their names are decrypted with the data key, as
  // field names are.
  for (Query q = db.ExecQuery("SELECT template_id, name, icon FROM template WHERE is_enable = 1 ORDER BY "
                              "template_id;");
       !q.Eof(); q.NextRow()) {
    rows.push_back({q.GetInt(0), data.Decrypt(q.GetString(1)), q.GetInt(2)});
  }
  return rows;
}

}  // namespace db
}  // namespace keyward
