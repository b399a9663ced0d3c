#pragma once
// A folder's object list as one user sees it: the columns stored for the
// folder and user (list_field, folder_param) and one row per object with
// the values of those columns; and the templates a new object can take.
#include <string>
#include <vector>

#include "core/db/sqlite_fwd.h"

namespace keyward {

struct ListColumn {
  int fieldId;
  std::string caption;  // the field's name
  int width;
  int align;
  int sorted;  // 1 for the folder's sort column
  int ascending;
};

struct ObjectRow {
  int objectId;
  int templateId;  // -1 without a template marker
  int icon;
  int rowColor;                     // 0x00BBGGRR
  int fontColor;                    // 0x00BBGGRR
  int bookmark;                     // the user's bookmark action, -1 for none
  std::vector<std::string> values;  // in column order; secrets masked
};

// An object with the values people look for in a list of several folders:
// its folder, its name, a login's user name and address, its last change.
struct ObjectSummary {
  int objectId;
  int folderId;
  std::string folderName;
  int templateId;  // -1 without a template marker
  int icon;
  int rowColor;   // 0x00BBGGRR
  int fontColor;  // 0x00BBGGRR
  int bookmark;   // the user's bookmark action, -1 for none
  std::string name;
  std::string userName;  // logins only
  std::string address;   // logins only
  std::string modified;  // local "yyyy-MM-dd HH:mm"
};

struct TemplateRow {
  int templateId;
  std::string name;
  int icon;
};

// "field_id<TAB>caption<TAB>width<TAB>align<TAB>sorted<TAB>asc" lines.
std::string FormatColumnLines(const std::vector<ListColumn>& columns);
// "object_id<TAB>template_id<TAB>icon<TAB>row_color<TAB>font_color<TAB>bookmark<TAB>v1<TAB>v2..." lines.
std::string FormatObjectLines(const std::vector<ObjectRow>& rows);
// "object_id<TAB>folder_id<TAB>folder_name<TAB>template_id<TAB>icon<TAB>row_color<TAB>font_color<TAB>
// bookmark<TAB>name<TAB>user_name<TAB>address<TAB>modified" lines.
std::string FormatSummaryLines(const std::vector<ObjectSummary>& rows);
// "template_id<TAB>name<TAB>icon" lines.
std::string FormatTemplateLines(const std::vector<TemplateRow>& rows);

// A stored date (UTC) as the object list shows it: local time
// "yyyy-MM-dd HH:mm"; a text that is not a stored date stays as it is.
std::string StoredDateToListText(const std::string& stored);

namespace db {

// The visible columns in their order; field 1 alone (width 200) when the
// folder has none for the user.
std::vector<ListColumn> ReadFolderColumns(Database& db, int userId, int folderId);

// Remembers a column's width; a column shown without a list_field row (the
// field 1 of a folder without columns) gets one. Throws BrowseError for a
// missing folder.
void SetColumnWidth(Database& db, int userId, int folderId, int fieldId, int width);
// Remembers the folder's sort column and direction for the user.
void SetFolderSort(Database& db, int userId, int folderId, int fieldId, bool ascending);

// The folder's objects in id order with the values of the columns.
std::vector<ObjectRow> ReadFolderObjects(Database& db, const std::string& userKey, int userId, int folderId,
                                         const std::vector<ListColumn>& columns);

// The objects of the folder in id order, or with folderId 0 those of every
// visible folder with a view row for the user, the recycle bin and the
// folders in it left out. No secret is read.
std::vector<ObjectSummary> ReadObjectSummaries(Database& db, const std::string& userKey, int userId,
                                               int folderId);

// The enabled templates in id order.
std::vector<TemplateRow> ReadTemplates(Database& db);

}  // namespace db
}  // namespace keyward
