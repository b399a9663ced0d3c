#pragma once
// The look of a list in report view: one selected row at a time, selected
// across all columns, grid lines between rows and columns, and a header that
// shows the sort column and direction.
class QTreeWidget;

namespace platform {

void SetReportListLook(QTreeWidget& list);

}  // namespace platform
