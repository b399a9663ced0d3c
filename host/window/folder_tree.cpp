/*
 * Shows the open database's folders as a tree headed by an "All objects" entry, and edits them
 * through library calls: new, rename in place, delete, move by drag, and saved expansion. Show
 * sets the session and path. Reload rebuilds every item from KwListFolders and selects a folder
 * again, and most edits end in another Reload. The loading_ flag mutes the item signals while the
 * code itself changes items, so only user actions reach the library. A drop carries either object
 * ids from another view or a folder id dragged within this tree.
 */
#include "host/window/folder_tree.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <map>

#include "host/window/view_support.h"
#include "keyward/keyward.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace host {
namespace {

constexpr int kFolderIdRole = Qt::UserRole;
constexpr int kStoredNameRole = Qt::UserRole + 1;  // put back when a rename fails
constexpr int kRootFolder = 1;
constexpr int kPlainFolderPicture = 14;  // closed; the open one follows
constexpr char kFolderIdMimeType[] = "application/x-keyward-folder-id";
const QString kNewFolderName = QStringLiteral("New Folder");

// Field positions of a KwListFolders line.
enum FolderField { kId, kParent, kDepth, kName, kIconOpen, kIconClose, kExpand, kNoMove, kType };

// Walks up from item through its parents; item counts as inside itself.
bool IsInside(const QTreeWidgetItem* item, const QTreeWidgetItem* ancestor) {
  for (; item != nullptr; item = item->parent()) {
    if (item == ancestor) return true;
  }
  return false;
}

}  // namespace

FolderTree::FolderTree(const Library& lib, QWidget* parent) : QTreeWidget(parent), lib_(lib) {
  setHeaderHidden(true);
  setColumnCount(1);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::EditKeyPressed);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(true);
  setDragDropOverwriteMode(true);  // a drop lands on a folder, never between two
  setDragDropMode(QAbstractItemView::DragDrop);
  pictures_ = LoadLibraryStrip(lib_, "BitmapStructureIco");
  pictures_.Append(LoadLibraryStrip(lib_, "BitmapAccountsIco"));

  // Rebuilding fires currentItemChanged; loading_ keeps those changes from being reported, and the
  // selection Reload makes after clearing loading_ is the one reported.
  connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
    if (loading_) return;
    selectedFolder_ = current ? current->data(0, kFolderIdRole).toInt() : 0;
    emit folderChosen(selectedFolder_);
  });
  connect(this, &QTreeWidget::itemChanged, this, &FolderTree::OnItemChanged);
  connect(this, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* item) { OnExpandedChanged(item, true); });
  connect(this, &QTreeWidget::itemCollapsed, this,
          [this](QTreeWidgetItem* item) { OnExpandedChanged(item, false); });
}

void FolderTree::Show(const DatabaseSession* session) {
  session_ = session;
  // A null or closed session shows an empty tree.
  const std::string path = session && session->IsOpen() ? session->path : std::string();
  // A different database drops the remembered selection and lets its loose-folder warning be shown
  // once again.
  if (path != shownPath_) {
    selectedFolder_ = 0;
    warnedPath_.clear();
  }
  shownPath_ = path;
  // Reloading the same database keeps the folder that was selected before.
  Reload(selectedFolder_);
}

