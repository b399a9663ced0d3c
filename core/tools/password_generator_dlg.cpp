/*
 * Builds and runs the Password Generator dialog on top of the functions in password_generator.h.
 * The dialog keeps its own copy of the settings, the strength text and the current password in
 * members. StoreData copies the controls into those members, and ShowData writes them back,
 * raising showing_ while it does so that the length box's change signal ignores ShowData's own
 * writes. Each user change to a class or the length runs StoreData, recomputes the strength,
 * re-applies the Generate rule and shows the result. RunPasswordGeneratorDialog saves the settings
 * and reads the password after the modal loop, before the destructor wipes the box.
 */
#include "core/tools/password_generator_dlg.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "core/frame/constants.h"
#include "core/frame/secret_clipboard.h"
#include "core/frame/settings.h"
#include "core/options/help.h"
#include "core/resources/ids.h"
#include "core/resources/pictures.h"
#include "platform/gui/dialog_units.h"
#include "platform/gui/look.h"
#include "platform/gui/modal.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace keyward {
namespace {

// The help topic that OnHelp passes to ShowHelpContext, whether it is reached by the help button
// or by the help key.
constexpr int kHelpContext = 1310;

// The length box with its arrows: the text stays as typed ("00" is not
// "0"), digits only and no more than kMaxGeneratorLength; the arrows step
// the number it reads as.
class LengthSpinBox : public QAbstractSpinBox {
 public:
  explicit LengthSpinBox(QWidget* parent) : QAbstractSpinBox(parent) {
    setObjectName(QString::number(ids::kGeneratorLengthSpin));
    lineEdit()->setObjectName(QString::number(ids::kGeneratorLength));
    // Five characters hold the largest length, "10000"; validate enforces the same bound on the
    // value.
    lineEdit()->setMaxLength(5);
    // Text that fails validate when editing ends goes back to the last text that passed.
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
  }

  QLineEdit* Edit() const { return lineEdit(); }

  // Each keystroke is refused outright, never marked intermediate, when it gives more than five
  // characters, a non-digit or a value above kMaxGeneratorLength. Leading zeros and the empty text
  // pass: "00500" is kept as typed, "10001" is refused, and "" converts to 0 and is accepted.
  QValidator::State validate(QString& input, int&) const override {
    if (input.size() > 5) return QValidator::Invalid;
    for (const QChar c : input) {
      if (c < QLatin1Char('0') || c > QLatin1Char('9')) return QValidator::Invalid;
    }
    return input.toInt() <= kMaxGeneratorLength ? QValidator::Acceptable : QValidator::Invalid;
  }

  // Steps from the number the text reads as and writes that number back without leading zeros,
  // clamped to 0..kMaxGeneratorLength. For example, "007" stepped up becomes "8", and 10000
  // stepped up stays 10000. Selecting all lets the next typed digits replace the value.
  void stepBy(int steps) override {
    const int value = std::clamp(Value() + steps, 0, kMaxGeneratorLength);
    lineEdit()->setText(QString::number(value));
    selectAll();
  }

  QSize sizeHint() const override {
    QSize hint = QAbstractSpinBox::sizeHint();
    // The width is six digit widths for the text plus room for the arrow buttons, taken as twice
    // the box's height.
    hint.setWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 2 * hint.height());
    return hint;
  }
  // The layout never shrinks the box below the room it needs for its text and arrows.
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  // Down is disabled at 0 and up at kMaxGeneratorLength, judged on the same reading of the text
  // that stepBy uses.
  StepEnabled stepEnabled() const override {
    StepEnabled enabled = StepNone;
    if (Value() > 0) enabled |= StepDownEnabled;
    if (Value() < kMaxGeneratorLength) enabled |= StepUpEnabled;
    return enabled;
  }

 private:
  // Reads the text through GeneratorLength, so "", "0" and "00" all read as 0.
  int Value() const { return GeneratorLength(lineEdit()->text().toStdString()); }
};

QCheckBox* MakeCheckBox(const QString& text, int id, QWidget* parent) {
  auto* box = new QCheckBox(text, parent);
  box->setObjectName(QString::number(id));
  return box;
}

QPushButton* MakeButton(const QString& text, int id, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::number(id));
  // Not auto-default, so a button that has the focus does not take Enter away from the dialog's
  // default button (Generate or OK).
  button->setAutoDefault(false);
  return button;
}

