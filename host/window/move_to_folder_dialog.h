#pragma once
// The choice of the folder the selected objects move to: the folders the
// user sees, as the folder tree shows them, the folder they are in offered
// but not choosable.
#include <QDialog>
#include <string>

class QPushButton;
class QTreeWidget;

namespace host {

class Library;
struct DatabaseSession;

class MoveToFolderDialog : public QDialog {
  Q_OBJECT
 public:
  // currentFolderId: the folder the objects are in (0: none excluded).
  MoveToFolderDialog(const Library& lib, const DatabaseSession& session, int currentFolderId,
                     QWidget* parent = nullptr);

  // The folder chosen, 0 when none.
  int ChosenFolder() const;
  // Its name as the tree shows it.
  QString ChosenFolderName() const;
  // Makes the folder the current one; false when it is not offered or not
  // choosable.
  bool SelectFolder(int folderId);

 private:
  void UpdateOk();

  QTreeWidget* tree_;
  QPushButton* ok_;
};

}  // namespace host
