#pragma once
// The folder tree as one user sees it (folder with that user's folder_param
// rows), and the changes the desktop window makes to it. Every change runs
// in one transaction of its own.
#include <string>
#include <vector>

#include "core/db/sqlite_fwd.h"

namespace keyward {

struct FolderRow {
  int folderId;
  int parentId;  // 0 for a folder shown at the top
  int depth;
  std::string name;
  int iconOpen;
  int iconClose;
  int expand;
  int noMove;
  int type;
};

struct FolderTree {
  std::vector<FolderRow> rows;  // a parent before its children, depth first
  // Folders shown at the top because their parent is missing or hidden, or
  // because they stand in a parent loop.
  int detached = 0;
};

// "folder_id<TAB>parent_id<TAB>depth<TAB>name<TAB>icon_open<TAB>icon_close<TAB>expand<TAB>no_move<TAB>type"
// lines, the name escaped.
std::string FormatFolderLines(const std::vector<FolderRow>& rows);

namespace db {

// The visible folders the user has view rows for, siblings by sorte then
// id. A broken tree is shown, never mended: nothing is written.
FolderTree ReadFolderTree(Database& db, int userId, const std::string& userKey);

// The folder and every folder below it (each once, whatever loops the file
// holds), the folder first.
std::vector<int> FolderSubtree(Database& db, int folderId);

// A new folder last under parentId, with view rows and list columns copied
// for the author alone when "folderper" is 1, else for every user. The new
// id, or -kRefusedRight without the create right.
int AddFolder(Database& db, int userId, const std::string& userKey, const int* rights, int parentId,
              const std::string& name);

// The same without the right check and without a transaction of its own,
// for callers that make folders inside theirs.
int InsertUserFolder(Database& db, int userId, const std::string& userKey, int parentId,
                     const std::string& name);

// 1, or kRefusedRight without the edit right.
int RenameFolder(Database& db, const std::string& userKey, const int* rights, int folderId,
                 const std::string& name);

// Moves the folder last under newParentId. 1, or kRefusedRight without the
// edit right; throws RuleRefusal for the root, a folder marked no_move, and
// a parent that is the folder itself or below it.
int MoveFolder(Database& db, const int* rights, int folderId, int newParentId);

// Deletes the folder and the folders below it. Their objects are deleted
// with one event each, or, when "recyclebin" is 1 and the folder is not in
// the recycle bin, moved there. 1, or kRefusedRight without the delete
// right; throws RuleRefusal for the root and the recycle bin.
int DeleteFolder(Database& db, int userId, const std::string& userKey, const int* rights, int folderId);

// Gives a new user the folders another user sees, with that user's view of
// them and list columns: a user without view rows sees no folder at all.
void CopyFolderViews(Database& db, int fromUserId, int toUserId);

// Remembers whether the user's view shows the folder open.
void SetFolderExpanded(Database& db, int userId, int folderId, bool expanded);

// The recycle bin's folder id; 0 when the file has none yet.
int FindRecycleBin(Database& db);
// The recycle bin, made under the root (for every user) when missing.
int RecycleBin(Database& db, const std::string& userKey);

}  // namespace db
}  // namespace keyward
