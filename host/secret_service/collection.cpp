/*
 * Serves the database open in the window as one Secret Service collection. Its items are the
 * objects of a folder found, or made, through the window's database session, and each is published
 * on the bus at the collection path plus its object id. records_ keeps each item's metadata and
 * items_ owns the registered Item objects. Refresh brings both into line with the store, and
 * Forget drops both along with the cached folder id. Change, Remove, Store and ReadSecret go
 * through the item_store functions and emit the matching signal on success.
 */
#include "host/secret_service/collection.h"

#include <QDBusMessage>
#include <QFileInfo>

#include "host/secret_service/caller.h"
#include "host/secret_service/item.h"
#include "host/secret_service/service.h"
#include "host/secret_service/session.h"
#include "host/window/database_session.h"
#include "host/window/main_window.h"
#include "host/window/view_support.h"
#include "platform/secure_memory.h"

namespace host::secrets {

Collection::Collection(Service& service) : service_(service) {}

// Every published path is unregistered before the Item objects it points to are destroyed.
Collection::~Collection() { Forget(); }

ObjectPathList Collection::Items() {
  ObjectPathList paths;
  // A refused caller has already received AccessDenied; the empty list is only the return value.
  if (!PermitCaller(*this)) return paths;
  // When the database is locked, Refresh does nothing, and the records kept from the last listing
  // are returned.
  Refresh();
  for (const auto& entry : records_) paths.append(PathOf(entry.first));
  return paths;
}

QString Collection::Label() const {
  // A served path of "/data/work.db" gives the label "work".
  return QFileInfo(QFile::decodeName(service_.ServedPath().c_str())).completeBaseName();
}

void Collection::SetLabel(const QString& label) {
  (void)label;  // the label is the database file's name
  // The given label is ignored. Only a D-Bus caller is told the property cannot be set.
  if (calledFromDBus())
    sendErrorReply(QString::fromLatin1(kErrorNotSupported),
                   QStringLiteral("The label is the database's name."));
}

bool Collection::Locked() const { return !service_.DatabaseSessionOfWindow().IsOpen(); }

// This is the latest modification time among the kept records, or 0 when there are none.
qulonglong Collection::Modified() const {
  qulonglong latest = 0;
  for (const auto& entry : records_)
    latest = std::max(latest, static_cast<qulonglong>(entry.second.modified));
  return latest;
}

void Collection::Forget() {
  for (auto& entry : items_) service_.Bus().unregisterObject(PathOf(entry.first).path());
  items_.clear();
  records_.clear();
  // Resetting the id makes the next Folder call look the folder up again.
  folderId_ = 0;
}

// Only a positive id is cached, so a failed or refused lookup is retried on each call. Store reads
// -kRefusedRight from the result as a refused right.
int Collection::Folder(bool make) {
  if (folderId_ > 0) return folderId_;
  const int found = FindItemFolder(service_.Lib(), service_.DatabaseSessionOfWindow(), make);
  if (found > 0) folderId_ = found;
  return found;
}

void Collection::Refresh() {
  // While locked, records_ and items_ stay as they were, so searches and properties still answer
  // from the last listing.
  if (Locked()) return;
  const int folder = Folder(false);
  std::map<int, ItemRecord> now;
  // With no folder, now stays empty, and every published item is taken off the bus below.
  if (folder > 0) {
    for (ItemRecord& record : ListItems(service_.Lib(), service_.DatabaseSessionOfWindow(), folder))
      now[record.objectId] = std::move(record);
  }
  // Items missing from the new listing are unregistered before their Item objects are destroyed by
  // the erase.
  for (auto it = items_.begin(); it != items_.end();) {
    if (now.count(it->first) == 0) {
      service_.Bus().unregisterObject(PathOf(it->first).path());
      it = items_.erase(it);
    } else {
      ++it;
    }
  }
  records_ = std::move(now);
  // Publish skips ids already on the bus, so only new items get registered.
  for (const auto& entry : records_) Publish(entry.first);
}

void Collection::Publish(int objectId) {
  if (items_.count(objectId) != 0) return;
  auto item = std::make_unique<Item>(*this, objectId);
  service_.Bus().registerVirtualObject(PathOf(objectId).path(), item.get());
  items_[objectId] = std::move(item);
}

void Collection::Withdraw(int objectId) {
  const auto it = items_.find(objectId);
  if (it == items_.end()) return;
  service_.Bus().unregisterObject(PathOf(objectId).path());
  // The item may be the object whose call is being served.
  service_.Retire(std::move(it->second));
  items_.erase(it);
  records_.erase(objectId);
}

// Every given key must be present with an equal value. {service: mail} matches {service: mail,
// user: a} but not {user: a}. An empty map matches every kept record.
std::vector<int> Collection::Matching(const AttributeMap& attributes) const {
  std::vector<int> found;
  for (const auto& [objectId, record] : records_) {
    bool all = true;
    for (auto it = attributes.begin(); all && it != attributes.end(); ++it) {
      const auto value = record.attributes.find(it.key().toStdString());
      all = value != record.attributes.end() && value->second == it.value().toStdString();
    }
    if (all) found.push_back(objectId);
  }
  return found;
}

QDBusObjectPath Collection::PathOf(int objectId) const {
  // Object 17 gets the collection path followed by "/17".
  return QDBusObjectPath(QStringLiteral("%1/%2").arg(QString::fromLatin1(kCollectionPath)).arg(objectId));
}

Item* Collection::ItemAt(const QDBusObjectPath& path) const {
  const QString prefix = QString::fromLatin1(kCollectionPath) + QLatin1Char('/');
  if (!path.path().startsWith(prefix)) return nullptr;
  bool number = false;
  // "17" yields 17. A non-numeric rest such as "abc", or one with a further segment such as
  // "17/x", fails toInt. An id that is not published finds nothing, so each of these returns null.
  const int objectId = path.path().mid(prefix.size()).toInt(&number);
  const auto it = number ? items_.find(objectId) : items_.end();
  return it != items_.end() ? it->second.get() : nullptr;
}

const ItemRecord* Collection::Record(int objectId) const {
  const auto it = records_.find(objectId);
  return it != records_.end() ? &it->second : nullptr;
}

// Without the folder, the item counts as missing. After a successful change the records are read
// again, so ItemChanged is followed by current properties.
StoreResult Collection::Change(int objectId, const ItemChange& change) {
  const int folder = Folder(false);
  if (folder <= 0) return StoreResult::Missing;
  const StoreResult result =
      ChangeItem(service_.Lib(), service_.DatabaseSessionOfWindow(), folder, objectId, change);
  if (result == StoreResult::Done) {
    Refresh();
    emit ItemChanged(PathOf(objectId));
  }
  return result;
}

StoreResult Collection::Remove(int objectId) {
  // Deletion goes by object id alone, without looking up the folder.
  const StoreResult result = DeleteItem(service_.Lib(), service_.DatabaseSessionOfWindow(), objectId);
  if (result == StoreResult::Done) {
    const QDBusObjectPath path = PathOf(objectId);
    // Withdraw drops both the bus object and the kept record, so later lookups of this id find
    // nothing.
    Withdraw(objectId);
    emit ItemDeleted(path);
  }
  return result;
}

std::optional<std::string> Collection::ReadSecret(int objectId, const std::string& client) {
  const int folder = Folder(false);
  if (folder <= 0) return std::nullopt;
  return ReadItemSecret(service_.Lib(), service_.DatabaseSessionOfWindow(), folder, objectId, client);
}

StoreResult Collection::Store(const std::string& label, const Attributes& attributes,
                              const std::string& secret, bool replace, int* objectId) {
  // Storing may create the folder. A refused right to create it answers Refused, and any other
  // failure answers Failed.
  const int folder = Folder(true);
  if (folder == -kRefusedRight) return StoreResult::Refused;
  if (folder <= 0) return StoreResult::Failed;
  const StoreResult result = StoreItem(service_.Lib(), service_.DatabaseSessionOfWindow(), folder, label,
                                       attributes, secret, replace, objectId);
  // A replacement keeps the existing item's id, so it is announced as changed rather than created.
  if (result == StoreResult::Done || result == StoreResult::Replaced) {
    Refresh();
    if (result == StoreResult::Done) {
      emit ItemCreated(PathOf(*objectId));
    } else {
      emit ItemChanged(PathOf(*objectId));
    }
  }
  return result;
}

QDBusObjectPath Collection::Delete() {
  // Deleting the collection is never done. A refused caller already got AccessDenied, and a
  // permitted D-Bus caller gets NotSupported.
  if (PermitCaller(*this) && calledFromDBus())
    sendErrorReply(QString::fromLatin1(kErrorNotSupported),
                   QStringLiteral("A database is deleted in the desktop program, not by its clients."));
  return QDBusObjectPath(kNoObject);
}

ObjectPathList Collection::SearchItems(const AttributeMap& attributes) {
  ObjectPathList paths;
  if (!PermitCaller(*this)) return paths;
  Refresh();
  for (int objectId : Matching(attributes)) paths.append(PathOf(objectId));
  return paths;
}

QDBusObjectPath Collection::CreateItem(const QVariantMap& properties, const Secret& secret, bool replace,
                                       QDBusObjectPath& prompt) {
  // The prompt is cleared first, so every early return answers with no prompt.
  prompt = QDBusObjectPath(kNoObject);
  if (!PermitCaller(*this)) return QDBusObjectPath(kNoObject);
  // The sender's bus name ties the session to this caller. It is empty for in-process calls.
  const QString client = calledFromDBus() ? message().service() : QString();
  Session* session = service_.FindSession(secret.session, client);
  if (session == nullptr) {
    sendErrorReply(QString::fromLatin1(kErrorNoSession), QStringLiteral("No such session."));
    return QDBusObjectPath(kNoObject);
  }
  // Kept for a prompt until the unlock, and wiped whenever it goes.
  std::shared_ptr<std::string> value(new std::string, [](std::string* text) {
    platform::WipeString(*text);
    delete text;
  });
  if (!session->Decode(secret, *value)) {
    sendErrorReply(QString::fromLatin1(kErrorInvalidArgs), QStringLiteral("The secret cannot be read."));
    return QDBusObjectPath(kNoObject);
  }
  // A missing label property gives an empty label.
  const std::string label =
      properties.value(QString::fromLatin1(kItemLabelProperty)).toString().toStdString();
  Attributes attributes;
  const AttributeMap given =
      AttributesOfVariant(properties.value(QString::fromLatin1(kItemAttributesProperty)));
  for (auto it = given.begin(); it != given.end(); ++it)
    attributes[it.key().toStdString()] = it.value().toStdString();

  if (Locked()) {
    // Stored once the person at the desktop has unlocked the database.
    prompt = service_.MakePrompt(
        client, [this, label, attributes, value, replace]() -> std::optional<QDBusVariant> {
          std::optional<QDBusVariant> made;
          int objectId = 0;
          if (service_.UnlockWindow()) {
            const StoreResult result = Store(label, attributes, *value, replace, &objectId);
            if (result == StoreResult::Done || result == StoreResult::Replaced)
              made = QDBusVariant(QVariant::fromValue(PathOf(objectId)));
          }
          platform::WipeString(*value);
          return made;
        });
    // The caller gets no item now, only the prompt path set above.
    return QDBusObjectPath(kNoObject);
  }
  int objectId = 0;
  const StoreResult result = Store(label, attributes, *value, replace, &objectId);
  // The secret is wiped right after the store, whatever the result. The deleter wipes it again
  // when the last reference goes.
  platform::WipeString(*value);
  if (result != StoreResult::Done && result != StoreResult::Replaced) {
    SendStoreError(*this, result);
    return QDBusObjectPath(kNoObject);
  }
  // On Replaced this is the path of the existing item that was overwritten.
  return PathOf(objectId);
}

}  // namespace host::secrets
