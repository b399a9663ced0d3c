#pragma once
// The object list: the objects of one folder with that folder's columns, or
// the results of a search across every folder.
#include <QTreeWidget>

#include "host/library.h"
#include "host/window/database_session.h"

namespace host {

class ObjectList : public QTreeWidget {
  Q_OBJECT
 public:
  ObjectList(const Library& lib, QWidget* parent = nullptr);

  void SetSession(const DatabaseSession* session);
  void ShowFolder(int folderId);
  void ShowSearch(const QString& text);
  void Reload();  // after an edit, a move or a delete

  QList<int> SelectedObjects() const;
  int CurrentObject() const;  // 0 when none
  int ObjectCount() const;

 signals:
  void objectActivated(int objectId);  // double click or Enter
  void selectionChanged();
};

}  // namespace host
