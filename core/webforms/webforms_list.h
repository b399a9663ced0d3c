#pragma once
// CWebFormsListCtrl: the list of web form objects of the web form dialogs:
// two text columns, full-row selection, grid lines, sortable by a click on
// a column header (as readers expect, whatever the case), each row carrying
// its object id.
#include <QTreeWidget>

namespace platform {
class ImageList;
}

namespace keyward {

class CWebFormsListCtrl : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CWebFormsListCtrl(QWidget* parent = nullptr);

  void AddRow(int objectId, const QIcon& icon, const QString& first, const QString& second);
  // The selected row's object id, or -1.
  int SelectedObjectId() const;
  QString SelectedText(int column) const;
  // Removes the selected row and selects the row that takes its place, or
  // the new last row when the last one went.
  void RemoveSelectedRow();

 signals:
  // The user finished changing a column's width (drag or double click).
  void ColumnWidthChosen(int column, int width);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<int> widthsBefore_;
};

// Orders two texts of the list: case-insensitive, then by case; <0, 0, >0.
int CompareListTexts(const QString& a, const QString& b);

}  // namespace keyward
