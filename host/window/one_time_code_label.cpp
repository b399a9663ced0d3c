#include "host/window/one_time_code_label.h"

#include <QDateTime>

#include "host/window/database_session.h"
#include "host/window/view_support.h"

namespace host {
namespace {

// Ticks land this long after each whole second, so that the second read is
// the new one.
constexpr int kTickSlackMs = 20;

// "123456" as "123 456": two groups, as codes are read aloud.
QString GroupDigits(const QString& code) {
  const int first = static_cast<int>(code.size() / 2);
  return first == 0 ? code : code.left(first) + QLatin1Char(' ') + code.mid(first);
}

}  // namespace

OneTimeCodeLabel::OneTimeCodeLabel(const Library& lib, QWidget* parent) : QLabel(parent), lib_(lib) {
  setObjectName(QStringLiteral("oneTimeCode"));
  setTextInteractionFlags(Qt::NoTextInteraction);
  // As wide as the widest code, so that the status bar does not shift as
  // the seconds count down; apart from the object count beside it.
  setContentsMargins(0, 0, 12, 0);
  setMinimumWidth(fontMetrics().horizontalAdvance(tr("One-time code: %1 (%2 s)").arg("8888 8888").arg(88)) +
                  12);
  hide();
  tick_.setSingleShot(true);
  connect(&tick_, &QTimer::timeout, this, &OneTimeCodeLabel::ShowCountdown);
}

void OneTimeCodeLabel::ShowObject(const DatabaseSession* session, int objectId) {
  session_ = session != nullptr && session->IsOpen() ? session : nullptr;
  objectId_ = session_ != nullptr ? objectId : 0;
  Load();
}

void OneTimeCodeLabel::Load() {
  tick_.stop();
  hasField_ = false;
  code_.clear();
  setToolTip(QString());
  if (objectId_ <= 0) {
    hide();
    return;
  }
  const qint64 now = QDateTime::currentSecsSinceEpoch();
  OutString code(lib_);
  int secondsLeft = 0;
  const int found = lib_.Find<KwFindObjectOneTimeCodeFn>("KwFindObjectOneTimeCode")(
      session_->path.c_str(), session_->userKey.c_str(), objectId_, now, code.get(), &secondsLeft);
  hasField_ = found == 1 || found == 3;
  setVisible(hasField_);
  if (found == 3) {
    setText(tr("One-time code: the secret cannot be used"));
    setToolTip(DecodeField(code.str()));
    return;
  }
  if (found != 1) return;
  code_ = GroupDigits(DecodeField(code.str()));
  validUntil_ = now + secondsLeft;
  ShowCountdown();
}

void OneTimeCodeLabel::ShowCountdown() {
  const qint64 left = validUntil_ - QDateTime::currentSecsSinceEpoch();
  if (left <= 0) {
    Load();
    return;
  }
  setText(tr("One-time code: %1 (%2 s)").arg(code_).arg(left));
  ScheduleTick();
}

void OneTimeCodeLabel::ScheduleTick() {
  const int intoSecond = static_cast<int>(QDateTime::currentMSecsSinceEpoch() % 1000);
  tick_.start(1000 - intoSecond + kTickSlackMs);
}

}  // namespace host
