/*
 * Implements the Secret Service object at kServicePath. It exposes at most one collection, the
 * database the main window shows, at both the collection path and the default alias path.
 * FollowWindow keeps that registration in step with the window's session, and does nothing until
 * Start has succeeded. Sessions and unlock prompts live in maps keyed by their bus paths, and each
 * belongs to the calling client. That client's leaving the bus is watched, so CloseSessionsOf can
 * drop its objects. Objects that remove themselves during their own call are handed to Retire and
 * deleted on a later event-loop turn.
 */
#include "host/secret_service/service.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QTimer>

#include "host/secret_service/caller.h"
#include "host/secret_service/collection.h"
#include "host/secret_service/item.h"
#include "host/secret_service/session.h"
#include "host/window/main_window.h"
#include "platform/secure_memory.h"

namespace host::secrets {
namespace {

const QString kPlain = QStringLiteral("plain");
const QString kDhAes = QStringLiteral("dh-ietf1024-sha256-aes128-cbc-pkcs7");
// Every registerObject call in this file uses these flags.
constexpr auto kExport = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                         QDBusConnection::ExportAllSignals;

// Takes a session or prompt off the bus from inside its own call.
template <typename Object>
void TakeOffBus(Service& service, std::map<QString, std::unique_ptr<Object>>& objects, const QString& path) {
  // The object goes to Retire instead of being destroyed here, because its own method is still
  // running; a path already gone from the map is only unregistered.
  service.Bus().unregisterObject(path);
  const auto it = objects.find(path);
  if (it == objects.end()) return;
  service.Retire(std::move(it->second));
  objects.erase(it);
}

}  // namespace

Service::Service(const Library& lib, MainWindow& window, const QDBusConnection& bus, QObject* parent)
    : QObject(parent),
      lib_(lib),
      window_(window),
      bus_(bus),
      collection_(std::make_unique<Collection>(*this)),
      clients_(new QDBusServiceWatcher(this)) {
  RegisterSecretTypes();
  clients_->setConnection(bus_);
  clients_->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
  // A client gone: its sessions and prompts go with it.
  connect(clients_, &QDBusServiceWatcher::serviceUnregistered, this, &Service::CloseSessionsOf);
  connect(&window_, &MainWindow::sessionChanged, this, &Service::FollowWindow);
}

Service::~Service() {
  // Nothing was registered unless Start succeeded.
  if (!started_) return;
  bus_.unregisterService(QString::fromLatin1(kServiceName));
  if (collectionRegistered_) {
    bus_.unregisterObject(QString::fromLatin1(kCollectionPath));
    bus_.unregisterObject(QString::fromLatin1(kDefaultAliasPath));
  }
  collection_->Forget();
  for (const auto& entry : sessions_) bus_.unregisterObject(entry.first);
  for (const auto& entry : prompts_) bus_.unregisterObject(entry.first);
  bus_.unregisterObject(QString::fromLatin1(kServicePath));
}

bool Service::Start() {
  if (started_) return true;
  if (!bus_.isConnected()) return false;
  if (!bus_.registerObject(QString::fromLatin1(kServicePath), this, kExport)) return false;
  // If the name cannot be taken, the service object is unregistered again, so a later Start begins
  // from scratch.
  if (!bus_.registerService(QString::fromLatin1(kServiceName))) {
    bus_.unregisterObject(QString::fromLatin1(kServicePath));
    return false;
  }
  started_ = true;
  // Publishes the collection for whatever the window already shows.
  FollowWindow();
  return true;
}

const DatabaseSession& Service::DatabaseSessionOfWindow() const { return window_.Session(); }

ObjectPathList Service::Collections() const {
  ObjectPathList paths;
  if (collectionRegistered_) paths.append(QDBusObjectPath(kCollectionPath));
  return paths;
}

void Service::FollowWindow() {
  if (!started_) return;
  const DatabaseSession& session = window_.Session();
  // A locked window still counts as shown. Because a locked session is not open, path keeps
  // servedPath_ and the registration stays.
  const bool shown = session.IsOpen() || window_.IsLocked();
  const std::string path = session.IsOpen() ? session.path : servedPath_;
  // The same database still served, or just locked: refresh and signal a change. For example,
  // switching from database A to B fails the path test and rebuilds the registration, signalling
  // Deleted then Created.
  if (shown && (!session.IsOpen() || path == servedPath_) && collectionRegistered_) {
    collection_->Refresh();
    emit CollectionChanged(QDBusObjectPath(kCollectionPath));
    return;
  }
  // Another database, or none: its items go.
  collection_->Forget();
  if (collectionRegistered_) {
    bus_.unregisterObject(QString::fromLatin1(kCollectionPath));
    bus_.unregisterObject(QString::fromLatin1(kDefaultAliasPath));
    collectionRegistered_ = false;
    emit CollectionDeleted(QDBusObjectPath(kCollectionPath));
  }
  servedPath_.clear();
  // With nothing open or locked, the collection stays unregistered and servedPath_ stays empty.
  if (!shown) return;
  servedPath_ = session.path;
  // One Collection object serves both paths, so the alias and the collection show the same items.
  bus_.registerObject(QString::fromLatin1(kCollectionPath), collection_.get(), kExport);
  bus_.registerObject(QString::fromLatin1(kDefaultAliasPath), collection_.get(), kExport);
  collectionRegistered_ = true;
  collection_->Refresh();
  emit CollectionCreated(QDBusObjectPath(kCollectionPath));
}

// A session is found only for the client that opened it, so one client cannot use another's
// session path.
Session* Service::FindSession(const QDBusObjectPath& path, const QString& client) const {
  const auto it = sessions_.find(path.path());
  if (it == sessions_.end()) return nullptr;
  // Called from inside the program (tests) there is no client to compare.
  return client.isEmpty() || it->second->Client() == client ? it->second.get() : nullptr;
}

QDBusObjectPath Service::MakePrompt(const QString& client, UnlockPrompt::Work work) {
  // Each prompt takes the next number from nextPrompt_, so prompt paths are not reused while the
  // service lives.
  const QString path =
      QStringLiteral("%1/prompt/p%2").arg(QString::fromLatin1(kServicePath)).arg(nextPrompt_++);
  auto prompt = std::make_unique<UnlockPrompt>(bus_, path, client, std::move(work),
                                               [this, path] { TakeOffBus(*this, prompts_, path); });
  bus_.registerObject(path, prompt.get(), kExport);
  // Watching the client lets CloseSessionsOf drop the prompt if the client leaves; calls from
  // inside the program have no client to watch.
  if (!client.isEmpty()) clients_->addWatchedService(client);
  prompts_[path] = std::move(prompt);
  return QDBusObjectPath(path);
}

// Keeps only the collection path, the alias path and paths of its items; with no collection
// registered, the result is empty.
ObjectPathList Service::Ours(const ObjectPathList& objects) const {
  ObjectPathList ours;
  if (!collectionRegistered_) return ours;
  for (const QDBusObjectPath& path : objects) {
    if (path.path() == QLatin1String(kCollectionPath) || path.path() == QLatin1String(kDefaultAliasPath) ||
        collection_->ItemAt(path) != nullptr)
      ours.append(path);
  }
  return ours;
}

void Service::Retire(std::unique_ptr<QObject> object) {
  // The zero-delay timer is armed only by the first object of a batch, and it clears the whole
  // list once control is back in the event loop.
  if (retired_.empty()) QTimer::singleShot(0, this, [this] { retired_.clear(); });
  retired_.push_back(std::move(object));
}

// True when a database is already open; a locked window is asked to unlock; a window with neither
// gives false.
bool Service::UnlockWindow() {
  if (window_.Session().IsOpen()) return true;
  return window_.IsLocked() && window_.Unlock();
}

void Service::CloseSessionsOf(const QString& client) {
  for (auto it = sessions_.begin(); it != sessions_.end();) {
    if (it->second->Client() == client) {
      bus_.unregisterObject(it->first);
      // Erasing destroys the session at once; this runs from the watcher's signal, not from inside
      // the session's own call.
      it = sessions_.erase(it);
    } else {
      ++it;
    }
  }
  // Prompts it never asked for go too; one under way finishes on its own.
  for (auto it = prompts_.begin(); it != prompts_.end();) {
    // A started prompt stays; its removal is left to the callback given in MakePrompt.
    if (it->second->Client() == client && !it->second->Started()) {
      bus_.unregisterObject(it->first);
      it = prompts_.erase(it);
    } else {
      ++it;
    }
  }
  clients_->removeWatchedService(client);
}

QDBusVariant Service::OpenSession(const QString& algorithm, const QDBusVariant& input,
                                  QDBusObjectPath& result) {
  // result starts as "/", so every early return hands back no session.
  result = QDBusObjectPath(kNoObject);
  if (!PermitCaller(*this)) return QDBusVariant(QString());
  const QString client = calledFromDBus() ? message().service() : QString();
  std::unique_ptr<SessionKeys> keys;
  QDBusVariant output{QVariant(QString())};
  // For the DH algorithm, session keys are agreed from the client's public key, and the server's
  // public key goes back as output. Plain needs no keys and answers an empty string.
  if (algorithm == kDhAes) {
    keys = SessionKeys::Agree(input.variant().toByteArray());
    if (keys == nullptr) {
      sendErrorReply(QString::fromLatin1(kErrorInvalidArgs),
                     QStringLiteral("The public key cannot be used."));
      return output;
    }
    output = QDBusVariant(keys->ServerPublic());
  } else if (algorithm != kPlain) {
    sendErrorReply(QString::fromLatin1(kErrorNotSupported), QStringLiteral("Unknown algorithm."));
    return output;
  }
  const QString path =
      QStringLiteral("%1/session/s%2").arg(QString::fromLatin1(kServicePath)).arg(nextSession_++);
  auto session = std::make_unique<Session>(path, client, std::move(keys),
                                           [this, path] { TakeOffBus(*this, sessions_, path); });
  bus_.registerObject(path, session.get(), kExport);
  if (!client.isEmpty()) clients_->addWatchedService(client);
  sessions_[path] = std::move(session);
  result = QDBusObjectPath(path);
  return output;
}

QDBusObjectPath Service::CreateCollection(const QVariantMap& properties, const QString& alias,
                                          QDBusObjectPath& prompt) {
  (void)properties;
  (void)alias;
  prompt = QDBusObjectPath(kNoObject);
  if (!PermitCaller(*this)) return QDBusObjectPath(kNoObject);
  // Every client shares the one open database: a new collection is that one.
  if (collectionRegistered_) return QDBusObjectPath(kCollectionPath);
  // With no database shown, the call fails rather than making a collection.
  sendErrorReply(QString::fromLatin1(kErrorNotSupported),
                 QStringLiteral("No database is open; open one in the desktop program."));
  return QDBusObjectPath(kNoObject);
}

ObjectPathList Service::SearchItems(const AttributeMap& attributes, ObjectPathList& locked) {
  ObjectPathList unlocked;
  locked.clear();
  if (!PermitCaller(*this) || !collectionRegistered_) return unlocked;
  // The refresh makes the matches reflect the database as it is now.
  collection_->Refresh();
  // All matches go into one list, locked while the collection is locked and unlocked otherwise;
  // the other list stays empty.
  ObjectPathList& found = collection_->Locked() ? locked : unlocked;
  for (int objectId : collection_->Matching(attributes)) found.append(collection_->PathOf(objectId));
  return unlocked;
}

ObjectPathList Service::Unlock(const ObjectPathList& objects, QDBusObjectPath& prompt) {
  prompt = QDBusObjectPath(kNoObject);
  if (!PermitCaller(*this)) return {};
  const ObjectPathList ours = Ours(objects);
  // When none of the objects are ours, or the collection is already unlocked, the objects return
  // at once with no prompt.
  if (ours.isEmpty() || !collection_->Locked()) return ours;
  const QString client = calledFromDBus() ? message().service() : QString();
  // When run, the prompt's work unlocks the window and yields the same paths; if unlocking fails,
  // it yields nothing. The call itself returns an empty list and leaves the answer to the prompt.
  prompt = MakePrompt(client, [this, ours]() -> std::optional<QDBusVariant> {
    if (!UnlockWindow()) return std::nullopt;
    return QDBusVariant(QVariant::fromValue(ours));
  });
  return {};
}

ObjectPathList Service::Lock(const ObjectPathList& objects, QDBusObjectPath& prompt) {
  prompt = QDBusObjectPath(kNoObject);
  if (!PermitCaller(*this)) return {};
  const ObjectPathList locked = Ours(objects);
  // Any object of the database locks the whole window.
  if (!locked.isEmpty()) window_.Lock();
  // Returns every path of ours, whether or not it was locked before.
  return locked;
}

SecretMap Service::GetSecrets(const ObjectPathList& items, const QDBusObjectPath& sessionPath) {
  SecretMap secrets;
  if (!PermitCaller(*this)) return secrets;
  const QString client = calledFromDBus() ? message().service() : QString();
  // The session must belong to the caller; otherwise NoSession is answered.
  Session* session = FindSession(sessionPath, client);
  if (session == nullptr) {
    sendErrorReply(QString::fromLatin1(kErrorNoSession), QStringLiteral("No such session."));
    return secrets;
  }
  // Locked items are left out: the client unlocks them first.
  if (!collectionRegistered_ || collection_->Locked()) return secrets;
  collection_->Refresh();
  // The caller's program is passed with each read.
  const std::string program = CallerProgram(*this);
  for (const QDBusObjectPath& path : items) {
    const Item* item = collection_->ItemAt(path);
    // Paths that are not items, such as the collection's own, are skipped, as are items whose
    // secret cannot be read.
    if (item == nullptr) continue;
    std::optional<std::string> value = collection_->ReadSecret(item->ObjectId(), program);
    if (!value) continue;
    secrets.insert(path, session->Encode(*value));
    // The plain value is wiped once the session has encoded it.
    platform::WipeString(*value);
  }
  return secrets;
}

QDBusObjectPath Service::ReadAlias(const QString& name) {
  if (!PermitCaller(*this)) return QDBusObjectPath(kNoObject);
  // Only "default" resolves, and only while a collection is registered; any other name gives "/".
  if (name == QLatin1String(kDefaultAlias) && collectionRegistered_) return QDBusObjectPath(kCollectionPath);
  return QDBusObjectPath(kNoObject);
}

void Service::SetAlias(const QString& name, const QDBusObjectPath& collection) {
  if (!PermitCaller(*this)) return;
  // "default" always names the open database; setting it so changes nothing.
  if (name == QLatin1String(kDefaultAlias) && collection.path() == QLatin1String(kCollectionPath)) return;
  // Any other alias or target is refused, since only the one collection exists.
  sendErrorReply(QString::fromLatin1(kErrorNotSupported),
                 QStringLiteral("Only \"default\" names the open database."));
}

}  // namespace host::secrets
