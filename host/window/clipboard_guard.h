#pragma once
// Values copied to the clipboard from the window: marked for clipboard
// managers as secret, and taken off the clipboard again after a delay, at
// exit or on minimising, but only while the clipboard still holds them.
#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <string>

namespace host {

class ClipboardGuard : public QObject {
  Q_OBJECT
 public:
  // The MIME type desktop clipboard managers read to leave a value out of
  // their history.
  static constexpr char kPasswordManagerHint[] = "x-kde-passwordManagerHint";

  explicit ClipboardGuard(QObject* parent = nullptr);

  // Puts text on the clipboard and wipes the caller's copy. clearAfterMs 0
  // leaves it there.
  void Copy(std::string& text, int clearAfterMs);
  // Whether the clipboard still holds the last value copied.
  bool HoldsOurs() const;
  // Clears the clipboard when it still holds the last value copied.
  void ClearIfOurs();
  bool ClearPending() const { return timer_.isActive(); }

 private:
  QTimer timer_;
  QByteArray token_;  // marks our value on the clipboard; never the value itself
};

}  // namespace host
