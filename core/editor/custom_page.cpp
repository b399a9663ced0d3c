/*
 * The "Custom field" page of the object editor: a list control that shows an object's custom
 * fields, and a page that adds, edits, deletes, copies and opens them through the
 * custom_fields_data.h functions and the field dialog. The list keeps each row's field id and
 * decoded type in item data and its plain value in a value role, masks secret values, and for
 * one-time code rows keeps only parsed secrets in otpSecrets_, showing a live code that a
 * single-shot timer renews just after each whole second. The page fills the list in
 * SetControlsTextAndLoadObject and reapplies the saved sort after each load or add; sort and width
 * choices are saved at once. Buttons, double-click, the context menu and the copy-code shortcut
 * all reach the same handlers, and New and Delete check edit rights first.
 */
#include "core/editor/custom_page.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QGridLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QToolTip>
#include <set>

#include "core/db/object_fields.h"
#include "core/db/report.h"
#include "core/editor/custom_field_dlg.h"
#include "core/editor/custom_fields_data.h"
#include "core/frame/constants.h"
#include "core/frame/secret_clipboard.h"
#include "core/frame/session.h"
#include "core/frame/settings.h"
#include "core/logon/rights.h"
#include "core/options/hyperlink.h"
#include "core/resources/ids.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"
#include "core/totp/one_time_code.h"
#include "platform/gui/look.h"
#include "platform/gui/popup_menu.h"
#include "platform/msgbox.h"
#include "platform/secure_memory.h"
#include "platform/text.h"

namespace keyward {
namespace {

// Column 0 holds the field id and decoded type; column 1 holds the decoded value, which stays
// empty for one-time code rows.
constexpr int kFieldIdRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;
constexpr int kValueRole = Qt::UserRole + 2;

// A cut text shows whole after the mouse rests this long on it.
constexpr int kTooltipDelayMs = 200;
// Codes are renewed this long after each whole second, so that the second
// read is the new one.
constexpr int kCodeRefreshSlackMs = 20;

// The page's own action answers this key anywhere in the page, and the context menu shows the same
// key beside its item.
constexpr QKeyCombination kCopyCodeShortcut = Qt::CTRL | Qt::Key_T;

// A secret's stand-in: eight dots whatever the value's length.
const QString& MaskedText() {
  static const QString mask(8, QChar(0x2022));
  return mask;
}

QString Text(int stringId) { return platform::DecodeText(LoadString(stringId)); }

// The edit right comes from the current session's rights table; any nonzero entry grants it.
bool CanEdit() { return CurrentSession().rights[kRightEdit] != 0; }

bool IsOneTimeCodeRow(const QTreeWidgetItem& item) {
  return item.data(0, kTypeRole).toString() == QLatin1String(kFieldTypeOneTimeCode);
}

// Rows order as the web form lists do: as read, whatever the case. A code
// sorts as a masked secret: the rows do not move as the codes change.
class CustomFieldItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Compares the texts of the list's current sort column through CompareListTexts, falling back to
  // column 0 when the item is in no tree.
  bool operator<(const QTreeWidgetItem& other) const override {
    const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
    return CompareListTexts(SortText(*this, column), SortText(other, column)) < 0;
  }

 private:
  static QString SortText(const QTreeWidgetItem& item, int column) {
    return column == 1 && IsOneTimeCodeRow(item) ? MaskedText() : item.text(column);
  }
};

}  // namespace

// Mouse tracking lets mouseMoveEvent see moves with no button held, which the delayed tooltip
// needs. The code timer is single shot because ScheduleCodeRefresh starts it again for each next
// second.
CCustomFieldsListCtrl::CCustomFieldsListCtrl(QWidget* parent) : CWebFormsListCtrl(parent) {
  setMouseTracking(true);
  tooltipTimer_.setSingleShot(true);
  tooltipTimer_.setInterval(kTooltipDelayMs);
  connect(&tooltipTimer_, &QTimer::timeout, this, [this] {
    if (!tooltipText_.isEmpty()) QToolTip::showText(QCursor::pos(), tooltipText_, viewport());
  });
  codeTimer_.setSingleShot(true);
  connect(&codeTimer_, &QTimer::timeout, this, &CCustomFieldsListCtrl::RefreshCodes);
}

CCustomFieldsListCtrl::~CCustomFieldsListCtrl() = default;

