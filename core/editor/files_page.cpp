/*
 * Builds the Files page of the object editor on Qt: a three-column list of the object's stored
 * files, with Put, Get and Delete buttons, a context menu, and drops of local files.
 * CFilesListCtrl only reports user gestures, dropped paths and chosen column widths, through its
 * signals. CTemplatePgFiles turns these into calls of LoadFileList, PutObjectFile, GetObjectFile
 * and DeleteObjectFile and keeps the list in step with their results. Column widths, sort column
 * and order, and the last Get folder are kept in settings, and each Put and Get runs under a
 * ProgressWindow whose Cancel stops the work.
 */
#include "core/editor/files_page.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <optional>

#include "core/db/params.h"
#include "core/db/report.h"
#include "core/frame/constants.h"
#include "core/frame/session.h"
#include "core/frame/settings.h"
#include "core/logon/rights.h"
#include "core/resources/ids.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"
#include "platform/gui/file_filter.h"
#include "platform/gui/look.h"
#include "platform/gui/modal.h"
#include "platform/gui/popup_menu.h"
#include "platform/gui/report_list.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace keyward {
namespace {

// Column 0 carries the file_id in this role, and SelectedFileId reads it back.
constexpr int kFileIdRole = Qt::UserRole;
// A string id given to LoadString for the open dialog's name filters.
constexpr int kAllFilesFilter = 32964;
constexpr char kOptions[] = "Options";
constexpr char kGetFilePath[] = "getfilepath";

// The saved widths and their defaults, by column.
const struct {
  const char* key;
  int defaultWidth;
} kWidths[] = {{"filecol1w", 170}, {"filecol2w", 55}, {"filecol3w", 120}};

QString Text(int stringId) { return platform::DecodeText(LoadString(stringId)); }

// QFile::encodeName gives the path in the local file-name encoding, the byte form the file
// functions take.
std::string PathOf(const QString& path) { return QFile::encodeName(path).toStdString(); }

// The user's setting, or its default without a database.
int UserSetting(const char* key, int defaultValue) {
  const Session& session = CurrentSession();
  // Without a database path there are no user parameters: defaults apply here and SaveUserSetting
  // drops the value.
  if (session.databasePath.empty()) return defaultValue;
  return GetUserParamInt(key, session.userId, defaultValue, "");
}

void SaveUserSetting(const char* key, int value) {
  const Session& session = CurrentSession();
  if (session.databasePath.empty()) return;
  SetUserParam(key, std::to_string(value), session.userId, "");
}

// The progress window of one Put or Get, with its Cancel button.
class ProgressWindow {
 public:
  // A range of 0 to 1000, so a fraction moves the bar in steps of a tenth of a percent.
  ProgressWindow(int captionId, QWidget* parent)
      : window_(Text(captionId), QObject::tr("Cancel"), 0, 1000, parent) {
    window_.setObjectName(QString::number(ids::kFilesProgress));
    window_.setWindowTitle(QString::fromUtf8(kProductName));
    // Window-modal: the editor takes no input while the work runs, but the Cancel button does.
    window_.setWindowModality(Qt::WindowModal);
    // Shown at once, rather than after Qt's usual delay.
    window_.setMinimumDuration(0);
    // No auto close or reset at the maximum, because PutFile reports 1.0 before its commit and the
    // window must stay until its owner's block ends.
    window_.setAutoClose(false);
    window_.setAutoReset(false);
    window_.show();
  }
  // Shows the fraction and takes the user's input; false after Cancel.
  FileProgressFn Function() {
    // The function captures this, so it must not be called once the window is destroyed; the page
    // uses it only inside the block that owns the window.
    return [this](double fraction) {
      window_.setValue(static_cast<int>(fraction * 1000));
      // processEvents lets the window repaint and deliver a Cancel click while the work runs on
      // this thread.
      QCoreApplication::processEvents();
      return !window_.wasCanceled();
    };
  }

 private:
  QProgressDialog window_;
};

}  // namespace

// ---- CFilesListCtrl -----------------------------------------------------------

