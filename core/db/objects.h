#pragma once
// Objects and their field values. Functions without a path work on the
// current session's database with the current user key.
#include <cstdint>
#include <string>
#include <vector>

#include "core/db/sqlite_fwd.h"

namespace keyward {

class ValueKeys;

// Decrypted value of one field; "" for object -1, a missing row or on error.
std::string GetObjectFieldValue(int objectId, int fieldId, const std::string& dbPath,
                                const std::string& userKey);
// Rewrites an existing value row ('' for an empty value).
void SetObjectFieldValue(const std::string& value, int objectId, int fieldId);
// The field's is_encrypted flag (0 for a missing field); 1 on error.
int IsFieldEncrypted(int fieldId);
int IsFieldEncrypted(int fieldId, db::Database& db);
// An integer column of the object row; -1 for object -1 or on error.
int GetObjectParamInt(int objectId, const std::string& column, db::Database& db);
// The custom field of that name and type on the object, its value written
// (made, or reused from another object, when missing). -1 on error.
int InsertCustomField(int objectId, const std::string& value, const std::string& fieldName,
                      const std::string& fieldType, int isWeb, int isPopupMenu);
// A new object of the template in the folder with a value row per template
// field; -1 on error, with nothing left behind.
int CreateNewObject(int templateId, int folderId);
// 1, or 0 on error. The database's triggers remove what belongs to it.
int DeleteObject(int objectId);
// Deletes a new object that was never kept (the editor's Cancel) and puts
// the object id sequence back to what it was before the object was made,
// when no other object was made since. 1, or 0 on error.
int DeleteNewObject(int objectId, int64_t sequenceBefore);
// The current user's bookmark action for the object; -1 when none.
int IsBookmark(int objectId, db::Database& db);

namespace db {

struct NamedFieldValue {
  int fieldId;
  std::string name;   // the field's name (data key)
  std::string value;  // under the key the field's is_encrypted selects
};

// Runs an editor page's load query, whose columns are field.name,
// object_data.object_id, object_data.value, field.is_encrypted and
// field.field_id and whose one value is the object id, and decrypts the rows.
std::vector<NamedFieldValue> ReadNamedFieldValues(Database& db, const std::string& sql, int objectId,
                                                  const std::string& userKey);

// The object id sequence (the last id handed out): -1 when none was handed
// out yet, -2 when it cannot be read.
int64_t ReadObjectSequence(const std::string& dbPath);

std::string ReadFieldValue(Database& db, int objectId, int fieldId, const std::string& userKey);
// The same with keys made once, for a listing that reads many values.
std::string ReadFieldValue(Database& db, int objectId, int fieldId, const ValueKeys& keys);
void WriteFieldValue(Database& db, const std::string& value, int objectId, int fieldId,
                     const std::string& userKey);
int ReadFieldEncrypted(Database& db, int fieldId);
int WriteCustomField(Database& db, int objectId, const std::string& value, const std::string& fieldName,
                     const std::string& fieldType, int isWeb, int isPopupMenu, const std::string& userKey);
// The writes below with keys made once, for work that writes many objects:
// making the keys of a sealed file locks a page of memory each time.
void WriteFieldValue(Database& db, const std::string& value, int objectId, int fieldId,
                     const ValueKeys& keys);
int WriteCustomField(Database& db, int objectId, const std::string& value, const std::string& fieldName,
                     const std::string& fieldType, int isWeb, int isPopupMenu, const ValueKeys& keys);
// Stamps the object as modified now by the user: field 6 the user id, field
// 5 the current time, both under the user key. Every change to an object's
// values ends with this one call.
void StampModified(Database& db, int objectId, int userId, const std::string& userKey);
void StampModified(Database& db, int objectId, int userId, const ValueKeys& keys);
// A new object as above, with the given user as creator; no transaction of
// its own, so callers may include it in theirs.
int InsertObject(Database& db, int templateId, int folderId, int userId, const std::string& userKey);
int InsertObject(Database& db, int templateId, int folderId, int userId, const ValueKeys& keys);

}  // namespace db
}  // namespace keyward