void FolderTree::Reload(int selectFolderId) {
  loading_ = true;
  clear();
  // Filled by KwListFolders with how many folders could not be placed under their parents.
  int detached = 0;
  if (!shownPath_.empty()) {
    // Not a folder: no rename, no drop, no drag.
    auto* all = new QTreeWidgetItem(this);
    all->setText(0, tr("All objects"));
    all->setData(0, kFolderIdRole, kAllObjects);
    all->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    all->setIcon(0, pictures_.Pixmap(kPlainFolderPicture));
    OutString lines(lib_);
    lib_.Find<KwListFoldersFn>("KwListFolders")(shownPath_.c_str(), session_->userKey.c_str(),
                                                session_->userId, lines.get(), &detached);
    std::map<int, QTreeWidgetItem*> items;
    std::vector<std::pair<QTreeWidgetItem*, bool>> expanded;
    for (const auto& record : SplitRecords(lines.str())) {
      // Records too short to hold every field up to the type are skipped.
      if (record.size() <= kType) continue;
      const int id = FieldInt(record, kId);
      const auto parent = items.find(FieldInt(record, kParent));
      // Parents are looked up among records already read, so a folder listed before its parent, or
      // one with an unknown parent, becomes a top-level item.
      auto* item = parent != items.end() ? new QTreeWidgetItem(parent->second) : new QTreeWidgetItem(this);
      // A repeated id replaces the map entry, so later children attach to the last item made for
      // that id.
      items[id] = item;
      const QString name = DecodeField(record[kName]);
      item->setText(0, name);
      item->setData(0, kFolderIdRole, id);
      item->setData(0, kStoredNameRole, name);
      Qt::ItemFlags flags =
          Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDropEnabled;
      // The root folder and folders flagged no-move are never draggable, though they still accept
      // drops and renames.
      if (id != kRootFolder && FieldInt(record, kNoMove) == 0) flags |= Qt::ItemIsDragEnabled;
      item->setFlags(flags);
      // The open picture marks the selected folder.
      QPixmap closed = pictures_.Pixmap(FieldInt(record, kIconClose, -1));
      QPixmap open = pictures_.Pixmap(FieldInt(record, kIconOpen, -1));
      // A missing or unknown picture index falls back to the plain pair: 14 closed and 15 open.
      if (closed.isNull()) closed = pictures_.Pixmap(kPlainFolderPicture);
      if (open.isNull()) open = pictures_.Pixmap(kPlainFolderPicture + 1);
      QIcon icon(closed);
      icon.addPixmap(open, QIcon::Selected);
      item->setIcon(0, icon);
      expanded.emplace_back(item, FieldInt(record, kExpand) != 0);
    }
    // Expansion is applied only once the whole tree is built, and loading_ still stops
    // OnExpandedChanged from writing it back.
    for (const auto& [item, expand] : expanded) item->setExpanded(expand);
  }
  QTreeWidgetItem* selected = FindFolder(selectFolderId);
  // An unknown id selects the second top-level item (the first after "All objects"), or "All
  // objects" when it stands alone; an empty tree selects nothing.
  if (selected == nullptr) selected = topLevelItem(topLevelItemCount() > 1 ? 1 : 0);
  loading_ = false;
  if (selected != nullptr) {
    setCurrentItem(selected);  // after clear() always a change: folderChosen follows
    scrollToItem(selected);
  } else {
    // With nothing to select, listeners still learn that no folder is chosen.
    selectedFolder_ = 0;
    emit folderChosen(0);
  }
  // The loose-folder warning is shown once for each database shown, not on every reload.
  if (detached > 0 && warnedPath_ != shownPath_) {
    warnedPath_ = shownPath_;
    ShowWindowMessage(
        (detached == 1 ? tr("One folder of this database has a missing parent folder or stands in a loop of "
                            "parents.")
                       : tr("%1 folders of this database have a missing parent folder or stand in a loop "
                            "of parents.")
                             .arg(detached)) +
            tr(" They are shown at the top of the folder tree; the file is left as it is."),
        platform::MB_OK | platform::MB_ICONWARNING);
  }
}

int FolderTree::CurrentFolder() const {
  const QTreeWidgetItem* item = currentItem();
  return item ? item->data(0, kFolderIdRole).toInt() : 0;
}

void FolderTree::SelectFolder(int folderId) {
  if (QTreeWidgetItem* item = FindFolder(folderId)) {
    setCurrentItem(item);
    scrollToItem(item);
  }
}

QTreeWidgetItem* FolderTree::FindFolder(int folderId) const {
  // Ids below 1 other than kAllObjects name no folder; otherwise every item is searched
  // depth-first.
  if (folderId <= 0 && folderId != kAllObjects) return nullptr;
  for (QTreeWidgetItemIterator it(const_cast<FolderTree*>(this)); *it; ++it) {
    if ((*it)->data(0, kFolderIdRole).toInt() == folderId) return *it;
  }
  return nullptr;
}

void FolderTree::NewFolder() {
  if (shownPath_.empty()) return;
  // A new folder goes under the current folder when its id is positive, and under the root folder
  // (id 1) otherwise.
  const int parentId = CurrentFolder() > 0 ? CurrentFolder() : kRootFolder;
  const int id = lib_.Find<KwAddFolderFn>("KwAddFolder")(shownPath_.c_str(), session_->userKey.c_str(),
                                                         session_->userId, session_->rights, parentId,
                                                         platform::EncodeText(kNewFolderName).c_str());
  if (id == -kRefusedRight) ShowNoPrivileges(lib_);
  // Failures return 0 or less and leave the tree as it is.
  if (id <= 0) return;
  Reload(id);
  // The name is asked in place; Escape keeps the one given.
  if (QTreeWidgetItem* item = FindFolder(id); item && session_->rights[kRightEdit] != 0) editItem(item);
}

