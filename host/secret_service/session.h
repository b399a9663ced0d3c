#pragma once
// org.freedesktop.Secret.Session: how secrets travel to one client, in the
// clear ("plain") or under the key agreed when it was opened. A session
// serves the connection that opened it alone.
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "host/secret_service/secret_types.h"
#include "host/secret_service/session_keys.h"

namespace host::secrets {

class Session : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Secret.Session")
 public:
  // keys null: a plain session. onClose runs when the client closes it.
  Session(const QString& path, const QString& client, std::unique_ptr<SessionKeys> keys,
          std::function<void()> onClose);
  ~Session() override;

  const QString& Path() const { return path_; }
  const QString& Client() const { return client_; }

  // The value as it goes to the client.
  Secret Encode(const std::string& value) const;
  // The value a client sent; false when it cannot be read (a bad IV or
  // padding), or holds a NUL byte, which a stored value cannot.
  bool Decode(const Secret& secret, std::string& value) const;

 public slots:
  void Close();

 private:
  QString path_;
  QString client_;
  std::unique_ptr<SessionKeys> keys_;
  std::function<void()> onClose_;
};

}  // namespace host::secrets
