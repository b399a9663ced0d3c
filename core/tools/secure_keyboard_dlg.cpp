/*
 * Runs the Keyboard dialog: an on-screen key panel that types into a line edit, a Bs button that
 * deletes through the panel, and a Show text box that switches the edit between masked and plain.
 * Whether text is shown is kept under showp2 in the general section of the ini file, and it is
 * read both at start and on each toggle. RunSecureKeyboard hands the edited text back only on OK.
 */
#include "core/tools/secure_keyboard_dlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/frame/constants.h"
#include "core/frame/settings.h"
#include "core/resources/ids.h"
#include "core/tools/secure_keyboard_panel.h"
#include "platform/gui/dialog_units.h"
#include "platform/gui/edit_box.h"
#include "platform/gui/modal.h"

namespace keyward {
namespace {

constexpr char kShowTextKey[] = "showp2";

QPushButton* MakeButton(const QString& text, int id, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::number(id));
  return button;
}

int ReadShowText() {
  // Points the settings at the ini file before each read; an unset value defaults to 1, which
  // means shown.
  SetSettingsFile(GetIniFilePath());
  return ReadSettingInt(kSectionGeneral, kShowTextKey, 1);
}

}  // namespace

CSecureKeyboardDlg::CSecureKeyboardDlg(const QString& text, QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(ids::kSecureKeyboardDialog));
  setWindowTitle(QStringLiteral("Keyboard"));

  keys_ = new SecureKeyboardPanel(this);
  text_ = new QLineEdit(text, this);
  text_->setObjectName(QString::number(ids::kKeyboardText));
  // The panel's keys act on this line edit.
  keys_->SetTarget(text_);
  // Backspace is a key like the others: it never takes the focus.
  backspace_ = MakeButton(QStringLiteral("Bs"), ids::kKeyboardBackspace, this);
  backspace_->setFocusPolicy(Qt::NoFocus);
  // Enter stays with OK, the default button.
  backspace_->setAutoDefault(false);
  showText_ = new QCheckBox(QStringLiteral("Show text"), this);
  showText_->setObjectName(QString::number(ids::kKeyboardShowText));
  QPushButton* ok = MakeButton(QStringLiteral("OK"), ids::kOk, this);
  QPushButton* cancel = MakeButton(QStringLiteral("Cancel"), ids::kCancel, this);
  ok->setDefault(true);
  cancel->setAutoDefault(false);

  auto* textRow = new QHBoxLayout;
  textRow->addWidget(text_, 1);
  textRow->addWidget(backspace_);
  auto* buttonRow = new QHBoxLayout;
  buttonRow->addWidget(showText_);
  buttonRow->addStretch(1);
  buttonRow->addWidget(ok);
  buttonRow->addWidget(cancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(keys_, 1);
  layout->addLayout(textRow);
  layout->addLayout(buttonRow);

  connect(backspace_, &QPushButton::clicked, this, &CSecureKeyboardDlg::OnBnClickedBs);
  connect(showText_, &QCheckBox::clicked, this, &CSecureKeyboardDlg::OnBnClickedShowText);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

  ApplyShowText(ReadShowText() != 0);
  // Its designed size: 231 by 154 dialog units.
  resize(platform::DialogUnitsToPixels(*this, 231, 154).expandedTo(minimumSizeHint()));
  text_->setFocus();
}

CSecureKeyboardDlg::~CSecureKeyboardDlg() {
  // The text is usually a password: do not leave it in the box's buffers.
  text_->setText(QString());
}

void CSecureKeyboardDlg::setVisible(bool visible) {
  QDialog::setVisible(visible);
  // Showing focuses the box as if tabbed to, which selects its text. Keys
  // add to the text: the caret waits at its end, with nothing selected that
  // a first click would replace.
  if (visible) text_->end(false);
}

QString CSecureKeyboardDlg::Text() const { return text_->text(); }

void CSecureKeyboardDlg::OnBnClickedBs() { keys_->PressBackspace(); }

void CSecureKeyboardDlg::OnBnClickedShowText() {
  // Flips the stored value rather than reading the checkbox. ApplyShowText then sets the checkbox
  // to match, so the checkbox and the file stay in agreement.
  const int shown = ReadShowText() == 0 ? 1 : 0;
  WriteSettingInt(kSectionGeneral, kShowTextKey, shown);
  ApplyShowText(shown != 0);
  // Focus returns to the text so the next keys act on it.
  text_->setFocus();
}

void CSecureKeyboardDlg::ApplyShowText(bool shown) {
  // The text is masked when it is not shown.
  platform::SetPasswordStyle(text_, !shown);
  showText_->setChecked(shown);
}

bool RunSecureKeyboard(QString& text, QWidget* parent) {
  CSecureKeyboardDlg dialog(text, parent);
  // On Cancel or the close box, text is left as the caller passed it.
  if (platform::RunModal(dialog) != QDialog::Accepted) return false;
  text = dialog.Text();
  return true;
}

}  // namespace keyward
