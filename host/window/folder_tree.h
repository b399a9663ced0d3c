#pragma once
// The folder tree of the open database: the user's folders with their
// pictures and expanded state; new, rename, delete and drag and drop.
#include <QTreeWidget>

#include "host/library.h"
#include "host/window/database_session.h"

namespace host {

class FolderTree : public QTreeWidget {
  Q_OBJECT
 public:
  FolderTree(const Library& lib, QWidget* parent = nullptr);

  // Shows the session's folders (none when it is closed) and selects the
  // first, or the folder that was selected when it still exists.
  void Show(const DatabaseSession* session);
  int CurrentFolder() const;  // 0 when none
  void SelectFolder(int folderId);

 public slots:
  void NewFolder();
  void RenameFolder();
  void DeleteFolder();

 signals:
  void folderChosen(int folderId);
  // Objects dropped on a folder (from the object list).
  void objectsDropped(const QList<int>& objectIds, int folderId);
};

}  // namespace host
