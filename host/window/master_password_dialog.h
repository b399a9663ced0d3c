#pragma once
// The administrator's master password for a database the window makes (and
// for one that has none yet): typed twice, its strength shown as it is
// typed, and, where offered, an explicit choice of no password that says
// what that means.
#include <QString>
#include <string>

#include "host/window/users_dialogs.h"

class QCheckBox;
class QLabel;
class QProgressBar;

namespace host {

// A rough measure of what guessing the password costs: its length (a
// character repeating the one before adds nothing) times the bits of the
// smallest pool of characters its kinds come from.
int PasswordStrengthBits(const QString& password);
// "Weak", "Fair", "Strong" or "Very strong" for those bits.
QString PasswordStrengthWord(int bits);

class MasterPasswordDialog : public PasswordFormDialog {
  Q_OBJECT
 public:
  // offerNoPassword: the explicit choice of none is there.
  explicit MasterPasswordDialog(bool offerNoPassword, QWidget* parent = nullptr);
  ~MasterPasswordDialog() override;

  // After OK: the password chosen; "" when none was chosen. The caller
  // wipes it.
  std::string Password() const { return password_; }
  bool NoPassword() const;
  void accept() override;

 private:
  QString Problem() const override;
  void ShowStrength();

  QLineEdit* first_;
  QLineEdit* again_;
  QProgressBar* strength_;
  QCheckBox* none_ = nullptr;
  std::string password_;
};

}  // namespace host
