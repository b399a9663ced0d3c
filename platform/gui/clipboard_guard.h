#pragma once
// Secrets put on the clipboard: marked for clipboard managers as secret, and
// taken off the clipboard again after a delay or at exit, but only while the
// clipboard still holds them. The host program and the library's dialogs
// each keep a guard (each links its own copy of this layer); the last value
// either copied is known process-wide, so one clearing at exit covers both.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>
#include <string>

namespace platform {

class ClipboardGuard : public QObject {
 public:
  // The MIME type desktop clipboard managers read to leave a value out of
  // their history.
  static constexpr char kPasswordManagerHint[] = "x-kde-passwordManagerHint";

  explicit ClipboardGuard(QObject* parent = nullptr);

  // Puts text on the clipboard and wipes the caller's copy. clearAfterMs 0
  // leaves it there.
  void Copy(std::string& text, int clearAfterMs);
  void Copy(const QString& text, int clearAfterMs);
  // Whether the clipboard still holds the last value this guard copied.
  bool HoldsOurs() const;
  // Clears the clipboard when it still holds the last value this guard
  // copied.
  void ClearIfOurs();
  bool ClearPending() const { return timer_.isActive(); }

  // Clears the clipboard when it holds the last value any guard of this
  // process copied.
  static void ClearLastCopied();

 private:
  QTimer timer_;
  QByteArray token_;  // marks our value on the clipboard; never the value itself
};

}  // namespace platform