// The type role is set before ShowValue, which reads it to choose between code, mask and plain
// text. The row goes in at the top; its place comes from the page's later sort.
QTreeWidgetItem* CCustomFieldsListCtrl::AddField(const CustomFieldRow& row) {
  auto* item = new CustomFieldItem;
  item->setData(0, kFieldIdRole, row.fieldId);
  item->setData(0, kTypeRole, platform::DecodeText(row.type));
  item->setText(0, platform::DecodeText(row.name));
  ShowValue(*item, row.value);
  insertTopLevelItem(0, item);
  return item;
}

// Only a selected current row changes, and its new value goes through ShowValue, so a code row
// gets its secret parsed again.
void CCustomFieldsListCtrl::SetSelectedValue(const std::string& value, const std::string& type) {
  QTreeWidgetItem* item = currentItem();
  if (item == nullptr || !item->isSelected()) return;
  // Hidden or shown again in the dialog: the row masks as the type says.
  item->setData(0, kTypeRole, platform::DecodeText(type));
  ShowValue(*item, value);
}

// For a code row the old secret is erased before parsing, so a failed parse leaves none and the
// row shows "(unusable secret)". Clearing the value role makes SelectedValue return an empty
// string for code rows. Other rows keep the decoded text and show the mask when IsSecretField says
// so for the id and encoded type.
void CCustomFieldsListCtrl::ShowValue(QTreeWidgetItem& item, const std::string& value) {
  const int fieldId = item.data(0, kFieldIdRole).toInt();
  if (IsOneTimeCodeRow(item)) {
    // Parsed once: the secret is kept only as key bytes in locked memory.
    otpSecrets_.erase(fieldId);
    try {
      otpSecrets_[fieldId] = std::make_unique<OtpSecret>(ParseOtpSecret(value));
    } catch (const OtpError&) {
      // Stored before secrets were checked: shown as unusable, none kept.
    }
    item.setData(1, kValueRole, QVariant());
    ShowCode(item, QDateTime::currentSecsSinceEpoch());
    ScheduleCodeRefresh();
    return;
  }
  const QString text = platform::DecodeText(value);
  item.setData(1, kValueRole, text);
  const bool secret = IsSecretField(fieldId, platform::EncodeText(item.data(0, kTypeRole).toString()));
  item.setText(1, secret ? MaskedText() : text);
}

// With a secret whose code has 12 seconds left, the text reads as the grouped digits followed by
// "(12 s)". A missing secret or a failing computation leaves the unusable text.
void CCustomFieldsListCtrl::ShowCode(QTreeWidgetItem& item, int64_t now) {
  QString text = tr("(unusable secret)");
  const auto secret = otpSecrets_.find(item.data(0, kFieldIdRole).toInt());
  if (secret != otpSecrets_.end()) {
    try {
      const OtpCode code = ComputeOtpCode(*secret->second, now);
      text = tr("%1 (%2 s)").arg(QString::fromStdString(GroupOtpDigits(code.code))).arg(code.secondsLeft);
    } catch (const OtpError&) {
      // Shown as unusable.
    }
  }
  item.setText(1, text);
}

// All code rows share one time. The set gathers the ids of code rows still listed; secrets of any
// other id are erased, and rescheduling then stops the timer once none remain.
void CCustomFieldsListCtrl::RefreshCodes() {
  const int64_t now = QDateTime::currentSecsSinceEpoch();
  std::set<int> shown;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = topLevelItem(i);
    if (!IsOneTimeCodeRow(*item)) continue;
    shown.insert(item->data(0, kFieldIdRole).toInt());
    ShowCode(*item, now);
  }
  // The secrets of rows deleted since go.
  for (auto it = otpSecrets_.begin(); it != otpSecrets_.end();)
    it = shown.count(it->first) != 0 ? std::next(it) : otpSecrets_.erase(it);
  ScheduleCodeRefresh();
}

// At 1234.750 s intoSecond is 750, so the timer waits 1000 - 750 + 20 = 270 ms and fires at
// 1235.020, just after the second turns.
void CCustomFieldsListCtrl::ScheduleCodeRefresh() {
  if (otpSecrets_.empty()) {
    codeTimer_.stop();
    return;
  }
  const int intoSecond = static_cast<int>(QDateTime::currentMSecsSinceEpoch() % 1000);
  codeTimer_.start(1000 - intoSecond + kCodeRefreshSlackMs);
}

// Returns -1 when no row is selected; the handlers test for it.
int CCustomFieldsListCtrl::SelectedFieldId() const {
  const QTreeWidgetItem* item = currentItem();
  return item != nullptr && item->isSelected() ? item->data(0, kFieldIdRole).toInt() : -1;
}

QString CCustomFieldsListCtrl::SelectedName() const {
  const QTreeWidgetItem* item = currentItem();
  return item != nullptr && item->isSelected() ? item->text(0) : QString();
}

