#pragma once
// Locking after a time without use: any key or mouse input anywhere in the
// program starts the count again; when it runs out, idle() is emitted.
#include <QObject>
#include <QTimer>

namespace host {

class IdleLock : public QObject {
  Q_OBJECT
 public:
  explicit IdleLock(QObject* parent = nullptr);
  ~IdleLock() override;

  // Counts from now; 0 or less stops counting.
  void Arm(int milliseconds);
  void Disarm() { Arm(0); }
  bool Armed() const { return timer_.isActive(); }

 signals:
  void idle();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTimer timer_;
};

}  // namespace host
