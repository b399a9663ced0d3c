#pragma once
// The object list: the objects of one folder with that folder's columns, the
// objects of every folder, or the results of a search across every folder.
// Beside a folder's own columns it shows columns people look for (a login's
// user name and address, the object's folder, its last change), each of
// which the user may hide from the header's context menu.
#include <QHash>
#include <QSet>
#include <QTimer>
#include <QTreeWidget>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/library.h"
#include "host/window/database_session.h"
#include "platform/gui/image_list.h"

class QMenu;

namespace host {

class ObjectList : public QTreeWidget {
  Q_OBJECT
 public:
  // The columns the user may hide, by the key they are kept under.
  enum class Optional { UserName, Address, Folder, Modified };

  ObjectList(const Library& lib, QWidget* parent = nullptr);
  ~ObjectList() override;

  void SetSession(const DatabaseSession* session);
  void ShowFolder(int folderId);
  void ShowAllObjects();  // the objects of every folder the user sees
  void ShowSearch(const QString& text);
  void Reload();  // after an edit, a move or a delete

  QList<int> SelectedObjects() const;
  int CurrentObject() const;  // 0 when none
  // Makes the object's row the current and only selected one; false when
  // the list does not show it.
  bool SelectObject(int objectId);
  int ObjectCount() const;

  // The folder shown (0 for none or a search).
  int ShownFolder() const { return mode_ == Mode::Folder ? folderId_ : 0; }
  bool ShowsSearch() const { return mode_ == Mode::Search; }
  bool ShowsAllObjects() const { return mode_ == Mode::All; }

  // The header's context menu: a checkable entry for each optional column
  // of the list shown. The list owns it until the next call.
  QMenu* ColumnChooser();
  // Shows or hides an optional column, for this user from now on.
  void SetColumnShown(Optional column, bool shown);
  bool IsColumnShown(Optional column) const { return !hidden_.contains(static_cast<int>(column)); }
  // The most rows a search shows.
  static constexpr int kMaxSearchRows = 500;
  // Writes the column widths changed since the last write (they are written
  // a moment after the last change, and before another list is shown).
  void SaveColumnWidths();

 signals:
  void objectActivated(int objectId);  // double click or Enter
  void selectionChanged();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;

 private:
  enum class Mode { None, Folder, All, Search };
  struct Column {
    int fieldId;
    int align;
  };

  void ApplyGridLines();
  void LoadFolder();
  void LoadAllObjects();
  // Adds the optional column after the others.
  int AddOptionalColumn(Optional column, QStringList& captions);
  // Fills the optional columns from the library's summaries of the folder
  // (0: of every folder); with addRows, a row for each object too.
  void FillOptionalColumns(int folderId, bool addRows);
  void ApplyHiddenColumns();
  void LoadHiddenColumns();
  void SaveHiddenColumns() const;
  void LoadSearch();
  QIcon ObjectIcon(int icon, bool bookmarked);
  void OnSectionResized(int column, int newWidth);
  void OnSortChanged(int column, Qt::SortOrder order);

  const Library& lib_;
  const DatabaseSession* session_ = nullptr;
  platform::ImageList icons_;
  QHash<int, QIcon> bookmarkedIcons_;
  Mode mode_ = Mode::None;
  int folderId_ = 0;
  QString searchText_;
  std::vector<Column> columns_;
  std::vector<std::pair<int, Optional>> optional_;  // (column, kind) of the list shown
  QSet<int> hidden_;                                // the user's choice (Optional values)
  QString settingsKey_;                             // where it is kept
  QMenu* chooser_ = nullptr;
  bool loading_ = false;  // filling the list: no writes back
  int gridLines_ = -1;    // the look applied: 1 with grid lines, 0 without

  // Widths waiting to be written, with the file and user they belong to
  // (the session may be gone when they are written).
  QTimer widthTimer_;
  std::string widthPath_;
  int widthUser_ = 0;
  std::map<std::pair<int, int>, int> pendingWidths_;  // (folder, field) -> width
};

}  // namespace host
