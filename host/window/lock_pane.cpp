/*
 * Builds the pane the locked window shows: the database file name and its folder, the user, a
 * password box with Unlock, a button for another user and a hidden problem line. Enter in the box
 * and Unlock both emit unlockRequested. The owner then takes the password with TakePassword and
 * answers through ShowProblem. ShowLocked fills the labels again and empties the box and the
 * problem each time the window locks.
 */
#include "host/window/lock_pane.h"

#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace host {

LockPane::LockPane(QWidget* parent)
    : QWidget(parent),
      database_(new QLabel(this)),
      folder_(new QLabel(this)),
      user_(new QLabel(this)),
      password_(new QLineEdit(this)),
      unlock_(new QPushButton(tr("&Unlock"), this)),
      otherUser_(new QPushButton(tr("Log On as &Another User..."), this)),
      problem_(new QLabel(this)) {
  setObjectName(QStringLiteral("lockPane"));
  auto* heading = new QLabel(tr("This database is locked"), this);
  QFont big = heading->font();
  // The heading is 1.4 times the pane's font size, in bold.
  big.setPointSizeF(big.pointSizeF() * 1.4);
  big.setBold(true);
  heading->setFont(big);

  database_->setObjectName(QStringLiteral("lockedDatabase"));
  folder_->setObjectName(QStringLiteral("lockedFolder"));
  user_->setObjectName(QStringLiteral("lockedUser"));
  for (QLabel* label : {database_, folder_, user_}) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // A long path is cut at the right, never broken at its slashes; the
  // whole of it is the tooltip.
  folder_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  QPalette dim = folder_->palette();
  // The folder line is drawn in the palette's placeholder colour, dimmer than the file name.
  dim.setColor(QPalette::WindowText, dim.color(QPalette::PlaceholderText));
  folder_->setPalette(dim);

  password_->setObjectName(QStringLiteral("lockPassword"));
  password_->setEchoMode(QLineEdit::Password);
  password_->setMinimumWidth(260);
  unlock_->setObjectName(QStringLiteral("unlock"));
  unlock_->setDefault(true);
  otherUser_->setObjectName(QStringLiteral("otherUser"));
  problem_->setObjectName(QStringLiteral("lockProblem"));
  problem_->setWordWrap(true);
  QPalette alarm = problem_->palette();
  alarm.setColor(QPalette::WindowText, QColor(0xb0, 0x1c, 0x1c));
  problem_->setPalette(alarm);
  problem_->hide();

  auto* form = new QFormLayout;
  form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
  form->addRow(tr("Database:"), database_);
  // No label: the folder sits straight under the file name.
  form->addRow(QString(), folder_);
  form->addRow(tr("User:"), user_);
  auto* passwordLabel = new QLabel(tr("&Password:"), this);
  passwordLabel->setBuddy(password_);
  auto* passwordRow = new QHBoxLayout;
  passwordRow->addWidget(password_, 1);
  passwordRow->addWidget(unlock_);
  form->addRow(passwordLabel, passwordRow);
  form->addRow(QString(), problem_);

  auto* box = new QWidget(this);
  box->setMaximumWidth(560);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->addWidget(heading);
  boxLayout->addSpacing(8);
  boxLayout->addLayout(form);
  boxLayout->addSpacing(8);
  auto* otherRow = new QHBoxLayout;
  otherRow->addStretch(1);
  otherRow->addWidget(otherUser_);
  boxLayout->addLayout(otherRow);

  // The box stays in the middle of the window at any size.
  auto* outer = new QVBoxLayout(this);
  outer->addStretch(1);
  auto* middle = new QHBoxLayout;
  middle->addStretch(1);
  // Side stretches of 1 against the box's 3 give the box three fifths of the width, up to its 560
  // px limit. The stretch of 1 above against 2 below sets it a little above the middle.
  middle->addWidget(box, 3);
  middle->addStretch(1);
  outer->addLayout(middle);
  outer->addStretch(2);

  // Tab goes from the password to Unlock and then to the other-user button.
  setTabOrder(password_, unlock_);
  setTabOrder(unlock_, otherUser_);
  connect(password_, &QLineEdit::returnPressed, this, &LockPane::unlockRequested);
  connect(unlock_, &QPushButton::clicked, this, &LockPane::unlockRequested);
  connect(otherUser_, &QPushButton::clicked, this, &LockPane::otherUserRequested);
}

void LockPane::ShowLocked(const QString& databasePath, const QString& userName) {
  const QFileInfo file(databasePath);
  database_->setText(file.fileName());
  folder_->setText(QDir::toNativeSeparators(file.absolutePath()));
  // The label can be cut short, so the tooltip keeps the whole folder.
  folder_->setToolTip(folder_->text());
  user_->setText(userName);
  password_->clear();
  problem_->clear();
  problem_->hide();
}

std::string LockPane::TakePassword() {
  std::string typed = password_->text().toStdString();
  // The box is emptied at once; the caller owns the returned copy.
  password_->clear();
  return typed;
}

void LockPane::ShowProblem(const QString& text) {
  problem_->setText(text);
  // An empty text hides the line.
  problem_->setVisible(!text.isEmpty());
}

// A hidden line counts as no problem.
QString LockPane::Problem() const { return problem_->isVisible() ? problem_->text() : QString(); }

void LockPane::FocusPassword() { password_->setFocus(Qt::OtherFocusReason); }

}  // namespace host
