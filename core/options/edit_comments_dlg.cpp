#include "core/options/edit_comments_dlg.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/frame/app.h"
#include "core/resources/pictures.h"
#include "platform/gui/modal.h"
#include "platform/gui/placement.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace keyward {

CEditCommentsDlg::CEditCommentsDlg(const std::string& text, QWidget* parent) : QDialog(parent) {
  setObjectName("370");
  setWindowTitle(tr("Edit Comments"));
  setWindowIcon(LoadIconResource(kIconComments));
  setSizeGripEnabled(true);
  box_ = new QPlainTextEdit(platform::DecodeText(text), this);
  box_->setObjectName("1103");
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName("1");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("2");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(box_, 1);
  layout->addWidget(buttons);
  resize(420, 300);
  platform::RestorePlacement(this, kPlacementName);
}

std::string CEditCommentsDlg::Text() const { return platform::EncodeText(box_->toPlainText()); }

void CEditCommentsDlg::done(int result) {
  platform::SavePlacement(this, kPlacementName);
  QDialog::done(result);
}

int RunEditComments(std::string& text, QWidget* parent) {
  if (!CPasswordManagerDLLApp::Instance().EnsureGui()) return platform::IDCANCEL;
  CEditCommentsDlg dialog(text, parent);
  if (platform::RunModal(dialog) != QDialog::Accepted) return platform::IDCANCEL;
  text = dialog.Text();
  return platform::IDOK;
}

}  // namespace keyward