QString CCustomFieldsListCtrl::SelectedValue() const {
  const QTreeWidgetItem* item = currentItem();
  return item != nullptr && item->isSelected() ? item->data(1, kValueRole).toString() : QString();
}

bool CCustomFieldsListCtrl::SelectedIsOneTimeCode() const {
  const QTreeWidgetItem* item = currentItem();
  return item != nullptr && item->isSelected() && IsOneTimeCodeRow(*item);
}

// Computes the code at call time instead of reading the row text, so the copied code is current
// and carries no digit grouping or seconds suffix.
QString CCustomFieldsListCtrl::SelectedCode() const {
  if (!SelectedIsOneTimeCode()) return {};
  const auto secret = otpSecrets_.find(SelectedFieldId());
  if (secret == otpSecrets_.end()) return {};
  try {
    return QString::fromStdString(ComputeOtpCode(*secret->second, QDateTime::currentSecsSinceEpoch()).code);
  } catch (const OtpError&) {
    return {};
  }
}

// Returns the whole text only when it does not fit. A 98 px text in a 100 px column gives 98 + 5 =
// 103 > 100, so it gets a tooltip. The result is empty outside any item or column.
QString CCustomFieldsListCtrl::TooltipTextAt(const QPoint& at) const {
  const QTreeWidgetItem* item = itemAt(at);
  const int column = columnAt(at.x());
  if (item == nullptr || column < 0) return {};
  const QString text = item->text(column);
  return fontMetrics().horizontalAdvance(text) + 5 > columnWidth(column) ? text : QString();
}

// Accepted in every case, so the event goes no further. A keyboard request opens at the centre of
// the selected row; a mouse one opens only when the click lands on that row. Nothing opens without
// a selected current row.
void CCustomFieldsListCtrl::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  QTreeWidgetItem* item = currentItem();
  if (item == nullptr || !item->isSelected()) return;
  if (event->reason() == QContextMenuEvent::Keyboard) {
    emit ContextMenuAt(viewport()->mapToGlobal(visualItemRect(item).center()));
    return;
  }
  // A click reaches us from the viewport, in its coordinates.
  if (itemAt(event->pos()) != item) return;  // only inside the selected row
  emit ContextMenuAt(event->globalPos());
}

// The delay restarts only when the text under the cursor changes, so moving inside one cut cell
// does not keep postponing its tooltip.
void CCustomFieldsListCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QString text = TooltipTextAt(event->position().toPoint());
  if (text != tooltipText_) {
    tooltipText_ = text;
    QToolTip::hideText();
    if (text.isEmpty()) {
      tooltipTimer_.stop();
    } else {
      tooltipTimer_.start();
    }
  }
  CWebFormsListCtrl::mouseMoveEvent(event);
}

// Swallowing QEvent::ToolTip stops Qt's own tooltips. Leaving the viewport cancels the pending
// tooltip and clears its text, so coming back to the same cell starts the delay again.
bool CCustomFieldsListCtrl::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::ToolTip) return true;  // ours come from the timer
  if (event->type() == QEvent::Leave) {
    tooltipTimer_.stop();
    tooltipText_.clear();
  }
  return CWebFormsListCtrl::viewportEvent(event);
}

// Widgets are named by their numeric resource ids. Width changes go straight to
// SaveCustomListWidth, and sort-indicator changes go to OnSortChosen.
CTemplatePgCustom::CTemplatePgCustom(QWidget* parent) : CTemplatePage(parent) {
  setObjectName(QString::number(ids::kCustomPage));
  list_ = new CCustomFieldsListCtrl(this);
  list_->setObjectName(QString::number(ids::kCustomList));
  new_ = new QPushButton(tr("&New..."), this);
  new_->setObjectName(QString::number(ids::kCustomNew));
  edit_ = new QPushButton(tr("&Edit..."), this);
  edit_->setObjectName(QString::number(ids::kCustomEdit));
  delete_ = new QPushButton(tr("&Delete"), this);
  delete_->setObjectName(QString::number(ids::kCustomDelete));

  auto* layout = new QGridLayout(this);
  layout->addWidget(list_, 0, 0, 1, 4);
  layout->addWidget(new_, 1, 0);
  layout->addWidget(edit_, 1, 1);
  layout->addWidget(delete_, 1, 2);
  layout->setColumnStretch(3, 1);
  layout->setRowStretch(0, 1);

  connect(new_, &QPushButton::clicked, this, &CTemplatePgCustom::OnBnClickedNew);
  connect(edit_, &QPushButton::clicked, this, &CTemplatePgCustom::OnBnClickedEdit);
  connect(delete_, &QPushButton::clicked, this, &CTemplatePgCustom::OnBnClickedPwdTmplp3Btn2);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &CTemplatePgCustom::OnBnClickedEdit);
  connect(list_, &CCustomFieldsListCtrl::ContextMenuAt, this, &CTemplatePgCustom::OnContextMenu);
  connect(list_, &CWebFormsListCtrl::ColumnWidthChosen, this, &SaveCustomListWidth);
  connect(list_->header(), &QHeaderView::sortIndicatorChanged, this, &CTemplatePgCustom::OnSortChosen);

  // WidgetWithChildrenShortcut lets the key work while focus is anywhere inside the page,
  // including the list.
  auto* copyCode = new QAction(this);
  copyCode->setShortcut(kCopyCodeShortcut);
  copyCode->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  addAction(copyCode);
  connect(copyCode, &QAction::triggered, this, &CTemplatePgCustom::OnCopyCode);
}

