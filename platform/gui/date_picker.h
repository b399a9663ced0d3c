#pragma once
// A date and time picker with a check box for "no date" (the null state).
#include <QDateTime>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;

namespace platform {

class CheckedDatePicker : public QWidget {
  Q_OBJECT

 public:
  explicit CheckedDatePicker(QWidget* parent = nullptr);

  bool IsNull() const;
  QDateTime Value() const;  // local time; only meaningful when not null
  // Sets the value without announcing it as a user change.
  void SetValue(const QDateTime& local);
  void SetNull();

  QCheckBox* CheckBox() const { return check_; }
  QDateTimeEdit* Editor() const { return edit_; }

 signals:
  // The user changed the date or the check box.
  void Changed();

 private:
  QCheckBox* check_;
  QDateTimeEdit* edit_;
};

}  // namespace platform