void FolderTree::RenameFolder() {
  if (QTreeWidgetItem* item = currentItem(); item && !ShowsAllObjects()) editItem(item);
}

void FolderTree::OnItemChanged(QTreeWidgetItem* item, int column) {
  // Edits made by the code itself (with loading_ set) and changes to other columns are ignored.
  if (loading_ || column != 0 || shownPath_.empty()) return;
  const QString stored = item->data(0, kStoredNameRole).toString();
  const QString name = item->text(0).trimmed();
  // Text that trims back to the stored name, such as "  Work " for "Work", needs no call.
  if (name == stored) return;
  int result = 0;
  // An empty name skips the library call, and result 0 then puts the stored name back.
  if (!name.isEmpty()) {
    result = lib_.Find<KwRenameFolderFn>("KwRenameFolder")(
        shownPath_.c_str(), session_->userKey.c_str(), session_->userId, session_->rights,
        item->data(0, kFolderIdRole).toInt(), platform::EncodeText(name).c_str());
  }
  // Setting the text again would fire itemChanged; loading_ stops that from coming back here.
  loading_ = true;
  // Only a result of 1 keeps the new name, trimmed; any other result puts the stored one back.
  if (result == 1) {
    item->setData(0, kStoredNameRole, name);
    item->setText(0, name);
  } else {
    item->setText(0, stored);
  }
  loading_ = false;
  if (result == kRefusedRight) ShowNoPrivileges(lib_);
}

void FolderTree::DeleteFolder() {
  QTreeWidgetItem* item = currentItem();
  if (item == nullptr || shownPath_.empty() || ShowsAllObjects()) return;
  const QString question =
      tr("Delete the folder \"%1\" with all its subfolders and the objects in them?").arg(item->text(0));
  if (ShowWindowMessage(question, platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) !=
      platform::IDYES) {
    return;
  }
  // Afterwards the folder above it is selected.
  QTreeWidgetItem* next = itemAbove(item);
  // When nothing is above, or the item above would go along with the folder, the parent is chosen
  // instead.
  if (next == nullptr || IsInside(next, item)) next = item->parent();
  // No parent gives id 0, which Reload turns into its default choice.
  const int nextId = next ? next->data(0, kFolderIdRole).toInt() : 0;
  const int result = lib_.Find<KwDeleteFolderFn>("KwDeleteFolder")(
      shownPath_.c_str(), session_->userKey.c_str(), session_->userId, session_->rights,
      item->data(0, kFolderIdRole).toInt());
  if (result == kRefusedRight) ShowNoPrivileges(lib_);
  // Only a successful delete reloads; otherwise the tree stays as shown.
  if (result == 1) Reload(nextId);
}

bool FolderTree::MoveObjectsTo(const QList<int>& objectIds, int folderId) {
  // Folder ids below 1 are refused as targets.
  if (shownPath_.empty() || objectIds.isEmpty() || folderId <= 0) return false;
  const std::vector<int> ids(objectIds.begin(), objectIds.end());
  const int result = lib_.Find<KwMoveObjectsFn>("KwMoveObjects")(
      shownPath_.c_str(), session_->userKey.c_str(), session_->userId, session_->rights, ids.data(),
      static_cast<int>(ids.size()), folderId);
  if (result == kRefusedRight) ShowNoPrivileges(lib_);
  if (result != 1) return false;
  // The tree shows only folders; listeners learn of the move through objectsDropped.
  emit objectsDropped(objectIds, folderId);
  return true;
}

bool FolderTree::MoveFolderTo(int folderId, int newParentId) {
  // A folder cannot be moved onto itself; moves into its own subtree are refused earlier, in
  // DropTarget.
  if (shownPath_.empty() || folderId <= 0 || newParentId <= 0 || folderId == newParentId) return false;
  const int result = lib_.Find<KwMoveFolderFn>("KwMoveFolder")(shownPath_.c_str(), session_->userId,
                                                               session_->rights, folderId, newParentId);
  if (result == kRefusedRight) ShowNoPrivileges(lib_);
  if (result != 1) return false;
  // Reloaded with the moved folder selected in its new place.
  Reload(folderId);
  return true;
}

