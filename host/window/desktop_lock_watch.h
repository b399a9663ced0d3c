#pragma once
// The desktop session's own lock: the screen saver's ActiveChanged signal
// on the session bus (freedesktop and GNOME names) and the login manager's
// Lock signal for this session on the system bus, where either bus is
// there. Without a bus nothing is watched and nothing is said.
#include <QObject>

namespace host {

// Whether a session bus is there to ask, without making the bus library
// start one of its own (it would, for a session bus with no address).
bool SessionBusPresent();

class DesktopLockWatch : public QObject {
  Q_OBJECT
 public:
  explicit DesktopLockWatch(QObject* parent = nullptr);

  // Whether any bus connection is listening.
  bool Listening() const { return listening_; }

 signals:
  void desktopLocked();

 private slots:
  void OnScreenSaverActive(bool active);
  void OnSessionLock();

 private:
  bool listening_ = false;
};

}  // namespace host