CFilesListCtrl::CFilesListCtrl(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(3);
  platform::SetReportListLook(*this);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDropIndicatorShown(false);
  setContextMenuPolicy(Qt::CustomContextMenu);
  header()->setSectionsClickable(true);
  // Watches the header's viewport to catch the start and the end of a column drag.
  header()->viewport()->installEventFilter(this);
  // A double click on a section edge fits the column to its content and reports the new width
  // once.
  connect(header(), &QHeaderView::sectionHandleDoubleClicked, this, [this](int column) {
    resizeColumnToContents(column);
    emit ColumnWidthChosen(column, columnWidth(column));
  });
}

int CFilesListCtrl::SelectedFileId() const {
  const QTreeWidgetItem* item = currentItem();
  // Gives -1 when nothing is current or the current row is not selected.
  return item != nullptr && item->isSelected() ? item->data(0, kFileIdRole).toInt() : -1;
}

QString CFilesListCtrl::SelectedName() const {
  const QTreeWidgetItem* item = currentItem();
  return item != nullptr && item->isSelected() ? item->text(0) : QString();
}

bool CFilesListCtrl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == header()->viewport()) {
    if (event->type() == QEvent::MouseButtonPress) {
      // The widths are noted at press time; on release only the columns whose width changed are
      // reported, so a drag is saved once rather than at every step.
      widthsBefore_.clear();
      for (int c = 0; c < columnCount(); ++c) widthsBefore_.push_back(columnWidth(c));
    } else if (event->type() == QEvent::MouseButtonRelease) {
      for (int c = 0; c < columnCount() && c < static_cast<int>(widthsBefore_.size()); ++c) {
        if (columnWidth(c) != widthsBefore_[c]) emit ColumnWidthChosen(c, columnWidth(c));
      }
    }
  }
  return QTreeWidget::eventFilter(watched, event);
}

bool CFilesListCtrl::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTreeWidget::viewportEvent(event);
  // The whole text of a cell that is cut, and no tooltip otherwise.
  auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  const QString text = index.data().toString();
  // The 5 pixels allow for cell padding: a text within 5 pixels of the cell width already counts
  // as cut.
  if (index.isValid() && fontMetrics().horizontalAdvance(text) + 5 > visualRect(index).width()) {
    QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
  } else {
    QToolTip::hideText();
  }
  // Tooltip events are always consumed, so the base class adds no tooltip of its own.
  return true;
}

