/*
 * Builds and runs the web forms manager: a list of every web form object with Edit, Delete and OK
 * buttons and a context menu. The constructor lays out the widgets and names them with resource
 * ids. It then restores column widths and window placement from stored settings, and fills and
 * sorts the list. Edit and double click open the selected object and refill the list when the open
 * reports a change. Choosing an operation records a WebFormsChoice and closes the dialog, and
 * RunWebForms hands that choice to the caller.
 */
#include "core/webforms/webforms_dlg.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>

#include "core/db/names.h"
#include "core/db/params.h"
#include "core/frame/app.h"
#include "core/frame/session.h"
#include "core/frame/settings.h"
#include "core/logon/rights.h"
#include "core/resources/ids.h"
#include "core/resources/pictures.h"
#include "core/resources/strings.h"
#include "core/webforms/webform_actions.h"
#include "core/webforms/webform_lists.h"
#include "core/webforms/webforms_list.h"
#include "platform/gui/look.h"
#include "platform/gui/modal.h"
#include "platform/gui/placement.h"
#include "platform/gui/popup_menu.h"
#include "platform/text.h"

namespace keyward {
namespace {

constexpr int kCmdOpen = 32778;
constexpr int kCmdDelete = 32923;

// The seven operations: command, code, in the context menu's order.
constexpr struct {
  int command;
  // code is the value WebFormOperationCode returns for the command, and the value a WebFormsChoice
  // carries.
  int code;
} kOperations[] = {{32783, 3}, {32784, 4}, {32780, 1}, {32785, 6}, {32786, 7}, {32781, 2}, {32782, 5}};

// Menu entries take their text from the string resource whose id is the command.
QString Text(int stringId) { return platform::DecodeText(LoadString(stringId)); }

}  // namespace

int WebFormOperationCode(int command) {
  for (const auto& op : kOperations) {
    if (op.command == command) return op.code;
  }
  // Open, Delete and any unlisted command give -1, which OnCommand treats as no operation.
  return -1;
}

CWebFormsDlg::CWebFormsDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(ids::kWebFormsDialog));
  setWindowTitle(tr("WebForms"));
  setWindowIcon(LoadIconResource(kIconWebForm));
  setSizeGripEnabled(true);

  list_ = new CWebFormsListCtrl(this);
  list_->setObjectName(QString::number(ids::kWebFormsList));
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* edit = new QPushButton(tr("&Edit..."), this);
  edit->setObjectName(QString::number(ids::kWebFormsEdit));
  auto* remove = new QPushButton(tr("&Delete"), this);
  remove->setObjectName(QString::number(ids::kWebFormsDelete));
  auto* ok = new QPushButton(tr("OK"), this);
  ok->setObjectName(QString::number(ids::kOk));
  ok->setDefault(true);

  auto* layout = new QGridLayout(this);
  layout->addWidget(list_, 0, 0, 1, 4);
  layout->addWidget(edit, 1, 0);
  layout->addWidget(remove, 1, 1);
  layout->setColumnStretch(2, 1);
  layout->addWidget(ok, 1, 3);

  const Session& session = CurrentSession();
  // The column titles are the database's names for fields 1 and 11.
  list_->setHeaderLabels({platform::DecodeText(GetFieldName(1, session.databasePath)),
                          platform::DecodeText(GetFieldName(11, session.databasePath))});
  // Widths are stored per user and default to 150 and 230 when nothing is stored.
  // OnColumnWidthChosen writes them back under the same keys.
  list_->setColumnWidth(0, GetUserParamInt("wbfscol1w", session.userId, 150, session.databasePath));
  list_->setColumnWidth(1, GetUserParamInt("wbfscol2w", session.userId, 230, session.databasePath));
  platform::ApplyHeaderLook(list_->header(), static_cast<int>(GetHeaderLook()));

  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(edit, &QPushButton::clicked, this, &CWebFormsDlg::OnBnClickedEdit);
  connect(remove, &QPushButton::clicked, this, &CWebFormsDlg::OnBnClickedWfmsBtn2);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &CWebFormsDlg::OnBnClickedEdit);
  connect(list_, &QWidget::customContextMenuRequested, this, &CWebFormsDlg::OnContextMenu);
  connect(list_, &CWebFormsListCtrl::ColumnWidthChosen, this, &CWebFormsDlg::OnColumnWidthChosen);

  // The list is filled before sorting, so the rows go in unsorted and are sorted once by the first
  // column.
  FillWebFormsList();
  list_->sortByColumn(0, Qt::AscendingOrder);
  resize(460, 320);
  // Placement is restored after resize, so a saved placement overrides the default 460 by 320
  // size.
  platform::RestorePlacement(this, kPlacementName);
}

