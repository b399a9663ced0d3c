#pragma once
// The folder tree of the open database: the user's folders with their
// pictures and expanded state; new, rename, delete and drag and drop.
#include <QTreeWidget>
#include <string>

#include "host/library.h"
#include "host/window/database_session.h"
#include "platform/gui/image_list.h"

namespace host {

class FolderTree : public QTreeWidget {
  Q_OBJECT
 public:
  FolderTree(const Library& lib, QWidget* parent = nullptr);

  // The entry above the folders that lists the objects of them all.
  static constexpr int kAllObjects = -1;

  // Shows the session's folders (none when it is closed) under the "All
  // objects" entry and selects the first folder, or the entry or folder
  // that was selected when it still exists.
  void Show(const DatabaseSession* session);
  int CurrentFolder() const;  // 0 when none, kAllObjects for the entry
  bool ShowsAllObjects() const { return CurrentFolder() == kAllObjects; }
  void SelectFolder(int folderId);  // kAllObjects chooses the entry

  // Moves objects into a folder, as dropping them on it does: the refused
  // right is said; objectsDropped follows a move. True when they moved.
  bool MoveObjectsTo(const QList<int>& objectIds, int folderId);
  // Moves a folder under another, as dragging it there does. True when it
  // moved.
  bool MoveFolderTo(int folderId, int newParentId);

 public slots:
  void NewFolder();
  void RenameFolder();
  void DeleteFolder();

 signals:
  void folderChosen(int folderId);
  // Objects dropped on a folder (from the object list) were moved into it:
  // the tree has called the library already, the list only reloads.
  void objectsDropped(const QList<int>& objectIds, int folderId);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  QStringList mimeTypes() const override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QTreeWidgetItem* FindFolder(int folderId) const;
  void Reload(int selectFolderId);
  void OnItemChanged(QTreeWidgetItem* item, int column);
  void OnExpandedChanged(QTreeWidgetItem* item, bool expanded);
  // The folder a drop at pos lands on, and whether the drag may end there.
  int DropTarget(const QDropEvent& event, bool* allowed) const;

  const Library& lib_;
  const DatabaseSession* session_ = nullptr;
  platform::ImageList pictures_;  // the folder strip, then the object icons
  bool loading_ = false;          // filling the tree: no writes back
  int selectedFolder_ = 0;        // kept across reloads of the same file
  std::string shownPath_;
  std::string warnedPath_;  // the file whose detached folders were said
};

}  // namespace host