// Without edit rights only New and Delete are disabled; Edit stays enabled and still opens the
// dialog.
void CTemplatePgCustom::Initialise() {
  const CustomListSettings settings = LoadCustomListSettings();
  list_->setHeaderLabels({Text(kStrCustomNameColumn), Text(kStrCustomValueColumn)});
  // A click on another column sorts it ascending first.
  for (int column = 0; column < 2; ++column)
    list_->headerItem()->setData(column, Qt::InitialSortOrderRole, Qt::AscendingOrder);
  list_->setColumnWidth(0, settings.nameWidth);
  list_->setColumnWidth(1, settings.valueWidth);
  platform::ApplyHeaderLook(list_->header(), static_cast<int>(GetHeaderLook()));
  if (!CanEdit()) {
    new_->setEnabled(false);
    delete_->setEnabled(false);
  }
  CTemplatePage::Initialise();
}

void CTemplatePgCustom::SetControlsTextAndLoadObject() {
  // Each value is wiped in the temporary row as soon as AddField has shown it. After sorting, the
  // top row is made current and selected.
  for (CustomFieldRow& row : ListCustomFields(ObjectId())) {
    list_->AddField(row);
    platform::WipeString(row.value);
  }
  ApplySavedSort();
  if (QTreeWidgetItem* first = list_->topLevelItem(0)) {
    list_->setCurrentItem(first);
    first->setSelected(true);
  }
}

