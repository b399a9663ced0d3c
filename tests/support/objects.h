#pragma once
// Objects for fixtures, made with the core's data functions (no dialog):
// a new object of a template in a folder with some of its field values.
#include <initializer_list>
#include <string>
#include <utility>

#include "core/db/objects.h"
#include "core/db/sqlite.h"

namespace kwtest {

struct NewObject {
  int templateId;
  int folderId;
  std::initializer_list<std::pair<int, std::string>> values;  // field id, value (template fields)
  int rowColor = 0xFFFFFF;                                    // 0x00BBGGRR
  int fontColor = 0;
};

// The new object's id.
inline int AddObject(const std::string& path, const std::string& userKey, int userId,
                     const NewObject& object) {
  keyward::db::Database db(path);
  keyward::db::Transaction transaction(db);
  const int id = keyward::db::InsertObject(db, object.templateId, object.folderId, userId, userKey);
  for (const auto& [fieldId, value] : object.values)
    keyward::db::WriteFieldValue(db, value, id, fieldId, userKey);
  db.Execute("UPDATE object SET color = ?, custom_1 = ? WHERE object_id = ?",
             {object.rowColor, object.fontColor, id});
  transaction.Commit();
  return id;
}

// Shows a field as a column of the folder's list for the user, after the
// columns it has.
inline void AddListColumn(const std::string& path, int folderId, int userId, int fieldId, int width = 100) {
  keyward::db::Database db(path);
  db.Execute(
      "INSERT OR REPLACE INTO list_field (folder_id, user_id, field_id, forder, sorte, asc, width, visible, "
      "align) "
      "VALUES (?, ?, ?, (SELECT coalesce(max(forder), 0) + 1 FROM list_field WHERE folder_id = ? AND user_id "
      "= ?), "
      "0, 1, ?, 1, 0)",
      {folderId, userId, fieldId, folderId, userId, width});
}

inline void AddBookmark(const std::string& path, int userId, int objectId, int action = 1) {
  keyward::db::Database(path).Execute("INSERT INTO bookmarks (user_id, object_id, action) VALUES (?, ?, ?)",
                                      {userId, objectId, action});
}

}  // namespace kwtest
