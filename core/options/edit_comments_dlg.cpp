/*
 * Shows a text in a resizable modal dialog, editable or read-only. RunEditComments copies the text
 * back to the caller only when the user confirms with OK in the editable form. The window's
 * placement is restored under kPlacementName when the dialog is built and saved again in done,
 * which Qt runs for every way the dialog closes.
 */
#include "core/options/edit_comments_dlg.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/frame/app.h"
#include "core/resources/ids.h"
#include "core/resources/pictures.h"
#include "platform/gui/modal.h"
#include "platform/gui/placement.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace keyward {

CEditCommentsDlg::CEditCommentsDlg(const std::string& text, QWidget* parent, bool readOnly)
    : QDialog(parent), readOnly_(readOnly) {
  setObjectName(QString::number(ids::kEditCommentsDialog));
  setWindowTitle(tr("Edit Comments"));
  setWindowIcon(LoadIconResource(kIconComments));
  setSizeGripEnabled(true);
  // The stored bytes are decoded for display here and encoded again by Text.
  box_ = new QPlainTextEdit(platform::DecodeText(text), this);
  box_->setObjectName(QString::number(ids::kEditCommentsText));
  box_->setReadOnly(readOnly);
  // Read-only, the dialog only closes.
  auto* buttons = new QDialogButtonBox(
      readOnly ? QDialogButtonBox::Close : QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // Only the editable form has an OK button. Close and Cancel both carry the kCancel object name.
  if (!readOnly) buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(ids::kOk));
  buttons->button(readOnly ? QDialogButtonBox::Close : QDialogButtonBox::Cancel)
      ->setObjectName(QString::number(ids::kCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box_, 1);
  layout->addWidget(buttons);
  resize(420, 300);
  // Runs after resize, so a saved placement replaces the default size of 420 by 300.
  platform::RestorePlacement(this, kPlacementName);
}

std::string CEditCommentsDlg::Text() const { return platform::EncodeText(box_->toPlainText()); }

// Saves the placement before closing, whether the dialog ends by OK, Cancel, Close or the window
// frame.
void CEditCommentsDlg::done(int result) {
  platform::SavePlacement(this, kPlacementName);
  QDialog::done(result);
}

int RunEditComments(std::string& text, QWidget* parent, bool readOnly) {
  if (!CPasswordManagerDLLApp::Instance().EnsureGui()) return platform::IDCANCEL;
  CEditCommentsDlg dialog(text, parent, readOnly);
  // A read-only run, or any close other than OK, returns Cancel and leaves the caller's text
  // unchanged.
  if (platform::RunModal(dialog) != QDialog::Accepted || readOnly) return platform::IDCANCEL;
  text = dialog.Text();
  return platform::IDOK;
}

}  // namespace keyward