void FolderTree::OnExpandedChanged(QTreeWidgetItem* item, bool expanded) {
  // Only user expansion is saved; the expansion Reload restores is not written back.
  if (loading_ || shownPath_.empty()) return;
  lib_.Find<KwSetFolderExpandedFn>("KwSetFolderExpanded")(
      shownPath_.c_str(), session_->userId, item->data(0, kFolderIdRole).toInt(), expanded ? 1 : 0);
}

void FolderTree::contextMenuEvent(QContextMenuEvent* event) {
  if (shownPath_.empty()) return;
  // A right-click on an item selects it first, so the menu acts on that folder.
  if (QTreeWidgetItem* item = itemAt(viewport()->mapFromGlobal(event->globalPos()))) setCurrentItem(item);
  QMenu menu(this);
  menu.addAction(tr("&New Folder"), this, &FolderTree::NewFolder);
  QAction* rename = menu.addAction(tr("&Rename"), this, &FolderTree::RenameFolder);
  QAction* remove = menu.addAction(tr("&Delete"), this, &FolderTree::DeleteFolder);
  // Rename and delete need a real folder (a positive id); New Folder is always offered.
  const bool folder = CurrentFolder() > 0;
  rename->setEnabled(folder);
  remove->setEnabled(folder);
  menu.exec(event->globalPos());
}

QStringList FolderTree::mimeTypes() const {
  return {QString::fromLatin1(kObjectIdsMimeType), QString::fromLatin1(kFolderIdMimeType)};
}

// Replaces the default drag: the payload is only the folder id as decimal text, such as "12", and
// only draggable items start one.
void FolderTree::startDrag(Qt::DropActions) {
  QTreeWidgetItem* item = currentItem();
  if (item == nullptr || !(item->flags() & Qt::ItemIsDragEnabled)) return;
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kFolderIdMimeType),
                QByteArray::number(item->data(0, kFolderIdRole).toInt()));
  QDrag drag(this);
  drag.setMimeData(data);
  drag.setPixmap(item->icon(0).pixmap(16, 16));
  drag.exec(Qt::MoveAction);
}

int FolderTree::DropTarget(const QDropEvent& event, bool* allowed) const {
  *allowed = false;
  const QTreeWidgetItem* target = itemAt(event.position().toPoint());
  if (target == nullptr || shownPath_.empty()) return 0;
  const int targetId = target->data(0, kFolderIdRole).toInt();
  // Only items with positive ids take drops.
  if (targetId <= 0) return 0;
  const QMimeData* data = event.mimeData();
  // Objects may come from any source; folder drags count only when they come from this tree.
  if (!DraggedObjects(data).isEmpty()) {
    *allowed = true;
  } else if (event.source() == this && data->hasFormat(QString::fromLatin1(kFolderIdMimeType))) {
    const QTreeWidgetItem* dragged = FindFolder(data->data(QString::fromLatin1(kFolderIdMimeType)).toInt());
    *allowed = dragged != nullptr && !IsInside(target, dragged) && target != dragged->parent();
  }
  return targetId;
}

void FolderTree::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  // Entering checks only the payload; where the drop would land is judged on each move.
  if (DraggedObjects(data).isEmpty() &&
      !(event->source() == this && data->hasFormat(QString::fromLatin1(kFolderIdMimeType)))) {
    event->ignore();
    return;
  }
  event->setDropAction(Qt::MoveAction);
  event->accept();
}

void FolderTree::dragMoveEvent(QDragMoveEvent* event) {
  QTreeWidget::dragMoveEvent(event);  // scrolls and opens folders while hovering
  bool allowed = false;
  DropTarget(*event, &allowed);
  if (allowed) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void FolderTree::dropEvent(QDropEvent* event) {
  bool allowed = false;
  const int targetId = DropTarget(*event, &allowed);
  if (!allowed) {
    event->ignore();
    return;
  }
  // The drop is carried out here; the source removes nothing itself.
  event->setDropAction(Qt::CopyAction);
  event->accept();
  const QMimeData* data = event->mimeData();
  const QList<int> objects = DraggedObjects(data);
  if (!objects.isEmpty()) {
    // When a payload carries both kinds, the object ids take precedence.
    MoveObjectsTo(objects, targetId);
  } else {
    MoveFolderTo(data->data(QString::fromLatin1(kFolderIdMimeType)).toInt(), targetId);
  }
  // Stops the autoscroll that hovering near the edge may have left running.
  stopAutoScroll();
}

}  // namespace host