QPushButton* MakeIconButton(int iconId, const QString& name, int id, QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::number(id));
  button->setAutoDefault(false);
  button->setIcon(LoadIconResource(iconId));
  button->setIconSize(QSize(16, 16));
  // The button has no caption, so its name serves as both the tooltip and the accessible name.
  button->setToolTip(name);
  button->setAccessibleName(name);
  return button;
}

}  // namespace

CPasswordGeneratorDlg::CPasswordGeneratorDlg(const std::string& settingsPath, bool freeStanding,
                                             QWidget* parent)
    : QDialog(parent), settingsPath_(settingsPath), freeStanding_(freeStanding) {
  // The look setting decides how the dialog is drawn.
  platform::ApplyPaintTheme(GetThemeSetting(GetIniFilePath()));
  setObjectName(QString::number(ids::kGeneratorDialog));
  setWindowTitle(QStringLiteral("Password Generator"));

  auto* group = new QGroupBox(QStringLiteral("Password Contains"), this);
  upperCase_ = MakeCheckBox(QStringLiteral("&Upper case letters (A-Z)"), ids::kGeneratorUpperCase, group);
  lowerCase_ = MakeCheckBox(QStringLiteral("&Lower case letters (a-z)"), ids::kGeneratorLowerCase, group);
  numbers_ = MakeCheckBox(QStringLiteral("&Numbers (0-9)"), ids::kGeneratorNumbers, group);
  special_ = MakeCheckBox(QStringLiteral("&Special symbols (#$%...)"), ids::kGeneratorSpecial, group);
  auto* classes = new QVBoxLayout(group);
  classes->addWidget(upperCase_);
  classes->addWidget(lowerCase_);
  classes->addWidget(numbers_);
  classes->addWidget(special_);

  auto* lengthLabel = new QLabel(QStringLiteral("L&ength"), this);
  auto* spin = new LengthSpinBox(this);
  length_ = spin->Edit();
  lengthLabel->setBuddy(spin);
  strengthLabel_ = new QLabel(this);
  strengthLabel_->setObjectName(QString::number(ids::kGeneratorStrength));
  // Room for the longest strength ("61898 bit") without the row moving.
  strengthLabel_->setMinimumWidth(
      strengthLabel_->fontMetrics().horizontalAdvance(QStringLiteral("000000 bit")));

  passwordBox_ = new QComboBox(this);
  passwordBox_->setObjectName(QString::number(ids::kGeneratorPassword));
  // Editable, so StoreData takes whatever the user typed or changed as the current password, and
  // OnCopy and PasswordText work with that text.
  passwordBox_->setEditable(true);
  // The list holds what was generated; Enter in the box is the dialog's.
  passwordBox_->setInsertPolicy(QComboBox::NoInsert);
  // Fixed pitch tells 0 from O and l from 1.
  passwordBox_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  // Room for a 24-character password without scrolling.
  passwordBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  passwordBox_->setMinimumContentsLength(24);
  // Long passwords in the drop-down list are cut at the right with an ellipsis.
  passwordBox_->view()->setTextElideMode(Qt::ElideRight);
  passwordBox_->lineEdit()->setAccessibleName(QStringLiteral("Password"));
  QPushButton* copy = MakeIconButton(kIconCopy, QStringLiteral("Copy"), ids::kGeneratorCopy, this);

  generate_ = MakeButton(QStringLiteral("&Generate"), ids::kGeneratorGenerate, this);
  ok_ = MakeButton(QStringLiteral("OK"), ids::kOk, this);
  QPushButton* cancel = MakeButton(QStringLiteral("Cancel"), ids::kCancel, this);
  QPushButton* help = MakeIconButton(kIconHelp, QStringLiteral("Help"), ids::kGeneratorHelp, this);

  auto* lengthRow = new QHBoxLayout;
  lengthRow->addWidget(lengthLabel);
  lengthRow->addWidget(spin);
  // A gap of 8 horizontal dialog units separates the length box from the strength text.
  lengthRow->addSpacing(platform::DialogUnitsToPixels(*this, 8, 0).width());
  lengthRow->addWidget(strengthLabel_);
  lengthRow->addStretch(1);
  auto* passwordRow = new QHBoxLayout;
  passwordRow->addWidget(passwordBox_, 1);
  passwordRow->addWidget(copy);
  // Free-standing, Generate takes the place of the hidden OK button.
  auto* buttons = new QVBoxLayout;
  if (freeStanding_) {
    buttons->addWidget(generate_);
    buttons->addWidget(cancel);
    buttons->addWidget(ok_);
    // OK stays connected to accept() while hidden; in this mode accept() generates instead of
    // closing.
    ok_->hide();
    generate_->setDefault(true);
  } else {
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    // A gap of 6 vertical dialog units sets Generate apart from OK and Cancel.
    buttons->addSpacing(platform::DialogUnitsToPixels(*this, 0, 6).height());
    buttons->addWidget(generate_);
    ok_->setDefault(true);
  }
  buttons->addStretch(1);
  auto* grid = new QGridLayout(this);
  grid->addWidget(group, 0, 0);
  grid->addLayout(buttons, 0, 1);
  grid->addLayout(lengthRow, 1, 0);
  grid->addLayout(passwordRow, 2, 0);
  grid->addWidget(help, 2, 1, Qt::AlignRight);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(0, 1);
  setTabOrder(upperCase_, lowerCase_);
  setTabOrder(lowerCase_, numbers_);
  setTabOrder(numbers_, special_);
  setTabOrder(special_, spin);
  setTabOrder(spin, passwordBox_);
  setTabOrder(passwordBox_, copy);
  // The buttons as they stand in their column.
  if (freeStanding_) {
    setTabOrder(copy, generate_);
    setTabOrder(generate_, cancel);
  } else {
    setTabOrder(copy, ok_);
    setTabOrder(ok_, cancel);
    setTabOrder(cancel, generate_);
  }
  // Help comes after the last button of the column in either mode.
  setTabOrder(freeStanding_ ? cancel : generate_, help);

  // These connect clicked, not toggled. ShowData's setChecked does not emit clicked, so
  // OnClassClicked runs only on user clicks and needs no showing_ guard.
  for (QCheckBox* box : {upperCase_, lowerCase_, numbers_, special_})
    connect(box, &QCheckBox::clicked, this, &CPasswordGeneratorDlg::OnClassClicked);
  // textChanged fires for the user's typing, for the arrows' setText and for ShowData alike;
  // OnLengthChanged filters out the last of these.
  connect(length_, &QLineEdit::textChanged, this, &CPasswordGeneratorDlg::OnLengthChanged);
  // activated fires when the user picks an entry from the list.
  connect(passwordBox_, &QComboBox::activated, this, &CPasswordGeneratorDlg::OnPasswordChosen);
  connect(copy, &QPushButton::clicked, this, &CPasswordGeneratorDlg::OnCopy);
  connect(generate_, &QPushButton::clicked, this, &CPasswordGeneratorDlg::OnGenerate);
  connect(ok_, &QPushButton::clicked, this, &CPasswordGeneratorDlg::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, &CPasswordGeneratorDlg::OnHelp);

  settings_ = LoadGeneratorSettings(settingsPath_);
  strength_ = QString::fromStdString(StrengthText(settings_));
  // This first ShowData sets the length text, which emits textChanged. initialised_ is still false
  // at that point, so OnLengthChanged ignores the signal. The Generate rule is applied only once
  // the controls hold the loaded settings.
  ShowData();
  initialised_ = true;
  ApplyGenerateRule();
  // The designed size: 221 by 115 dialog units.
  resize(platform::DialogUnitsToPixels(*this, 221, 115).expandedTo(minimumSizeHint()));
  (freeStanding_ ? static_cast<QWidget*>(generate_) : upperCase_)->setFocus();
}

