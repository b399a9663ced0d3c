#include "platform/gui/report_list.h"

#include <QHeaderView>
#include <QTreeWidget>

namespace platform {

void SetReportListLook(QTreeWidget& list) {
  list.setRootIsDecorated(false);
  list.setSelectionMode(QAbstractItemView::SingleSelection);
  list.setSelectionBehavior(QAbstractItemView::SelectRows);
  list.setAllColumnsShowFocus(true);
  list.setUniformRowHeights(true);
  // An item rule makes the style sheet draw the items, so the selected one
  // needs the style's selection colours.
  list.setStyleSheet(
      QStringLiteral("QTreeView::item { border-right: 1px solid palette(midlight); "
                     "border-bottom: 1px solid palette(midlight); } "
                     "QTreeView::item:selected { background: palette(highlight); "
                     "color: palette(highlighted-text); }"));
  list.header()->setStretchLastSection(false);
  list.header()->setSortIndicatorShown(true);
}

}  // namespace platform
