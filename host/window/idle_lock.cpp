/*
 * Emits idle when a single-shot timer runs out. An application-wide event filter restarts the
 * timer on each key press, mouse button, move, wheel turn or touch start. Arm sets the interval
 * and installs the filter, and a value of 0 or less stops both.
 */
#include "host/window/idle_lock.h"

#include <QCoreApplication>
#include <QEvent>

namespace host {

IdleLock::IdleLock(QObject* parent) : QObject(parent) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &IdleLock::idle);
}

IdleLock::~IdleLock() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
}

void IdleLock::Arm(int milliseconds) {
  QCoreApplication* app = QCoreApplication::instance();
  if (milliseconds <= 0) {
    timer_.stop();
    if (app != nullptr) app->removeEventFilter(this);
    return;
  }
  timer_.setInterval(milliseconds);
  timer_.start();
  // Installing twice would filter twice.
  if (app != nullptr) {
    app->removeEventFilter(this);
    app->installEventFilter(this);
  }
}

bool IdleLock::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
      // Only a running timer restarts: once idle has fired, input does nothing until Arm is called
      // again.
      if (timer_.isActive()) timer_.start();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace host