CPasswordGeneratorDlg::~CPasswordGeneratorDlg() {
  // Generated passwords are secrets: leave none in the box's buffers.
  showing_ = true;
  // With showing_ raised, handlers that check it treat these writes as the dialog's own. The list
  // of generated entries and the edit text are emptied, and password_ is overwritten in place with
  // zeros.
  passwordBox_->clear();
  passwordBox_->clearEditText();
  password_.fill(QChar(0));
}

std::string CPasswordGeneratorDlg::PasswordText() const {
  // Reads the box rather than password_, so text typed after the last StoreData still counts. It
  // must be called before the destructor clears the box.
  return platform::EncodeText(passwordBox_->currentText());
}

void CPasswordGeneratorDlg::SaveOnClose() {
  // StoreData runs first, so the settings written are the ones the controls show at close, even
  // after Cancel.
  StoreData();
  SaveGeneratorSettings(settingsPath_, settings_);
}

void CPasswordGeneratorDlg::accept() {
  // When free-standing, the dialog never closes as accepted. Enter or OK generates if Generate is
  // enabled and otherwise does nothing, so only Cancel, Escape or the close box end the dialog.
  if (freeStanding_) {
    if (generate_->isEnabled()) OnGenerate();
    return;
  }
  QDialog::accept();
}

