/*
 * Shows the database's folders, read from KwListFolders, as a tree in which each item carries its
 * folder id. The folder the objects are already in is shown but disabled. OK is enabled only while
 * an enabled item is current, and double-clicking an enabled item accepts. After the dialog
 * closes, the caller reads ChosenFolder and ChosenFolderName, and may preselect a folder first
 * with SelectFolder.
 */
#include "host/window/move_to_folder_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <map>

#include "host/library.h"
#include "host/window/database_session.h"
#include "host/window/view_support.h"
#include "keyward/keyward.h"

namespace host {
namespace {

// ChosenFolder and SelectFolder read the folder id stored under this role on each item.
constexpr int kFolderIdRole = Qt::UserRole;
constexpr int kPlainFolderPicture = 14;  // closed; the open one follows
// Field positions of a KwListFolders line.
enum FolderField { kId, kParent, kDepth, kName, kIconOpen, kIconClose };

}  // namespace

MoveToFolderDialog::MoveToFolderDialog(const Library& lib, const DatabaseSession& session,
                                       int currentFolderId, QWidget* parent)
    : QDialog(parent), tree_(new QTreeWidget(this)) {
  setObjectName(QStringLiteral("moveToFolder"));
  setWindowTitle(tr("Move to Folder"));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(tr("Move the selected objects to the &folder:"), this);
  label->setBuddy(tree_);
  layout->addWidget(label);
  tree_->setObjectName(QStringLiteral("folders"));
  tree_->setHeaderHidden(true);
  tree_->setColumnCount(1);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(tree_, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  ok_->setObjectName(QStringLiteral("ok"));
  ok_->setDefault(true);  // Enter in the tree moves
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // Double-clicking the disabled current folder does nothing instead of accepting.
  connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    if (item->flags() & Qt::ItemIsEnabled) accept();
  });
  // OK's state follows every change of the current item.
  connect(tree_, &QTreeWidget::currentItemChanged, this, &MoveToFolderDialog::UpdateOk);

  platform::ImageList pictures = LoadLibraryStrip(lib, "BitmapStructureIco");
  OutString lines(lib);
  int detached = 0;
  // If the call fails, the tree stays empty, so nothing is current, OK is disabled and
  // ChosenFolder gives 0.
  if (lib.Find<KwListFoldersFn>("KwListFolders")(session.path.c_str(), session.userKey.c_str(),
                                                 session.userId, lines.get(), &detached)) {
    std::map<int, QTreeWidgetItem*> items;
    for (const auto& record : SplitRecords(lines.str())) {
      // Records with fewer than six fields are skipped.
      if (record.size() <= kIconClose) continue;
      const int id = FieldInt(record, kId);
      // Only folders already listed can be parents; a record whose parent id was not seen before
      // (0, for instance) goes to the top level.
      const auto parentItem = items.find(FieldInt(record, kParent));
      auto* item =
          parentItem != items.end() ? new QTreeWidgetItem(parentItem->second) : new QTreeWidgetItem(tree_);
      // If an id repeats, the later item takes over the map entry, and later children hang under
      // it.
      items[id] = item;
      item->setText(0, DecodeField(record[kName]));
      item->setData(0, kFolderIdRole, id);
      // A missing or out-of-range close picture (the default is -1) falls back to picture 14.
      QPixmap picture = pictures.Pixmap(FieldInt(record, kIconClose, -1));
      if (picture.isNull()) picture = pictures.Pixmap(kPlainFolderPicture);
      item->setIcon(0, QIcon(picture));
      if (id == currentFolderId) {
        // Shown for orientation; the objects are there already.
        item->setFlags(Qt::NoItemFlags);
        item->setToolTip(0, tr("The objects are in this folder."));
      }
    }
  }
  tree_->expandAll();
  // The first enabled item in tree order becomes current. If every item is disabled, none is
  // current.
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    if ((*it)->flags() & Qt::ItemIsEnabled) {
      tree_->setCurrentItem(*it);
      break;
    }
  }
  UpdateOk();
  tree_->setFocus();
  resize(360, 420);
}

int MoveToFolderDialog::ChosenFolder() const {
  const QTreeWidgetItem* item = tree_->currentItem();
  // The result is 0 when nothing is current or the current item is the disabled folder.
  return item != nullptr && (item->flags() & Qt::ItemIsEnabled) ? item->data(0, kFolderIdRole).toInt() : 0;
}

QString MoveToFolderDialog::ChosenFolderName() const {
  // currentItem is only read once ChosenFolder has found it non-null and enabled.
  return ChosenFolder() != 0 ? tree_->currentItem()->text(0) : QString();
}

// The first item with this id decides: if it is disabled, the call returns false and the selection
// stays put. An id that is not found also returns false.
bool MoveToFolderDialog::SelectFolder(int folderId) {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    if ((*it)->data(0, kFolderIdRole).toInt() != folderId) continue;
    if (!((*it)->flags() & Qt::ItemIsEnabled)) return false;
    tree_->setCurrentItem(*it);
    return true;
  }
  return false;
}

void MoveToFolderDialog::UpdateOk() { ok_->setEnabled(ChosenFolder() != 0); }

}  // namespace host
