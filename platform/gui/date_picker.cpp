/*
 * Pairs a check box with a date-time editor: unchecking the box is the null state and disables the
 * editor. User changes to either widget come out as Changed, while SetValue and SetNull block
 * those signals so that changes made in code stay silent.
 */
#include "platform/gui/date_picker.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QSignalBlocker>

namespace platform {

CheckedDatePicker::CheckedDatePicker(QWidget* parent) : QWidget(parent) {
  check_ = new QCheckBox(this);
  edit_ = new QDateTimeEdit(QDateTime::currentDateTime(), this);
  edit_->setCalendarPopup(true);
  edit_->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(check_);
  layout->addWidget(edit_, 1);
  // Focus given to the picker goes to the editor.
  setFocusProxy(edit_);
  connect(check_, &QCheckBox::toggled, this, [this](bool on) {
    edit_->setEnabled(on);
    emit Changed();
  });
  // SetValue and SetNull block these, so only the user's changes arrive.
  connect(edit_, &QDateTimeEdit::dateTimeChanged, this, &CheckedDatePicker::Changed);
}

bool CheckedDatePicker::IsNull() const { return !check_->isChecked(); }

QDateTime CheckedDatePicker::Value() const { return edit_->dateTime(); }

void CheckedDatePicker::SetValue(const QDateTime& local) {
  const QSignalBlocker quietCheck(check_), quietEdit(edit_);
  check_->setChecked(true);
  edit_->setEnabled(true);
  edit_->setDateTime(local);
}

// The editor keeps its last date while null, so Value() still returns it and only IsNull() tells
// the states apart; changing the enabled state emits no dateTimeChanged, so edit_ needs no blocker
// here.
void CheckedDatePicker::SetNull() {
  const QSignalBlocker quietCheck(check_);
  check_->setChecked(false);
  edit_->setEnabled(false);
}

}  // namespace platform
