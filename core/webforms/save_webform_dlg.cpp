/*
 * Shows the Save Web Form dialog and carries out the user's choice. The constructor builds the
 * widgets and fills the name choices (page title and host), the visible folders and the site's
 * stored web forms. It then may add an "Add this step" check box when the page is a new step of
 * stepTarget. accept chooses one path: add a step when the box is checked, save a new object when
 * no list row is selected, or overwrite the selected one after asking. Every path but a new save
 * needs the edit right. Every close goes through done, which saves the window placement;
 * RunSaveWebFormDialog reduces the result to three values.
 */
#include "core/webforms/save_webform_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyledItemDelegate>

#include "core/db/objects.h"
#include "core/db/report.h"
#include "core/frame/app.h"
#include "core/frame/session.h"
#include "core/frame/settings.h"
#include "core/logon/rights.h"
#include "core/resources/ids.h"
#include "core/resources/pictures.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"
#include "core/webforms/save_webform.h"
#include "core/webforms/url_parts.h"
#include "core/webforms/webform_actions.h"
#include "core/webforms/webform_lists.h"
#include "core/webforms/webforms_list.h"
#include "platform/gui/look.h"
#include "platform/gui/modal.h"
#include "platform/gui/placement.h"
#include "platform/gui/popup_menu.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace keyward {
namespace {

constexpr int kCmdOpen = 32787;
constexpr int kCmdDelete = 32923;
// The item data role holding a folder's depth, set by FillFolderBox and read by IndentDelegate.
constexpr int kIndentRole = Qt::UserRole + 1;

// Loads a string resource and decodes it to a QString.
QString Text(int stringId) { return platform::DecodeText(LoadString(stringId)); }

// Draws a folder entry moved right by its depth.
class IndentDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem shifted(option);
    // The left edge moves 12 pixels per level: a folder at depth 2 starts 24 pixels in.
    shifted.rect.adjust(index.data(kIndentRole).toInt() * 12, 0, 0, 0);
    QStyledItemDelegate::paint(painter, shifted, index);
  }
};

}  // namespace

CSaveWebFormDlg::CSaveWebFormDlg(const std::string& title, const std::string& address,
                                 dom::IWebBrowser2* browser, int stepTarget, QWidget* parent)
    : QDialog(parent), address_(address), browser_(browser) {
  setObjectName(QString::number(ids::kSaveWebFormDialog));
  setWindowTitle(tr("Save Web Form"));
  setWindowIcon(LoadIconResource(kIconWebForm));
  setSizeGripEnabled(true);

  auto* nameLabel = new QLabel(tr("&Name:"), this);
  nameLabel->setObjectName(QString::number(ids::kSaveWebFormNameLabel));
  name_ = new QComboBox(this);
  name_->setObjectName(QString::number(ids::kSaveWebFormName));
  name_->setEditable(true);
  // Typed names are never added as items; SaveNew reads currentText, which holds what was typed.
  name_->setInsertPolicy(QComboBox::NoInsert);
  nameLabel->setBuddy(name_);
  auto* folderLabel = new QLabel(tr("&Folder:"), this);
  folderLabel->setObjectName(QString::number(ids::kSaveWebFormFolderLabel));
  folders_ = new QComboBox(this);
  folders_->setObjectName(QString::number(ids::kSaveWebFormFolders));
  folders_->setItemDelegate(new IndentDelegate(folders_));
  folderLabel->setBuddy(folders_);
  auto* listLabel = new QLabel(tr("&Web forms of this site:"), this);
  listLabel->setObjectName(QString::number(ids::kSaveWebFormListLabel));
  list_ = new CWebFormsListCtrl(this);
  list_->setObjectName(QString::number(ids::kSaveWebFormList));
  // Sorting stays off, so rows keep the order ListSiteWebForms returns.
  list_->setSortingEnabled(false);
  // The right click reaches OnContextMenu through customContextMenuRequested instead of a default
  // menu.
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setHeaderLabels({Text(240), Text(241)});
  // The date always whole, the subject filling the rest of the width.
  list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  list_->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
  listLabel->setBuddy(list_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(ids::kOk));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(ids::kCancel));

  auto* layout = new QGridLayout(this);
  // Rows start at 1, so row 0 stays free for the step check box that may be added later.
  layout->addWidget(nameLabel, 1, 0);
  layout->addWidget(name_, 2, 0);
  layout->addWidget(folderLabel, 3, 0);
  layout->addWidget(folders_, 4, 0);
  layout->addWidget(listLabel, 5, 0);
  layout->addWidget(list_, 6, 0);
  layout->addWidget(buttons, 7, 0);
  layout->setRowStretch(6, 1);

  connect(buttons, &QDialogButtonBox::accepted, this, &CSaveWebFormDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // A double click selects the row and goes through accept like OK, so the same rights check and
  // confirmation apply.
  connect(list_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    list_->setCurrentItem(item);
    accept();
  });
  connect(list_, &QWidget::customContextMenuRequested, this, &CSaveWebFormDlg::OnContextMenu);

  // The step offer comes last because ShowStepChoice enables or disables the name, folder and list
  // widgets filled here.
  FillNameBox(title);
  FillFolderBox();
  FillWebFormsList();
  OfferStep(stepTarget);
  if (step_ != nullptr) {
    // Read first, reached first, and where the focus starts.
    layout->addWidget(step_, 0, 0);
    setTabOrder(step_, name_);
    step_->setFocus();
  }
  resize(420, 380);
  // Restored after the default size, so a saved placement takes precedence over 420 by 380.
  platform::RestorePlacement(this, kPlacementName);
}

