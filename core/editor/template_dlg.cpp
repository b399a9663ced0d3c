#include "core/editor/template_dlg.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "core/db/names.h"
#include "core/db/objects.h"
#include "core/editor/editor_pages.h"
#include "core/editor/fields_page_data.h"
#include "core/editor/template_tab.h"
#include "core/frame/app.h"
#include "core/frame/constants.h"
#include "core/frame/session.h"
#include "core/resources/ids.h"
#include "core/resources/pictures.h"
#include "platform/gui/modal.h"
#include "platform/gui/placement.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace keyward {

// The command Ctrl+Tab sends.
constexpr int kCmdNextPage = 59163;

CTemplateDlg::CTemplateDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(ids::kEditorDialog));
  setSizeGripEnabled(true);
  tabs_ = new CTemplateTab(this);
  buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons_->button(QDialogButtonBox::Ok)->setObjectName(QString::number(ids::kOk));
  buttons_->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(ids::kCancel));
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &CTemplateDlg::CancelAsked);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_, 1);
  layout->addWidget(buttons_);

  auto* nextPage = new QAction(this);
  nextPage->setObjectName(QString::number(kCmdNextPage));
  nextPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
  nextPage->setShortcutContext(Qt::WindowShortcut);
  connect(nextPage, &QAction::triggered, tabs_, &CTemplateTab::OnCtrlTab);
  addAction(nextPage);
}

namespace {

// The first box of a page in its tab order that takes typed text.
QWidget* FirstInput(QWidget* page) {
  if (page == nullptr) return nullptr;
  // Boxes made when the page loads join the window's chain at its end, not
  // next to the page: the whole chain is walked.
  for (QWidget* w = page->nextInFocusChain(); w != nullptr && w != page; w = w->nextInFocusChain()) {
    if (!page->isAncestorOf(w)) continue;
    const bool typed = qobject_cast<QLineEdit*>(w) != nullptr || qobject_cast<QPlainTextEdit*>(w) != nullptr;
    if (typed && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) return w;
  }
  return nullptr;
}

}  // namespace

void CTemplateDlg::Initialise() {
  if (isNew) {
    sequenceBefore_ = db::ReadObjectSequence(CurrentSession().databasePath);
    objectId = CreateNewObject(templateId, folderId);
  }
  if (const EditorLayout* layout = FindEditorLayout(templateId)) {
    setMinimumSize(layout->minWidth, layout->minHeight);
    placementName_ = layout->placementName;
    if (layout->iconId != kTemplateOwnIcon) {
      setWindowIcon(LoadIconResource(layout->iconId));
    } else if (const int icon = FindTemplateIcon(templateId); icon >= 0) {
      setWindowIcon(LoadImageStrip(ImageStrip::ObjectIcons).Icon(icon));
    }
  }
  tabs_->BuildPages(templateId, objectId);
  // Every tab's caption in full: no page hides behind the scroll arrows at
  // the default size.
  const int tabsWidth = tabs_->tabBar()->sizeHint().width() + 2 * layout()->contentsMargins().left() + 8;
  setMinimumWidth(std::max(minimumWidth(), tabsWidth));
  // Never smaller than the pages need, whatever size was remembered.
  setMinimumSize(minimumSize().expandedTo(minimumSizeHint()));
  resize(sizeHint().expandedTo(minimumSize()));
  if (placementName_ != nullptr) platform::RestorePlacement(this, placementName_);
  setWindowTitle(platform::DecodeText(GetTemplateName(templateId, CurrentSession().databasePath)));
  // Typing starts in the first page's first box, not on the tabs.
  if (QWidget* first = FirstInput(tabs_->currentWidget())) first->setFocus(Qt::OtherFocusReason);
}

bool CTemplateDlg::HasEdits() const {
  for (const CTemplatePage* page : tabs_->Pages()) {
    if (page->Edited()) return true;
  }
  return false;
}

void CTemplateDlg::CancelAsked() {
  if (HasEdits() && platform::MessageBox("Discard the changes made to this object?", kProductName,
                                         platform::MB_YESNO | platform::MB_ICONQUESTION |
                                             platform::MB_DEFBUTTON2) != platform::IDYES) {
    return;
  }
  reject();
}

void CTemplateDlg::keyPressEvent(QKeyEvent* event) {
  // Esc asks first when something was typed; a reject from elsewhere (Lock,
  // the end of the session) never does.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    CancelAsked();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CTemplateDlg::done(int result) {
  if (result == QDialog::Accepted) {
    // Nothing is written unless every page holds acceptable values.
    for (CTemplatePage* page : tabs_->Pages()) {
      if (!page->ValidateObject()) {
        tabs_->setCurrentWidget(page);
        return;
      }
    }
    okFlag = 1;
    for (CTemplatePage* page : tabs_->Pages()) {
      page->SaveObject(isNew);
      if (page->Changed()) changed = 1;
    }
  } else if (isNew) {
    DeleteNewObject(objectId, sequenceBefore_);
  }
  if (placementName_ != nullptr) platform::SavePlacement(this, placementName_);
  QDialog::done(result);
}

EditorOutcome RunObjectEditor(int templateId, int objectId, int isNew, int folderId) {
  EditorOutcome outcome{2, objectId, 0};
  if (!CPasswordManagerDLLApp::Instance().EnsureGui()) return outcome;
  CTemplateDlg dialog;
  dialog.templateId = templateId;
  dialog.objectId = objectId;
  dialog.isNew = isNew;
  dialog.folderId = folderId;
  dialog.Initialise();
  const int result = platform::RunModal(dialog);
  return {result == QDialog::Accepted ? 1 : 2, dialog.objectId, dialog.changed};
}

}  // namespace keyward
