/*
 * Dialogs that collect a name and passwords, call a library export, and close only when it
 * succeeds. PasswordFormDialog builds the form and re-runs the subclass's Problem on every
 * keystroke to set the warning line and OK. It also empties every password box in done(), which
 * both OK and Cancel pass through. Each subclass adds its boxes, calls Refresh once they exist,
 * and in accept copies the secrets to strings and wipes them after the call.
 */
#include "host/window/users_dialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "host/library.h"
#include "host/password_input.h"
#include "host/window/database_session.h"

namespace host {
namespace {

// A password box's text as bytes for the export; wiped by the caller.
std::string Bytes(const QLineEdit* box) { return box->text().toStdString(); }

}  // namespace

PasswordFormDialog::PasswordFormDialog(QWidget* parent)
    : QDialog(parent),
      problem_(new QLabel(this)),
      buttons_(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this)),
      form_(new QFormLayout) {
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form_);
  problem_->setObjectName(QStringLiteral("problem"));
  problem_->setWordWrap(true);
  layout->addWidget(problem_);
  layout->addWidget(buttons_);
  buttons_->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
  connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Boxes must be added in display order. Each call links the previous box to this one in the tab
// chain, then appends OK and Cancel after it again.
QLineEdit* PasswordFormDialog::AddBox(const QString& label, const QString& name, bool secret) {
  auto* box = new QLineEdit(this);
  box->setObjectName(name);
  if (secret) box->setEchoMode(QLineEdit::Password);
  form_->addRow(label, box);
  connect(box, &QLineEdit::textChanged, this, &PasswordFormDialog::Refresh);
  // Typing starts in the first box; Tab goes down the boxes, then to OK and
  // Cancel (the buttons were made first).
  if (lastBox_ == nullptr) {
    box->setFocus(Qt::OtherFocusReason);
  } else {
    setTabOrder(lastBox_, box);
  }
  QPushButton* ok = buttons_->button(QDialogButtonBox::Ok);
  setTabOrder(box, ok);
  setTabOrder(ok, buttons_->button(QDialogButtonBox::Cancel));
  lastBox_ = box;
  return box;
}

void PasswordFormDialog::AddRow(const QString& label, QWidget* field) { form_->addRow(label, field); }

void PasswordFormDialog::AddRow(QWidget* widget) { form_->addRow(widget); }

void PasswordFormDialog::Refresh() {
  const QString problem = Problem();
  problem_->setText(problem);
  buttons_->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
}

// Finds every line edit under the dialog, including any passed to AddRow, but clears only those in
// password echo mode; the name box keeps its text.
void PasswordFormDialog::WipeBoxes() {
  for (QLineEdit* box : findChildren<QLineEdit*>()) {
    if (box->echoMode() == QLineEdit::Password) box->clear();
  }
}

// accept and reject both end here, so the secrets leave the boxes whichever way the dialog closes.
void PasswordFormDialog::done(int result) {
  WipeBoxes();
  QDialog::done(result);
}

AddUserDialog::AddUserDialog(const Library& lib, const DatabaseSession& session, QWidget* parent)
    : PasswordFormDialog(parent), lib_(lib), session_(session) {
  setWindowTitle(tr("Add User"));
  name_ = AddBox(tr("&Name:"), QStringLiteral("name"), false);
  password_ = AddBox(tr("&Password:"), QStringLiteral("password"), true);
  again_ = AddBox(tr("&Confirm password:"), QStringLiteral("again"), true);
  // Problem is pure virtual and reads the boxes, so the first check can only run here, once they
  // exist, and not in the base constructor.
  Refresh();
}

QString AddUserDialog::Problem() const {
  if (name_->text().trimmed().isEmpty()) return tr("Type the new user's name.");
  if (password_->text() != again_->text()) return tr("The two passwords differ.");
  return QString();
}

void AddUserDialog::accept() {
  if (!Problem().isEmpty()) return;
  const std::string name = name_->text().trimmed().toStdString();
  std::string password = Bytes(password_);
  // Clears earlier reports so that ReportedAnError speaks only of this call.
  lib_.ForgetReportedErrors();
  addedUserId_ = lib_.Find<KwAddUserFn>("KwAddUser")(
      session_.path.c_str(), session_.userId, session_.userKey.c_str(), name.c_str(), password.c_str());
  // The copy is wiped before the branch, so a failed try leaves no copy either.
  Wipe(password);
  // The library said what went wrong; the dialog stays for another try.
  if (addedUserId_ <= 0 || lib_.ReportedAnError()) {
    // Reset so that AddedUserId reads 0 after a refused or errored try.
    addedUserId_ = 0;
    return;
  }
  PasswordFormDialog::accept();
}

ChangePasswordDialog::ChangePasswordDialog(const Library& lib, DatabaseSession& session, QWidget* parent)
    : PasswordFormDialog(parent), lib_(lib), session_(session) {
  setWindowTitle(tr("Change Password"));
  current_ = AddBox(tr("C&urrent password:"), QStringLiteral("current"), true);
  password_ = AddBox(tr("&New password:"), QStringLiteral("password"), true);
  again_ = AddBox(tr("&Confirm new password:"), QStringLiteral("again"), true);
  Refresh();
}

QString ChangePasswordDialog::Problem() const {
  if (password_->text() != again_->text()) return tr("The two new passwords differ.");
  return QString();
}

void ChangePasswordDialog::accept() {
  if (!Problem().isEmpty()) return;
  std::string current = Bytes(current_);
  std::string next = Bytes(password_);
  // A failed try before this one left its count behind.
  lib_.ForgetReportedErrors();
  const int changed = lib_.Find<KwChangePasswordFn>("KwChangePassword")(
      session_.path.c_str(), session_.userId, current.c_str(), next.c_str());
  const bool reported = lib_.ReportedAnError();
  const bool failed = !changed || reported;
  // Where the password is the key itself (the first log-on scheme), the
  // values are now under the new one; a database key stays as it was.
  if (!failed && session_.userKey == current) {
    // The old key is wiped before its string is replaced. Example: with userKey "abc" and current
    // "abc", a change to "xyz" makes userKey "xyz". A separate key that differs from the typed
    // password is left alone.
    Wipe(session_.userKey);
    session_.userKey = next;
  }
  Wipe(current);
  Wipe(next);
  // Both copies are gone before a failure returns. The dialog stays open and its boxes keep their
  // text for another try.
  if (failed) return;
  PasswordFormDialog::accept();
}

}  // namespace host
