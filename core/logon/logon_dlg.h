#pragma once
// CLogOnDlg: the log-on dialog. The user list (active users with their
// pictures), the password box with its own menu, the options menu, the
// on-screen keyboard panel, the Caps Lock warning and OK's password check.
#include <QDialog>
#include <string>

#include "core/logon/open_db.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace keyward {

class CMenuEdit;
class SecureKeyboardPanel;

class CLogOnDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CLogOnDlg(const std::string& dbPath, QWidget* parent = nullptr);

  const std::string& UserKey() const { return userKey_; }
  int SelectedUserId() const { return selectedUserId_; }
  bool KeyboardShown() const { return keyboardShown_; }

  // The options menu's commands.
  enum Command {
    kCmdKeyboard = 32970,
    kCmdShowPassword = 32771,
    kCmdStartupOptions = 32890,
    kCmdProperties = 32972
  };
  void OnCommand(int command);

 public slots:
  void accept() override;  // OK: the password check

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  void FillUserList();
  void OnCbnSelchangeUserList(int index);
  void OnBnClickedOptions();
  void ApplyShowPassword(bool toggle);
  void ApplyShowKeyboard(bool toggle);
  void UpdateCapsWarning();
  static std::string Read(const QLineEdit* box);

  std::string dbPath_;
  std::string userKey_;
  int selectedUserId_ = 0;
  bool keyboardShown_ = false;

  QComboBox* users_;
  CMenuEdit* password_;
  QToolButton* options_;
  QLabel* capsWarning_;
  QFrame* keyboardFrame_;
  SecureKeyboardPanel* keyboard_;
};

// Runs the dialog modally on a database (Cancel where no GUI can start).
LogOnAnswer RunLogOnDialog(const std::string& dbPath);

}  // namespace keyward