void CFilesListCtrl::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CFilesListCtrl::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void CFilesListCtrl::dropEvent(QDropEvent* event) {
  QStringList paths;
  for (const QUrl& url : event->mimeData()->urls()) {
    // Non-local URLs are ignored; the drop is accepted even when none remain.
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  event->acceptProposedAction();
  if (!paths.isEmpty()) emit PathsDropped(paths);
}

// ---- CTemplatePgFiles -------------------------------------------------------

CTemplatePgFiles::CTemplatePgFiles(QWidget* parent) : CTemplatePage(parent) {
  setObjectName(QString::number(ids::kFilesPage));
  list_ = new CFilesListCtrl(this);
  list_->setObjectName(QString::number(ids::kFilesList));
  list_->setHeaderLabels({Text(kStrFileNameColumn), Text(kStrFileSizeColumn), Text(kStrFileDateColumn)});
  put_ = new QPushButton(tr("&Put File..."), this);
  put_->setObjectName(QString::number(ids::kFilesPut));
  get_ = new QPushButton(tr("&Get File..."), this);
  get_->setObjectName(QString::number(ids::kFilesGet));
  delete_ = new QPushButton(tr("&Delete"), this);
  delete_->setObjectName(QString::number(ids::kFilesDelete));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(put_);
  buttons->addWidget(get_);
  buttons->addWidget(delete_);
  buttons->addStretch(1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_, 1);
  layout->addLayout(buttons);

  connect(put_, &QPushButton::clicked, this, &CTemplatePgFiles::OnBnClickedPut);
  connect(get_, &QPushButton::clicked, this, &CTemplatePgFiles::OnBnClickedGet);
  connect(delete_, &QPushButton::clicked, this, &CTemplatePgFiles::OnBnClickedPwdTmplp3Btn2);
  // A double click on a row acts like the Get button.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { OnBnClickedGet(); });
  connect(list_, &CFilesListCtrl::PathsDropped, this, &CTemplatePgFiles::OnDropFiles);
  connect(list_, &QWidget::customContextMenuRequested, this, &CTemplatePgFiles::OnContextMenu);
  connect(list_->header(), &QHeaderView::sectionClicked, this, &CTemplatePgFiles::OnHeaderClicked);
  connect(list_, &CFilesListCtrl::ColumnWidthChosen, this, [](int column, int width) {
    // Guards the kWidths index against columns outside 0 to 2.
    if (column >= 0 && column < 3) SaveUserSetting(kWidths[column].key, width);
  });
}

void CTemplatePgFiles::Initialise() {
  for (int c = 0; c < 3; ++c) list_->setColumnWidth(c, UserSetting(kWidths[c].key, kWidths[c].defaultWidth));
  platform::ApplyHeaderLook(list_->header(), static_cast<int>(GetHeaderLook()));
  // The defaults are the first column in descending order, since filesasc 0 means descending.
  sortColumn_ = UserSetting("filescols", 0);
  ascending_ = UserSetting("filesasc", 0) != 0;
  // Without edit rights Put and Delete are disabled, while Get stays enabled.
  if (!MayEdit()) {
    put_->setEnabled(false);
    delete_->setEnabled(false);
  }
  CTemplatePage::Initialise();
}

void CTemplatePgFiles::SetControlsTextAndLoadObject() { FillFilesListCtrl(); }

bool CTemplatePgFiles::MayEdit() const { return CurrentSession().rights[kRightEdit] != 0; }

void CTemplatePgFiles::FillFilesListCtrl() {
  list_->clear();
  // -1 means no object, so the list stays empty and nothing is read.
  if (ObjectId() != -1) {
    for (const StoredFileRow& row : LoadFileList(ObjectId())) AddRow(row);
  }
  SortList();
  // After sorting, the first row shown becomes current and selected.
  if (QTreeWidgetItem* first = list_->topLevelItem(0)) {
    list_->setCurrentItem(first);
    first->setSelected(true);
  }
}

void CTemplatePgFiles::AddRow(const StoredFileRow& row) {
  auto* item = new QTreeWidgetItem;
  item->setText(0, platform::DecodeText(row.name));
  item->setText(1, platform::DecodeText(row.sizeText));
  item->setText(2, platform::DecodeText(row.date));
  item->setData(0, kFileIdRole, row.fileId);
  // Rows go in at the top; PutFile relies on this to find the new row before sorting.
  list_->insertTopLevelItem(0, item);
}

void CTemplatePgFiles::SortList() {
  const Qt::SortOrder order = ascending_ ? Qt::AscendingOrder : Qt::DescendingOrder;
  list_->sortItems(sortColumn_, order);
  list_->header()->setSortIndicator(sortColumn_, order);
}

void CTemplatePgFiles::OnHeaderClicked(int column) {
  // Clicking the sorted column flips its order, while another column starts ascending.
  if (column == sortColumn_) {
    ascending_ = !ascending_;
  } else {
    sortColumn_ = column;
    ascending_ = true;
  }
  SortList();
  // Both values are saved, so the next Initialise restores the same order.
  SaveUserSetting("filescols", sortColumn_);
  SaveUserSetting("filesasc", ascending_ ? 1 : 0);
}

void CTemplatePgFiles::OnContextMenu(const QPoint& at) {
  const QTreeWidgetItem* item = list_->itemAt(at);
  // Get and Delete appear only when the right click lands on a selected row, so they act on that
  // row.
  const bool onSelectedRow = item != nullptr && item->isSelected();
  QMenu menu(this);
  menu.setObjectName(QString::number(ids::kFilesMenu));
  auto add = [&](const QString& text, int command) {
    QAction* action = menu.addAction(text);
    action->setData(command);
    action->setObjectName(QString::number(command));
  };
  add(tr("Put File..."), ids::kFilesMenuPut);
  if (onSelectedRow) {
    add(tr("Get File..."), ids::kFilesMenuGet);
    menu.addSeparator();
    add(tr("Delete"), ids::kFilesMenuDelete);
  }
  platform::ApplyPaintTheme(GetThemeSetting(CurrentSession().settingsPath));
  QAction* chosen = platform::TrackPopupMenu(menu, list_->viewport()->mapToGlobal(at));
  if (chosen == nullptr) return;
  // The command is carried in the action's data; any other value does nothing.
  switch (chosen->data().toInt()) {
    case ids::kFilesMenuPut:
      return OnBnClickedPut();
    case ids::kFilesMenuGet:
      return OnBnClickedGet();
    case ids::kFilesMenuDelete:
      return OnBnClickedPwdTmplp3Btn2();
  }
}

void CTemplatePgFiles::OnBnClickedPut() {
  // Rights are checked again here, because the context menu and drops also lead to this method.
  if (!MayEdit()) {
    ShowWarning(LoadString(kMsgNoPrivileges));
    return;
  }
  QFileDialog dialog(this);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilters(platform::NameFiltersOf(LoadString(kAllFilesFilter)));
  if (platform::RunModal(dialog) != QDialog::Accepted) return;
  const QStringList files = dialog.selectedFiles();
  if (!files.isEmpty()) PutFile(PathOf(files.front()));
}

void CTemplatePgFiles::OnDropFiles(const QStringList& paths) {
  if (!MayEdit()) {
    ShowWarning(LoadString(kMsgNoPrivileges));
    return;
  }
  for (const QString& path : paths) {
    // Folders are skipped; each file gets its own Put and progress window, and a failed one does
    // not stop the rest.
    if (!QFileInfo(path).isDir()) PutFile(PathOf(path));
  }
}

void CTemplatePgFiles::PutFile(const std::string& path) {
  std::optional<StoredFileRow> row;
  {
    // The window closes when this block ends, before the list changes.
    ProgressWindow progress(kStrPutFileProgress, this);
    row = PutObjectFile(ObjectId(), path, progress.Function());
  }
  // After Cancel or a reported failure there is no row, and the list stays as it was.
  if (!row) return;
  AddRow(*row);
  // Taken before sorting, while the new row is still at index 0.
  QTreeWidgetItem* item = list_->topLevelItem(0);
  SortList();
  list_->setCurrentItem(item);
  item->setSelected(true);
}

void CTemplatePgFiles::OnBnClickedGet() {
  const int fileId = list_->SelectedFileId();
  if (fileId != -1) GetFile(fileId);
}

void CTemplatePgFiles::GetFile(int fileId) {
  QFileDialog dialog(this, Text(kStrChooseFolderTitle));
  dialog.setObjectName(QString::number(ids::kFilesFolderDialog));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setFileMode(QFileDialog::Directory);
  // Starts in the folder of the last successful Get.
  dialog.setDirectory(platform::DecodeText(ReadSettingString(kOptions, kGetFilePath, "")));
  if (platform::RunModal(dialog) != QDialog::Accepted) return;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return;
  const std::string folder = PathOf(chosen.front());

  // GetFile asks this only when the target exists; answering Yes replaces the file.
  auto mayReplace = [](const std::string& name) {
    return platform::MessageBox(LoadStringWith(kStrReplaceFileQuestion, name), kProductName,
                                platform::MB_YESNO | platform::MB_ICONWARNING) == platform::IDYES;
  };
  GetFileResult result;
  {
    ProgressWindow progress(kStrGetFileProgress, this);
    result = GetObjectFile(fileId, folder, mayReplace, progress.Function());
  }
  // Only a written file updates the remembered folder; Declined, Cancelled and Failed leave it as
  // it was.
  if (result == GetFileResult::Written) WriteSettingString(kOptions, kGetFilePath, folder);
}

void CTemplatePgFiles::OnBnClickedPwdTmplp3Btn2() {
  if (!MayEdit()) {
    ShowWarning(LoadString(kMsgNoPrivileges));
    return;
  }
  QTreeWidgetItem* item = list_->currentItem();
  const int fileId = list_->SelectedFileId();
  // Needs a current row that is also selected.
  if (item == nullptr || fileId == -1) return;
  if (platform::MessageBox(LoadStringWith(kStrDeleteFileQuestion, platform::EncodeText(item->text(0))),
                           kProductName, platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) {
    return;
  }
  // A failed delete was already reported, and the row stays.
  if (!DeleteObjectFile(fileId)) return;
  const int row = list_->indexOfTopLevelItem(item);
  delete list_->takeTopLevelItem(row);
  if (list_->topLevelItemCount() > 0) {
    // Selects the row that took the deleted one's place, or the new last row. Example: with five
    // rows, deleting index 1 selects the new index 1, the row that was below it; deleting index 4
    // selects index 3, now the last.
    QTreeWidgetItem* next = list_->topLevelItem(std::min(row, list_->topLevelItemCount() - 1));
    list_->setCurrentItem(next);
    next->setSelected(true);
  }
  list_->setFocus();
}

}  // namespace keyward
