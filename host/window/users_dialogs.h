#pragma once
// The Users menu's dialogs: add a user, change one's own password. Each asks
// for what the export needs and calls it; the passwords leave memory when
// the dialog closes.
#include <QDialog>

class QLineEdit;
class QLabel;
class QDialogButtonBox;
class QFormLayout;

namespace host {

class Library;
struct DatabaseSession;

// A form of labelled boxes over OK and Cancel; OK stays disabled until the
// boxes make sense, and the line above the buttons says why.
class PasswordFormDialog : public QDialog {
  Q_OBJECT
 protected:
  explicit PasswordFormDialog(QWidget* parent);
  QLineEdit* AddBox(const QString& label, const QString& name, bool secret);
  // A row of the form: a labelled widget, or one across the whole row.
  void AddRow(const QString& label, QWidget* field);
  void AddRow(QWidget* widget);
  // The reason OK is disabled, or "" when it may be pressed.
  virtual QString Problem() const = 0;
  void Refresh();
  // Empties every password box.
  void WipeBoxes();
  void done(int result) override;

 private:
  QLabel* problem_;
  QDialogButtonBox* buttons_;
  QFormLayout* form_;
  QLineEdit* lastBox_ = nullptr;  // the last box added, for the tab order
};

// Name and the password twice; OK adds the user through KwAddUser.
class AddUserDialog : public PasswordFormDialog {
  Q_OBJECT
 public:
  AddUserDialog(const Library& lib, const DatabaseSession& session, QWidget* parent = nullptr);
  int AddedUserId() const { return addedUserId_; }
  void accept() override;

 private:
  QString Problem() const override;

  const Library& lib_;
  const DatabaseSession& session_;
  QLineEdit* name_;
  QLineEdit* password_;
  QLineEdit* again_;
  int addedUserId_ = 0;
};

// The current password and the new one twice; OK changes it through
// KwChangePassword and keeps the session's key in step.
class ChangePasswordDialog : public PasswordFormDialog {
  Q_OBJECT
 public:
  ChangePasswordDialog(const Library& lib, DatabaseSession& session, QWidget* parent = nullptr);
  void accept() override;

 private:
  QString Problem() const override;

  const Library& lib_;
  DatabaseSession& session_;
  QLineEdit* current_;
  QLineEdit* password_;
  QLineEdit* again_;
};

}  // namespace host