void CSaveWebFormDlg::FillNameBox(const std::string& title) {
  QStringList entries;
  // The title and the host are offered and sorted, so item 0 is the alphabetically first, not
  // always the title: "Sign in" comes before "site.example".
  entries << platform::DecodeText(title);
  const std::string host = webforms::HostOfAddress(address_);
  // HostOfAddress gives an empty host for an address it cannot parse, and then only the title is
  // offered.
  if (!host.empty()) entries << platform::DecodeText(host);
  entries.sort();
  name_->addItems(entries);
  name_->setCurrentIndex(0);
}

void CSaveWebFormDlg::FillFolderBox() {
  platform::ImageList pictures = LoadImageStrip(ImageStrip::FolderPictures);
  // Object icons are appended after the folder pictures, and folder.iconOpen indexes the combined
  // strip.
  pictures.Append(LoadImageStrip(ImageStrip::ObjectIcons));
  for (const FolderEntry& folder : ListVisibleFolders(CurrentSession().userId)) {
    // The folder id is kept as item data, which SaveNew reads through currentData.
    folders_->addItem(pictures.Icon(folder.iconOpen), platform::DecodeText(folder.name), folder.folderId);
    folders_->setItemData(folders_->count() - 1, folder.indent, kIndentRole);
  }
  // With no folders nothing is current, and SaveNew's currentData().toInt() then gives 0.
  folders_->setCurrentIndex(folders_->count() ? 0 : -1);
}

void CSaveWebFormDlg::FillWebFormsList() {
  // Without an address there is no site to list, and the list is neither cleared nor filled.
  if (address_.empty()) return;
  list_->clear();
  const QIcon icon = LoadIconResource(kIconWebForm);
  for (const SiteWebFormRow& row : ListSiteWebForms(address_)) {
    list_->AddRow(row.objectId, icon, platform::DecodeText(row.name), platform::DecodeText(row.modified));
  }
}

void CSaveWebFormDlg::OfferStep(int objectId) {
  const Session& session = CurrentSession();
  // With no target, or when the page holds no new step, step_ stays null and stepTarget_ stays -1,
  // so accept never takes the step path.
  if (objectId == -1 || !IsNewWebFormStep(browser_, objectId, session.databasePath, session.userKey)) return;
  std::string name;
  try {
    db::Database db(session.databasePath);
    // Field 1 holds the name that InsertWebFormObject writes; if it cannot be read, no step is
    // offered.
    name = db::ReadFieldValue(db, objectId, 1, session.userKey);
  } catch (const db::DbException&) {
    return;
  }
  stepTarget_ = objectId;
  step_ = new QCheckBox(tr("&Add this step to %1").arg(platform::DecodeText(name)), this);
  step_->setObjectName(QString::number(ids::kSaveWebFormStep));
  step_->setChecked(true);
  connect(step_, &QCheckBox::toggled, this, &CSaveWebFormDlg::ShowStepChoice);
  // The box was checked before the connection was made, so toggled did not fire, and the widgets
  // are set once here.
  ShowStepChoice();
}

// A step goes into the web form named: the name, folder and list are for a
// web form of its own.
void CSaveWebFormDlg::ShowStepChoice() {
  // The name, folder and list stay usable only when no step box exists or it is unchecked.
  const bool own = step_ == nullptr || !step_->isChecked();
  name_->setEnabled(own);
  folders_->setEnabled(own);
  list_->setEnabled(own);
}

