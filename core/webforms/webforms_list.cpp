/*
 * A two-column Qt tree list of web form objects. Each top-level row carries its object id on
 * column 0 under kObjectIdRole, which SelectedObjectId reads back from the current row. Rows sort
 * through WebFormItem, which defers to CompareListTexts on the tree's sort column. An event filter
 * on the header viewport snapshots every column width into widthsBefore_ on a mouse press, then
 * emits ColumnWidthChosen on release or double click for each column whose width differs.
 */
#include "core/webforms/webforms_list.h"

#include <QHeaderView>
#include <QMouseEvent>

#include "platform/gui/report_list.h"

namespace keyward {
namespace {

// Role under which AddRow stores the object id on column 0; SelectedObjectId reads the same role
// back, so both must use this constant.
constexpr int kObjectIdRole = Qt::UserRole;

// A row that sorts its texts as people read them: "accounts" before "Sign in".
class WebFormItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  bool operator<(const QTreeWidgetItem& other) const override {
    // An item not yet in a tree has no sort column, so it compares by column 0.
    const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
    return CompareListTexts(text(column), other.text(column)) < 0;
  }
};

}  // namespace

int CompareListTexts(const QString& a, const QString& b) {
  // Texts are compared case-folded first, so "accounts" vs "Sign in" compares "accounts" with
  // "sign in" and the lowercase word comes first. Only texts that fold equal, such as "abc" and
  // "ABC", reach the second, case-sensitive compare, which gives them a stable order.
  const int folded = QString::localeAwareCompare(a.toCaseFolded(), b.toCaseFolded());
  return folded != 0 ? folded : QString::localeAwareCompare(a, b);
}

CWebFormsListCtrl::CWebFormsListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(2);
  platform::SetReportListLook(*this);
  setSortingEnabled(true);
  setIconSize(QSize(16, 16));
  // Without this filter, eventFilter would never see presses and releases on the header, and drag
  // resizes would go unreported.
  header()->viewport()->installEventFilter(this);
  connect(header(), &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) {
    resizeColumnToContents(column);
    emit ColumnWidthChosen(column, columnWidth(column));
  });
}

void CWebFormsListCtrl::AddRow(int objectId, const QIcon& icon, const QString& first, const QString& second) {
  // Passing this as parent makes the tree own the item; removal deletes it through
  // takeTopLevelItem.
  auto* item = new WebFormItem(this, {first, second});
  item->setIcon(0, icon);
  item->setData(0, kObjectIdRole, objectId);
}

int CWebFormsListCtrl::SelectedObjectId() const {
  const QTreeWidgetItem* item = currentItem();
  // The current item can exist without being selected; that case, like an empty list, gives -1.
  return item != nullptr && item->isSelected() ? item->data(0, kObjectIdRole).toInt() : -1;
}

QString CWebFormsListCtrl::SelectedText(int column) const {
  const QTreeWidgetItem* item = currentItem();
  // Same rule as SelectedObjectId: no selected current row gives an empty string.
  return item != nullptr && item->isSelected() ? item->text(column) : QString();
}

void CWebFormsListCtrl::RemoveSelectedRow() {
  QTreeWidgetItem* item = currentItem();
  if (item == nullptr) return;
  // The index is read before removal, so after deletion the same index names the row that moved up
  // into its place.
  const int row = indexOfTopLevelItem(item);
  delete takeTopLevelItem(row);
  if (topLevelItemCount() == 0) return;
  // Example: with 3 rows, removing row 2 leaves 2 rows, and qMin(2, 1) = 1 picks the new last row.
  QTreeWidgetItem* next = topLevelItem(qMin(row, topLevelItemCount() - 1));
  setCurrentItem(next);
  next->setSelected(true);
}

bool CWebFormsListCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == header()->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      // The snapshot of widths is taken on each press, so a release compares only against the
      // widths at the start of this drag.
      widthsBefore_.clear();
      for (int c = 0; c < columnCount(); ++c) widthsBefore_.push_back(columnWidth(c));
    } else if (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseButtonDblClick) {
      // The bound on widthsBefore_.size() guards against a release with no earlier press, or a
      // column count that changed since the snapshot.
      for (int c = 0; c < columnCount() && c < static_cast<int>(widthsBefore_.size()); ++c) {
        if (columnWidth(c) != widthsBefore_[c]) emit ColumnWidthChosen(c, columnWidth(c));
      }
    }
  }
  // The event is always passed on and never consumed, so the header still handles the drag and the
  // sort click itself.
  return QTreeWidget::eventFilter(watched, event);
}

}  // namespace keyward