void CPasswordGeneratorDlg::keyPressEvent(QKeyEvent* event) {
  // HelpContents is the platform's help key sequence, so it opens help in the same way the help
  // button does.
  if (event->matches(QKeySequence::HelpContents)) {
    OnHelp();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CPasswordGeneratorDlg::OnClassClicked() {
  StoreData();
  // The strength counts the pool, so it follows the classes too.
  strength_ = QString::fromStdString(StrengthText(settings_));
  ApplyGenerateRule();
  ShowData();
}

void CPasswordGeneratorDlg::OnLengthChanged() {
  // Skips the textChanged that ShowData or the constructor causes. Without this guard, StoreData
  // would copy the box's old text into password_ in the middle of ShowData, before the new
  // password had been written to the box.
  if (showing_ || !initialised_) return;
  StoreData();
  strength_ = QString::fromStdString(StrengthText(settings_));
  ApplyGenerateRule();
  ShowData();
}

void CPasswordGeneratorDlg::OnGenerate() {
  // Takes the current controls first, so the password follows the classes and length as they
  // stand.
  StoreData();
  std::string password;
  try {
    password = GeneratePassword(settings_);
  } catch (const std::exception& e) {
    platform::MessageBox(std::string("No password was generated: ") + e.what() + ".", kProductName,
                         platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  // The pool is all ASCII, so under Latin-1 each byte becomes exactly one character.
  password_ = QString::fromLatin1(password.data(), static_cast<qsizetype>(password.size()));
  // An empty result (length "" or "00") is not added to the list, but ShowData still empties the
  // edit text to match the empty password_.
  if (!password_.isEmpty()) passwordBox_->addItem(password_);
  ShowData();
}

void CPasswordGeneratorDlg::OnCopy() {
  StoreData();
  // Copies the box's current text, including anything typed or edited there; nothing is copied
  // when it is empty.
  if (password_.isEmpty()) return;
  // Selecting the text shows the user what was copied.
  passwordBox_->lineEdit()->selectAll();
  CopySecretToClipboard(password_);
}

void CPasswordGeneratorDlg::OnPasswordChosen(int index) {
  // Only a real list index updates password_; the box already shows the text that was picked.
  if (index >= 0) password_ = passwordBox_->itemText(index);
}

void CPasswordGeneratorDlg::OnHelp() { ShowHelpContext(kHelpContext); }

// Generate is enabled only while CanGenerate holds: some class is selected and the length text is
// not "0".
void CPasswordGeneratorDlg::ApplyGenerateRule() { generate_->setEnabled(CanGenerate(settings_)); }

void CPasswordGeneratorDlg::StoreData() {
  settings_.upperCase = upperCase_->isChecked();
  settings_.lowerCase = lowerCase_->isChecked();
  settings_.numbers = numbers_->isChecked();
  settings_.special = special_->isChecked();
  settings_.length = length_->text().toStdString();
  // Also overwrites password_ with the box's text, so edits typed there replace the last generated
  // password.
  password_ = passwordBox_->currentText();
}

void CPasswordGeneratorDlg::ShowData() {
  showing_ = true;
  upperCase_->setChecked(settings_.upperCase);
  lowerCase_->setChecked(settings_.lowerCase);
  numbers_->setChecked(settings_.numbers);
  special_->setChecked(settings_.special);
  const QString length = QString::fromStdString(settings_.length);
  // Compared first because setText moves the caret to the end even when the text is equal, which
  // would disturb the user while typing. It also avoids a needless textChanged.
  if (length_->text() != length) length_->setText(length);
  strengthLabel_->setText(strength_);
  // Compared for the same reason: the edit text is rewritten only when password_ differs from it.
  if (passwordBox_->currentText() != password_) passwordBox_->setEditText(password_);
  showing_ = false;
}

int RunPasswordGeneratorDialog(const std::string& settingsPath, bool freeStanding, std::string& password,
                               QWidget* parent) {
  CPasswordGeneratorDlg dialog(settingsPath, freeStanding, parent);
  // Gives 1 for accepted and 2 for anything else. When free-standing it is always 2, because
  // accept() never closes the dialog in that mode.
  const int result = platform::RunModal(dialog) == QDialog::Accepted ? 1 : 2;
  // Saving and reading happen while the dialog still exists; its destructor, at return, clears the
  // box.
  dialog.SaveOnClose();
  password = dialog.PasswordText();
  return result;
}

}  // namespace keyward