bool CSaveWebFormDlg::SaveNew() {
  const std::string name = platform::EncodeText(name_->currentText());
  // The dialog stays open for a correction: notices, not failures.
  if (name.empty()) {
    // A warning leaves the dialog open for a correction; SaveNewWebForm would otherwise report the
    // same empty name itself.
    ShowWarning(LoadString(kStrSubjectEmpty));
    return false;
  }
  const Session& session = CurrentSession();
  // SaveNewWebForm shows its own errors and returns -1, so only a positive id counts as saved.
  return SaveNewWebForm(browser_, name, address_, folders_->currentData().toInt(), session.databasePath,
                        session.userKey, session.userId) > 0;
}

void CSaveWebFormDlg::accept() {
  if (step_ != nullptr && step_->isChecked()) {
    // Adding a step is editing that web form.
    if (CurrentSession().rights[kRightEdit] == 0) {
      ShowWarning(LoadString(kMsgNoPrivileges));
      return;
    }
    const Session& session = CurrentSession();
    // AddWebFormStep returns 0 after showing why, and the dialog then stays open.
    if (AddWebFormStep(browser_, stepTarget_, session.databasePath, session.userKey, session.userId) > 0) {
      done(kStepAdded);
    }
    return;
  }
  // -1 means no row is selected, which makes this a new object.
  const int objectId = list_->SelectedObjectId();
  if (objectId == -1) {
    if (SaveNew()) done(kSavedNew);
    return;
  }
  // Overwriting is editing.
  if (CurrentSession().rights[kRightEdit] == 0) {
    ShowWarning(LoadString(kMsgNoPrivileges));
    return;
  }
  const std::string name = platform::EncodeText(list_->SelectedText(0));
  // Anything but Yes leaves the dialog open with nothing written.
  if (platform::MessageBox(LoadStringWith(kStrOverwriteWebForm, name), kProductName,
                           platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES) {
    return;
  }
  const Session& session = CurrentSession();
  if (OverwriteWebForm(browser_, objectId, address_, session.databasePath, session.userKey, session.userId)) {
    // An overwrite closes with kNotNew, the same result the caller sees for Cancel.
    done(kNotNew);
  }
}

void CSaveWebFormDlg::OnContextMenu(const QPoint& at) {
  QTreeWidgetItem* item = list_->itemAt(at);
  if (item == nullptr) return;
  list_->setCurrentItem(item);
  QMenu menu(this);
  menu.setObjectName(QString::number(ids::kSaveWebFormMenu));
  menu.addAction(Text(kCmdOpen))->setData(kCmdOpen);
  menu.addAction(Text(kCmdDelete))->setData(kCmdDelete);
  // The theme from the settings file is applied before the menu appears.
  platform::ApplyPaintTheme(GetThemeSetting(GetIniFilePath()));
  // TrackPopupMenu returns null when the menu is dismissed without a choice.
  if (QAction* chosen = platform::TrackPopupMenu(menu, list_->viewport()->mapToGlobal(at))) {
    OnCommand(chosen->data().toInt());
  }
}

void CSaveWebFormDlg::OnCommand(int command) {
  const int objectId = list_->SelectedObjectId();
  if (objectId == -1) return;
  if (command == kCmdOpen) {
    // The list is filled again only when OpenWebFormObject returns true.
    if (OpenWebFormObject(objectId)) FillWebFormsList();
  } else if (command == kCmdDelete) {
    // The row is removed only when the deletion succeeds, so a failed or refused delete leaves the
    // list unchanged.
    if (DeleteWebFormObject(objectId, platform::EncodeText(list_->SelectedText(0)), true,
                            " in function CSaveWebFormDlg::OnDelete.")) {
      list_->RemoveSelectedRow();
    }
  }
}

void CSaveWebFormDlg::done(int result) {
  // Cancel also passes through here, since QDialog::reject calls done, so the placement is saved
  // on every close.
  platform::SavePlacement(this, kPlacementName);
  QDialog::done(result);
}

int RunSaveWebFormDialog(const std::string& title, const std::string& address, dom::IWebBrowser2* browser,
                         int stepTarget) {
  // Without a GUI the dialog is never shown, and the caller gets kNotNew.
  if (!CPasswordManagerDLLApp::Instance().EnsureGui()) return CSaveWebFormDlg::kNotNew;
  CSaveWebFormDlg dialog(title, address, browser, stepTarget);
  const int result = platform::RunModal(dialog);
  // Cancel's QDialog::Rejected (0) and kNotNew both become 2.
  return result == CSaveWebFormDlg::kSavedNew || result == CSaveWebFormDlg::kStepAdded
             ? result
             : CSaveWebFormDlg::kNotNew;
}

}  // namespace keyward