void CWebFormsDlg::FillWebFormsList() {
  list_->clear();
  const platform::ImageList icons = LoadImageStrip(ImageStrip::ObjectIcons);
  const bool sorting = list_->isSortingEnabled();
  // Sorting is switched off while rows are added, so the list is not re-sorted after each
  // insertion. Afterwards it goes back to its former state.
  list_->setSortingEnabled(false);
  for (const WebFormRow& row : ListWebForms()) {
    list_->AddRow(row.objectId, icons.Icon(row.icon), platform::DecodeText(row.name),
                  platform::DecodeText(row.address));
  }
  list_->setSortingEnabled(sorting);
}

void CWebFormsDlg::OnContextMenu(const QPoint& at) {
  QTreeWidgetItem* item = list_->itemAt(at);
  // A right-click on empty space shows no menu. Otherwise the item under the cursor becomes
  // current, so the command acts on it.
  if (item == nullptr) return;
  list_->setCurrentItem(item);
  QMenu menu(this);
  menu.setObjectName(QString::number(ids::kWebFormsMenu));
  // Each action stores its command id, which OnCommand receives through data().
  auto add = [&](int command) { menu.addAction(Text(command))->setData(command); };
  add(kCmdOpen);
  menu.addSeparator();
  for (const auto& op : kOperations) add(op.command);
  menu.addSeparator();
  add(kCmdDelete);
  platform::ApplyPaintTheme(GetThemeSetting(CurrentSession().settingsPath));
  if (QAction* chosen = platform::TrackPopupMenu(menu, list_->viewport()->mapToGlobal(at))) {
    OnCommand(chosen->data().toInt());
  }
}

void CWebFormsDlg::OnCommand(int command) {
  if (command == kCmdOpen) return OnBnClickedEdit();
  if (command == kCmdDelete) return OnBnClickedWfmsBtn2();
  const int code = WebFormOperationCode(command);
  if (code == -1) return;
  const int objectId = list_->SelectedObjectId();
  // With nothing selected, the choice is reset to none but the dialog still closes. The address
  // comes from the second column, encoded back into stored text.
  choice_ = objectId == -1 ? WebFormsChoice{}
                           : WebFormsChoice{code, objectId, platform::EncodeText(list_->SelectedText(1))};
  accept();
}

void CWebFormsDlg::OnBnClickedEdit() {
  const int objectId = list_->SelectedObjectId();
  if (objectId == -1) return;
  // The list is refilled only when OpenWebFormObject returns true.
  if (OpenWebFormObject(objectId)) FillWebFormsList();
}

void CWebFormsDlg::OnBnClickedWfmsBtn2() {
  const int objectId = list_->SelectedObjectId();
  // Without the right the refusal shows whatever is selected.
  if (CurrentSession().rights[kRightDelete] != 0 && objectId == -1) return;
  if (DeleteWebFormObject(objectId, platform::EncodeText(list_->SelectedText(0)), false,
                          " in function CWebFormsDlg::OnBnClickedWfmsBtn2.")) {
    list_->RemoveSelectedRow();
  }
}

void CWebFormsDlg::OnColumnWidthChosen(int column, int width) {
  const Session& session = CurrentSession();
  // Any column other than 0 is stored under the second key.
  SetUserParam(column == 0 ? "wbfscol1w" : "wbfscol2w", std::to_string(width), session.userId,
               session.databasePath);
}

void CWebFormsDlg::done(int result) {
  // done runs on accept, reject and close alike, so the placement is saved on every exit.
  platform::SavePlacement(this, kPlacementName);
  QDialog::done(result);
}

WebFormsChoice RunWebForms() {
  // When no GUI is available, the default choice (code -1) is returned.
  if (!CPasswordManagerDLLApp::Instance().EnsureGui()) return {};
  CWebFormsDlg dialog;
  platform::RunModal(dialog);
  return dialog.Choice();
}

}  // namespace keyward
