#include "host/secret_service/unlock_prompt.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTimer>

#include "host/secret_service/caller.h"
#include "host/secret_service/secret_types.h"

namespace host::secrets {
namespace {

// The result of a dismissed prompt: no objects.
QDBusVariant Nothing() { return QDBusVariant(QVariant::fromValue(ObjectPathList())); }

}  // namespace

UnlockPrompt::UnlockPrompt(const QDBusConnection& bus, const QString& path, const QString& client, Work work,
                           std::function<void()> onFinished)
    : bus_(bus), path_(path), client_(client), work_(std::move(work)), onFinished_(std::move(onFinished)) {}

bool UnlockPrompt::FromItsClient() {
  if (!calledFromDBus() || message().service() == client_) return true;
  sendErrorReply(QString::fromLatin1(kErrorAccessDenied), QStringLiteral("Not the prompt's client."));
  return false;
}

void UnlockPrompt::Prompt(const QString& windowId) {
  (void)windowId;  // the log-on dialog comes over our own window
  if (!FromItsClient() || started_) return;
  started_ = true;
  // The call is answered first; the dialog runs from the event loop.
  QTimer::singleShot(0, this, [this] {
    const std::optional<QDBusVariant> result = work_();
    Finish(!result.has_value(), result.value_or(Nothing()));
  });
}

void UnlockPrompt::Dismiss() {
  if (!FromItsClient() || started_) return;
  started_ = true;
  Finish(true, Nothing());
}

void UnlockPrompt::Finish(bool dismissed, const QDBusVariant& result) {
  if (client_.isEmpty()) {
    emit Completed(dismissed, result);
  } else {
    // To its client alone: the result names what was unlocked or made.
    QDBusMessage signal = QDBusMessage::createTargetedSignal(
        client_, path_, QStringLiteral("org.freedesktop.Secret.Prompt"), QStringLiteral("Completed"));
    signal << dismissed << QVariant::fromValue(result);
    bus_.send(signal);
  }
  onFinished_();
}

}  // namespace host::secrets
