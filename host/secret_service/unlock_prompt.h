#pragma once
// org.freedesktop.Secret.Prompt: what a call on a locked database answers
// instead of a secret. Prompt() runs the library's log-on dialog over the
// window (then whatever waited for the unlock); Completed tells the client
// how it ended. Each prompt serves once.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

namespace host::secrets {

class UnlockPrompt : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Secret.Prompt")
 public:
  // work: the unlock and what follows it; its result goes to the client,
  // nothing counts as dismissed.
  using Work = std::function<std::optional<QDBusVariant>()>;
  // onFinished runs once it is served or dismissed: the service takes it
  // off the bus.
  UnlockPrompt(const QDBusConnection& bus, const QString& path, const QString& client, Work work,
               std::function<void()> onFinished);

  const QString& Path() const { return path_; }
  const QString& Client() const { return client_; }
  // Whether its client asked for it (or dismissed it) already.
  bool Started() const { return started_; }

 signals:
  // Sent to the prompt's client alone (a signal with a destination); a
  // prompt made inside the program emits it here.
  void Completed(bool dismissed, const QDBusVariant& result);

 public slots:
  void Prompt(const QString& windowId);
  void Dismiss();

 private:
  void Finish(bool dismissed, const QDBusVariant& result);
  bool FromItsClient();
  QDBusConnection bus_;
  QString path_;
  QString client_;
  Work work_;
  std::function<void()> onFinished_;
  bool started_ = false;
};

}  // namespace host::secrets
