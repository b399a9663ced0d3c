#pragma once
// The selected object's one-time code in the window's status bar,
// "One-time code: 123 456 (17 s)". The library is asked once per code: the
// seconds count down here and a new code is asked for when the old one runs
// out. Hidden for an object without a one-time code field; its timer runs
// only while a code shows.
#include <QLabel>
#include <QTimer>

#include "host/library.h"

namespace host {

struct DatabaseSession;

class OneTimeCodeLabel : public QLabel {
  Q_OBJECT
 public:
  explicit OneTimeCodeLabel(const Library& lib, QWidget* parent = nullptr);

  // Shows the code of the object (0: none) of the open session (null:
  // none), asking the library again.
  void ShowObject(const DatabaseSession* session, int objectId);
  // Whether the object shown has a one-time code field (its secret usable
  // or not).
  bool HasField() const { return hasField_; }

 private:
  void Load();
  void ShowCountdown();
  void ScheduleTick();

  const Library& lib_;
  const DatabaseSession* session_ = nullptr;
  int objectId_ = 0;
  bool hasField_ = false;
  QString code_;           // grouped for reading; "" while none shows
  qint64 validUntil_ = 0;  // the second the code runs out (Unix time)
  QTimer tick_;
};

}  // namespace host
