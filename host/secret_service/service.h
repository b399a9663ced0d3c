#pragma once
// org.freedesktop.Secret.Service on the session bus: the desktop program
// keeps other programs' secrets in the open database while the option
// "secretservice" is on. It owns org.freedesktop.secrets, opens sessions,
// answers searches and secrets, and unlocks through the window's log-on.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <map>
#include <memory>
#include <vector>

#include "host/secret_service/secret_types.h"
#include "host/secret_service/unlock_prompt.h"

class QDBusServiceWatcher;

namespace host {
class Library;
class MainWindow;
struct DatabaseSession;
}  // namespace host

namespace host::secrets {

class Collection;
class Session;

class Service : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Secret.Service")
  Q_PROPERTY(host::secrets::ObjectPathList Collections READ Collections)
 public:
  Service(const Library& lib, MainWindow& window, const QDBusConnection& bus, QObject* parent = nullptr);
  ~Service() override;

  // Puts the objects on the bus and takes the name. False when another
  // program holds the name (nothing stays registered then).
  bool Start();

  ObjectPathList Collections() const;

  const Library& Lib() const { return lib_; }
  MainWindow& Window() const { return window_; }
  const DatabaseSession& DatabaseSessionOfWindow() const;
  QDBusConnection& Bus() { return bus_; }
  // The database the collection shows (open or locked); "" for none.
  const std::string& ServedPath() const { return servedPath_; }
  // The session of that path opened by client; null for another.
  Session* FindSession(const QDBusObjectPath& path, const QString& client) const;
  // A prompt for client that runs work once the client asks for it.
  QDBusObjectPath MakePrompt(const QString& client, UnlockPrompt::Work work);
  // Logs on again through the window's log-on dialog; true when open.
  bool UnlockWindow();
  // An object of ours that leaves the bus from inside its own call: freed
  // once that call is done (from the event loop's next turn, which also
  // comes where nothing runs the loop's exec, as in tests), or with the
  // service.
  void Retire(std::unique_ptr<QObject> object);

 signals:
  void CollectionCreated(const QDBusObjectPath& collection);
  void CollectionDeleted(const QDBusObjectPath& collection);
  void CollectionChanged(const QDBusObjectPath& collection);

 public slots:
  QDBusVariant OpenSession(const QString& algorithm, const QDBusVariant& input, QDBusObjectPath& result);
  QDBusObjectPath CreateCollection(const QVariantMap& properties, const QString& alias,
                                   QDBusObjectPath& prompt);
  host::secrets::ObjectPathList SearchItems(const host::secrets::AttributeMap& attributes,
                                            host::secrets::ObjectPathList& locked);
  host::secrets::ObjectPathList Unlock(const host::secrets::ObjectPathList& objects, QDBusObjectPath& prompt);
  host::secrets::ObjectPathList Lock(const host::secrets::ObjectPathList& objects, QDBusObjectPath& prompt);
  host::secrets::SecretMap GetSecrets(const host::secrets::ObjectPathList& items,
                                      const QDBusObjectPath& session);
  QDBusObjectPath ReadAlias(const QString& name);
  void SetAlias(const QString& name, const QDBusObjectPath& collection);

 private:
  // Follows the window: a database opened, locked, unlocked or closed.
  void FollowWindow();
  bool CollectionShown() const { return collectionRegistered_; }
  void CloseSessionsOf(const QString& client);
  // The objects of the list that are ours: the collection and its items.
  ObjectPathList Ours(const ObjectPathList& objects) const;

  const Library& lib_;
  MainWindow& window_;
  QDBusConnection bus_;
  std::unique_ptr<Collection> collection_;
  bool collectionRegistered_ = false;
  std::string servedPath_;  // the database the collection shows
  std::map<QString, std::unique_ptr<Session>> sessions_;
  std::map<QString, std::unique_ptr<UnlockPrompt>> prompts_;
  std::vector<std::unique_ptr<QObject>> retired_;
  QDBusServiceWatcher* clients_;
  quint64 nextSession_ = 1;
  quint64 nextPrompt_ = 1;
  bool started_ = false;
};

}  // namespace host::secrets
