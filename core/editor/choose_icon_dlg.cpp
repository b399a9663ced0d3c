/*
 * Lets the user pick one picture of an image list as an icon in a resizable dialog. OnInitDialog
 * fills a wrapping list view with one item per offered picture, each item carrying its picture
 * index, preselects the current index and restores the remembered window placement. OK, No Icon
 * and a double click each set iconIndex_ and then accept. done saves the placement on every close,
 * Cancel included, and RunChooseIcon copies iconIndex_ back only when the dialog was accepted.
 */
#include "core/editor/choose_icon_dlg.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/resources/ids.h"
#include "platform/gui/image_list.h"
#include "platform/gui/modal.h"
#include "platform/gui/placement.h"

namespace {

// The list shows pictures only, in columns of this width, as a list view in
// list mode does.
constexpr int kColumnWidth = 22;
constexpr int kRowHeight = 20;
// Room for 14 rows of 14 columns: the object icon strip without scrolling.
constexpr QSize kDialogSize(380, 350);

// Names the button by its numeric id, the same way the list is named.
QPushButton* MakeButton(const QString& text, int id, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::number(id));
  return button;
}

}  // namespace

CChooseIconDlg::CChooseIconDlg(int iconIndex, const platform::ImageList* images, bool noIconDisabled,
                               QWidget* parent)
    : QDialog(parent), iconIndex_(iconIndex) {
  OnInitDialog(images, noIconDisabled);
}

void CChooseIconDlg::OnInitDialog(const platform::ImageList* images, bool noIconDisabled) {
  setWindowTitle(QStringLiteral("Icons"));
  setObjectName(QStringLiteral("2011"));
  setSizeGripEnabled(true);

  list_ = new QListWidget(this);
  list_->setObjectName(QString::number(keyward::ids::kChooseIconList));
  list_->setViewMode(QListView::ListMode);
  list_->setFlow(QListView::TopToBottom);
  list_->setWrapping(true);
  list_->setResizeMode(QListView::Adjust);
  list_->setMovement(QListView::Static);
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Without an image list the items use 16 by 16 pictures.
  list_->setIconSize(images ? images->ImageSize() : QSize(16, 16));
  list_->setGridSize(QSize(kColumnWidth, kRowHeight));

  // Item n shows picture n and carries n, so an item's row is its picture's
  // index.
  const int offered = images ? OfferedCount(images->Count()) : 0;
  // Only the first OfferedCount pictures: a list of 20 gives items 0 to 16.
  for (int n = 0; n < offered; ++n) {
    auto* item = new QListWidgetItem(images->Icon(n), QString(), list_);
    item->setData(Qt::UserRole, n);
    // The items have no text, so the tooltip is the only place the index shows.
    item->setToolTip(QString::number(n));
  }

  auto* ok = MakeButton(QStringLiteral("OK"), keyward::ids::kOk, this);
  noIcon_ = MakeButton(QStringLiteral("&No Icon"), keyward::ids::kChooseIconNoIcon, this);
  auto* cancel = MakeButton(QStringLiteral("Cancel"), keyward::ids::kCancel, this);
  ok->setDefault(true);
  noIcon_->setEnabled(!noIconDisabled);

  // The list follows the dialog's size; the buttons keep to its lower right
  // corner.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(noIcon_);
  buttons->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);

  connect(ok, &QPushButton::clicked, this, &CChooseIconDlg::OnOK);
  connect(noIcon_, &QPushButton::clicked, this, &CChooseIconDlg::OnBnClickedNoIcon);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(list_, &QListWidget::itemDoubleClicked, this, &CChooseIconDlg::OnNMDblclkIconList);

  // The minimum equals the starting size, so the dialog can grow but not shrink below it;
  // RestorePlacement runs afterwards so that a saved placement overrides this default.
  setMinimumSize(kDialogSize);
  resize(kDialogSize);
  platform::RestorePlacement(this, QString::fromLatin1(kPlacementName));

  // -1 (no icon) or an index among the last three pictures falls outside the list, and nothing is
  // preselected.
  if (iconIndex_ >= 0 && iconIndex_ < list_->count()) {
    list_->setCurrentRow(iconIndex_);
    list_->scrollToItem(list_->currentItem());
  }
  list_->setFocus();
}

void CChooseIconDlg::OnOK() {
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  // With nothing selected, OK picks picture 0, not -1.
  iconIndex_ = selected.isEmpty() ? 0 : selected.front()->data(Qt::UserRole).toInt();
  accept();
}

void CChooseIconDlg::OnBnClickedNoIcon() {
  iconIndex_ = -1;
  accept();
}

void CChooseIconDlg::OnNMDblclkIconList(QListWidgetItem* item) {
  if (item == nullptr) return;
  // Makes the clicked item the single selection before OnOK reads selectedItems.
  list_->setCurrentItem(item);
  OnOK();
}

void CChooseIconDlg::done(int result) {
  // Runs for OK, No Icon and Cancel alike, so the size is remembered even when nothing is chosen.
  platform::SavePlacement(this, QString::fromLatin1(kPlacementName));
  QDialog::done(result);
}

namespace keyward {

bool RunChooseIcon(int& iconIndex, const platform::ImageList* images, bool noIconDisabled, QWidget* parent) {
  CChooseIconDlg dialog(iconIndex, images, noIconDisabled, parent);
  if (platform::RunModal(dialog) != QDialog::Accepted) return false;
  iconIndex = dialog.IconIndex();
  return true;
}

}  // namespace keyward
