#pragma once
// CTemplatePgFiles: the "Files" page of the object editor: files kept inside
// the database for the object, listed by name, size and date. Put File
// stores one (or files dropped on the list), Get File writes one back into a
// chosen folder, Delete removes one. Every operation writes at once; the
// page has nothing to save when the editor closes.
#include <QTreeWidget>
#include <vector>

#include "core/editor/files_data.h"
#include "core/editor/template_page.h"

class QPushButton;

namespace keyward {

// The list of the page: full-row selection, grid lines, sorted by a click on
// a column header, the whole text of a cut cell as a tooltip, and files
// dropped on it handed on.
class CFilesListCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CFilesListCtrl(QWidget* parent = nullptr);

  // The selected row's file id, or -1.
  int SelectedFileId() const;
  QString SelectedName() const;

 signals:
  // The user finished changing a column's width (drag or double click).
  void ColumnWidthChosen(int column, int width);
  // Local paths dropped on the list, in the order given.
  void PathsDropped(const QStringList& paths);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool viewportEvent(QEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  std::vector<int> widthsBefore_;
};

class CTemplatePgFiles : public CTemplatePage {
  Q_OBJECT

 public:
  explicit CTemplatePgFiles(QWidget* parent = nullptr);

  void Initialise() override;
  void SaveObject(int /*isNew*/) override {}

  // Stores one file for the object and lists it at the top, selected.
  void PutFile(const std::string& path);
  // Writes the stored file into a folder the user chooses.
  void GetFile(int fileId);

  // The commands of the buttons and the context menu.
  void OnBnClickedPut();
  void OnBnClickedGet();
  void OnBnClickedPwdTmplp3Btn2();  // Delete
  void OnDropFiles(const QStringList& paths);

 protected:
  void SetControlsTextAndLoadObject() override;

 private:
  void FillFilesListCtrl();
  void AddRow(const StoredFileRow& row);
  void SortList();
  void OnHeaderClicked(int column);
  void OnContextMenu(const QPoint& at);
  bool MayEdit() const;

  CFilesListCtrl* list_;
  QPushButton* put_;
  QPushButton* get_;
  QPushButton* delete_;
  int sortColumn_ = 0;
  bool ascending_ = false;
};

}  // namespace keyward
