/*
 * Builds the dialog that sets the administrator's master password: two boxes, a strength bar that
 * follows the first box, and an optional no-password check box that greys the boxes out. accept
 * only closes once Problem finds nothing, and it then keeps the chosen text (empty for no
 * password) for Password(); the destructor wipes it. Strength is the count of characters that
 * differ from the one before, times log2 of the pool of character kinds used.
 */
#include "host/window/master_password_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <algorithm>
#include <cmath>

#include "host/password_input.h"

namespace host {
namespace {

// The bits a "Very strong" password reaches: the bar is full there.
constexpr int kFullBits = 100;

}  // namespace

// Worked example: "aab1" uses lower case and digits, so the pool is 26+10=36; three characters
// count because the second 'a' repeats the first; 3*log2(36)≈15.5 rounds to 16 bits.
int PasswordStrengthBits(const QString& password) {
  bool lower = false, upper = false, digit = false, symbol = false, other = false;
  int counted = 0;
  QChar previous;
  for (const QChar c : password) {
    if (c >= u'a' && c <= u'z') {
      lower = true;
    } else if (c >= u'A' && c <= u'Z') {
      upper = true;
    } else if (c >= u'0' && c <= u'9') {
      digit = true;
    } else if (c.unicode() < 0x80) {
      symbol = true;
    } else {
      other = true;
    }
    if (c != previous) ++counted;
    previous = c;
  }
  const int pool =
      (lower ? 26 : 0) + (upper ? 26 : 0) + (digit ? 10 : 0) + (symbol ? 33 : 0) + (other ? 100 : 0);
  // An empty password returns 0 here instead of reaching log2(0).
  if (pool == 0) return 0;
  return static_cast<int>(std::lround(counted * std::log2(static_cast<double>(pool))));
}

QString PasswordStrengthWord(int bits) {
  // The bands are 0–39 Weak, 40–63 Fair, 64–99 Strong, and 100 or more Very strong.
  if (bits < 40) return QObject::tr("Weak");
  if (bits < 64) return QObject::tr("Fair");
  if (bits < kFullBits) return QObject::tr("Strong");
  return QObject::tr("Very strong");
}

MasterPasswordDialog::MasterPasswordDialog(bool offerNoPassword, QWidget* parent)
    : PasswordFormDialog(parent) {
  setWindowTitle(tr("Master Password"));
  auto* intro = new QLabel(tr("The master password of the administrator opens this database. Choose one "
                              "you can remember: it cannot be recovered."),
                           this);
  intro->setWordWrap(true);
  AddRow(intro);
  first_ = AddBox(tr("&Master password:"), QStringLiteral("password"), true);
  again_ = AddBox(tr("&Confirm password:"), QStringLiteral("again"), true);
  strength_ = new QProgressBar(this);
  strength_->setObjectName(QStringLiteral("strength"));
  // Bits can exceed kFullBits, so ShowStrength clamps the value it sets to this range.
  strength_->setRange(0, kFullBits);
  strength_->setTextVisible(true);
  AddRow(tr("Strength:"), strength_);
  connect(first_, &QLineEdit::textChanged, this, &MasterPasswordDialog::ShowStrength);
  if (offerNoPassword) {
    none_ = new QCheckBox(tr("&No master password"), this);
    none_->setObjectName(QStringLiteral("noPassword"));
    auto* meaning = new QLabel(tr("Without one, anyone who can read the file can open the database and read "
                                  "every password in it, and Lock asks for nothing to open it again. A "
                                  "password can be set later."),
                               this);
    meaning->setObjectName(QStringLiteral("noPasswordMeaning"));
    meaning->setWordWrap(true);
    AddRow(none_);
    AddRow(meaning);
    // Ticking the box keeps whatever was typed, but NoPassword makes Problem and accept ignore
    // that text.
    connect(none_, &QCheckBox::toggled, this, [this](bool on) {
      first_->setEnabled(!on);
      again_->setEnabled(!on);
      strength_->setEnabled(!on);
      Refresh();
    });
  }
  setMinimumWidth(440);
  // With both boxes still empty, this shows an empty bar with no label.
  ShowStrength();
  Refresh();
  // As tall as the wrapped texts need at that width, no taller.
  resize(minimumWidth(), layout()->totalHeightForWidth(minimumWidth()));
}

// The destructor wipes the copy held here; the copy Password() returns is left for the caller to
// wipe.
MasterPasswordDialog::~MasterPasswordDialog() { Wipe(password_); }

// When no choice was offered, none_ stays null and this is always false.
bool MasterPasswordDialog::NoPassword() const { return none_ != nullptr && none_->isChecked(); }

// The checks run in order: no password wins, then an empty first box, then a mismatch. An empty
// result means the form can be accepted.
QString MasterPasswordDialog::Problem() const {
  if (NoPassword()) return QString();
  if (first_->text().isEmpty())
    return none_ != nullptr ? tr("Type a password, or choose to have none.") : tr("Type a password.");
  if (first_->text() != again_->text()) return tr("The two passwords differ.");
  return QString();
}

void MasterPasswordDialog::ShowStrength() {
  const int bits = PasswordStrengthBits(first_->text());
  strength_->setValue(std::min(bits, kFullBits));
  strength_->setFormat(
      first_->text().isEmpty() ? QString() : tr("%1 (%2 bits)").arg(PasswordStrengthWord(bits)).arg(bits));
}

void MasterPasswordDialog::accept() {
  // If Problem reports anything, the dialog stays open and password_ stays unchanged.
  if (!Problem().isEmpty()) return;
  // The text is stored as UTF-8. It is empty when no password was chosen.
  password_ = NoPassword() ? std::string() : first_->text().toStdString();
  PasswordFormDialog::accept();
}

}  // namespace host
