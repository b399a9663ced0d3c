#pragma once
// Ending the program the way closing its windows does when the desktop
// session ends it (SIGTERM, SIGHUP) or it is interrupted (SIGINT): the
// windows close, so the last backup is made, the session blocks are
// withdrawn and the key leaves memory, instead of a plain kill leaving
// them behind.
#include <QObject>

class QSocketNotifier;

namespace host {

class QuitSignals : public QObject {
  Q_OBJECT
 public:
  // One per process; replaces the signals' default handling while it lives.
  explicit QuitSignals(QObject* parent = nullptr);
  ~QuitSignals() override;

 signals:
  void quitRequested();

 private:
  QSocketNotifier* notifier_ = nullptr;
};

}  // namespace host