// Any stored column other than 0 sorts by the value column, so a stored 5 gives column 1. sorting_
// is raised around sortByColumn so that the indicator change it causes is not saved back by
// OnSortChosen.
void CTemplatePgCustom::ApplySavedSort() {
  const CustomListSettings settings = LoadCustomListSettings();
  const int column = settings.sortColumn == 0 ? 0 : 1;
  sorting_ = true;
  list_->sortByColumn(column, settings.ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
  sorting_ = false;
}

void CTemplatePgCustom::OnSortChosen(int column, Qt::SortOrder order) {
  if (!sorting_) SaveCustomListSort(column, order == Qt::AscendingOrder);
}

// A new menu is built for each opening, so enabled states follow the current selection. Each
// action carries its command id, which OnContextMenu passes to OnCommand. Copy Value is off for
// code rows, Copy Code is on only for them, and Open URL is on only when the type lookup says URL.
std::unique_ptr<QMenu> CTemplatePgCustom::MakeContextMenu() {
  auto menu = std::make_unique<QMenu>(this);
  menu->setObjectName(QString::number(ids::kCustomMenu));
  auto add = [&](int command) {
    QAction* action = menu->addAction(Text(command));
    action->setData(command);
    return action;
  };
  add(ids::kCmdCustomOpen);
  add(ids::kCmdCustomNewField);
  add(ids::kCmdCustomDelete);
  menu->addSeparator();
  // A one-time code field gives its code, never its secret.
  const bool oneTimeCode = list_->SelectedIsOneTimeCode();
  add(ids::kCmdCustomCopyValue)->setEnabled(!oneTimeCode);
  QAction* copyCode = menu->addAction(tr("Copy One-Time &Code"));
  copyCode->setData(ids::kCmdCustomCopyCode);
  copyCode->setShortcut(kCopyCodeShortcut);
  copyCode->setShortcutContext(Qt::WidgetShortcut);
  copyCode->setEnabled(oneTimeCode);
  add(ids::kCmdCustomOpenUrl)->setEnabled(SelectedIsUrl());
  return menu;
}

// TrackPopupMenu returns null when nothing is chosen, and then no command runs.
void CTemplatePgCustom::OnContextMenu(const QPoint& globalPos) {
  const std::unique_ptr<QMenu> menu = MakeContextMenu();
  platform::ApplyPaintTheme(GetThemeSetting(CurrentSession().settingsPath));
  if (QAction* chosen = platform::TrackPopupMenu(*menu, globalPos)) OnCommand(chosen->data().toInt());
}

void CTemplatePgCustom::OnCommand(int command) {
  switch (command) {
    case ids::kCmdCustomOpen:
      return OnBnClickedEdit();
    case ids::kCmdCustomNewField:
      return OnBnClickedNew();
    case ids::kCmdCustomDelete:
      return OnBnClickedPwdTmplp3Btn2();
    case ids::kCmdCustomCopyValue:
      return OnCopyValue();
    case ids::kCmdCustomCopyCode:
      return OnCopyCode();
    case ids::kCmdCustomOpenUrl:
      return OnOpenUrl();
    default:
      return;
  }
}

// A row is added only when the dialog is accepted and reports a field id; -1 means nothing was
// written. The new row is selected, the saved sort is applied again because insertion ignores it,
// and then the row is scrolled into view.
void CTemplatePgCustom::OnBnClickedNew() {
  if (!CanEdit()) {
    ShowWarning(LoadString(kMsgNoPrivileges));
    return;
  }
  CCustomFieldDlg dialog(this);
  dialog.SetObjectId(ObjectId());
  dialog.SetNew(true);
  if (RunCustomFieldDlg(dialog) == QDialog::Accepted && dialog.FieldId() != -1) {
    CustomFieldRow row{dialog.FieldId(), dialog.Name(), dialog.Value(), dialog.Type()};
    QTreeWidgetItem* item = list_->AddField(row);
    platform::WipeString(row.value);
    list_->setCurrentItem(item);
    item->setSelected(true);
    ApplySavedSort();
    list_->scrollToItem(item);
  }
  list_->setFocus();
}

// The row takes the dialog's value and type, so hiding or showing a value there changes the mask.
// Without edit rights an accepted dialog leaves the row as it was.
void CTemplatePgCustom::OnBnClickedEdit() {
  const int fieldId = list_->SelectedFieldId();
  if (fieldId == -1) return;
  CCustomFieldDlg dialog(this);
  dialog.SetObjectId(ObjectId());
  dialog.SetNew(false);
  dialog.SetFieldId(fieldId);
  if (RunCustomFieldDlg(dialog) == QDialog::Accepted && CanEdit())
    list_->SetSelectedValue(dialog.Value(), dialog.Type());
  list_->setFocus();
}

// Asks first. The row goes only when RemoveCustomField succeeds; on a database error, which is
// reported there, the row stays.
void CTemplatePgCustom::OnBnClickedPwdTmplp3Btn2() {
  if (!CanEdit()) {
    ShowWarning(LoadString(kMsgNoPrivileges));
    return;
  }
  const int fieldId = list_->SelectedFieldId();
  if (fieldId == -1) return;
  if (platform::MessageBox(LoadString(kStrDeleteFieldQuestion), kProductName,
                           platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES &&
      RemoveCustomField(ObjectId(), fieldId)) {
    list_->RemoveSelectedRow();
  }
  list_->setFocus();
}

// Code rows are refused here as well as in the menu, so no path copies a secret. An empty value,
// including no selection, copies nothing.
void CTemplatePgCustom::OnCopyValue() {
  if (list_->SelectedIsOneTimeCode()) return;
  const QString value = list_->SelectedValue();
  if (!value.isEmpty()) CopySecretToClipboard(value);
}

void CTemplatePgCustom::OnCopyCode() {
  const QString code = list_->SelectedCode();
  if (!code.isEmpty()) CopySecretToClipboard(code);
}

// Looks up the definition's type by the row's displayed name, encoded back. A database error or a
// missing definition counts as not a URL.
bool CTemplatePgCustom::SelectedIsUrl() {
  if (list_->SelectedFieldId() == -1) return false;
  const FieldTypeLookup lookup =
      LookUpCustomFieldType(platform::EncodeText(list_->SelectedName()), TypeLookupCaller::Page);
  return lookup.ok && lookup.found && lookup.type == kFieldTypeUrl;
}

// Checks the type again at open time rather than relying on the menu's state.
void CTemplatePgCustom::OnOpenUrl() {
  if (SelectedIsUrl()) OpenLinkTarget(platform::EncodeText(list_->SelectedValue()));
}

}  // namespace keyward
