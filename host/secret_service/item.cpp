#include "host/secret_service/item.h"

#include <QDBusMessage>
#include "host/secret_service/caller.h"
#include "host/secret_service/collection.h"
#include "host/secret_service/service.h"
#include "host/secret_service/session.h"
#include "platform/secure_memory.h"

namespace host::secrets {
namespace {

Attributes StdAttributes(const AttributeMap& attributes) {
  Attributes result;
  for (auto it = attributes.begin(); it != attributes.end(); ++it)
    result[it.key().toStdString()] = it.value().toStdString();
  return result;
}

}  // namespace

Item::Item(Collection& collection, int objectId) : collection_(collection), objectId_(objectId) {}

QString Item::Path() const { return collection_.PathOf(objectId_).path(); }

bool Item::Locked() const { return collection_.Locked(); }

AttributeMap Item::Attributes() const {
  AttributeMap map;
  if (!PermitCaller(*this)) return map;
  if (const ItemRecord* record = collection_.Record(objectId_)) {
    for (const auto& [name, value] : record->attributes)
      map.insert(QString::fromStdString(name), QString::fromStdString(value));
  }
  return map;
}

QString Item::Label() const {
  if (!PermitCaller(*this)) return {};
  const ItemRecord* record = collection_.Record(objectId_);
  return record != nullptr ? QString::fromStdString(record->label) : QString();
}

qulonglong Item::Created() const {
  const ItemRecord* record = collection_.Record(objectId_);
  return record != nullptr ? static_cast<qulonglong>(record->created) : 0;
}

qulonglong Item::Modified() const {
  const ItemRecord* record = collection_.Record(objectId_);
  return record != nullptr ? static_cast<qulonglong>(record->modified) : 0;
}

bool Item::Ready() {
  if (!PermitCaller(*this)) return false;
  if (collection_.Locked()) {
    if (calledFromDBus()) sendErrorReply(QString::fromLatin1(kErrorIsLocked), QStringLiteral("The database is locked."));
    return false;
  }
  collection_.Refresh();
  if (collection_.Record(objectId_) == nullptr) {
    if (calledFromDBus()) sendErrorReply(QString::fromLatin1(kErrorNoSuchObject), QStringLiteral("No such item."));
    return false;
  }
  return true;
}

void Item::SetAttributes(const AttributeMap& attributes) {
  if (!Ready()) return;
  ItemChange change;
  change.attributes = StdAttributes(attributes);
  const StoreResult result = collection_.Change(objectId_, change);
  if (result != StoreResult::Done) SendStoreError(*this, result);
}

void Item::SetLabel(const QString& label) {
  if (!Ready()) return;
  ItemChange change;
  change.label = label.toStdString();
  const StoreResult result = collection_.Change(objectId_, change);
  if (result != StoreResult::Done) SendStoreError(*this, result);
}

QDBusObjectPath Item::Delete() {
  if (!Ready()) return QDBusObjectPath(kNoObject);
  const StoreResult result = collection_.Remove(objectId_);
  // This object may be gone from here on.
  if (result != StoreResult::Done) SendStoreError(*this, result);
  return QDBusObjectPath(kNoObject);
}

Secret Item::GetSecret(const QDBusObjectPath& sessionPath) {
  if (!PermitCaller(*this)) return {};
  const QString client = calledFromDBus() ? message().service() : QString();
  Session* session = collection_.Owner().FindSession(sessionPath, client);
  if (session == nullptr) {
    sendErrorReply(QString::fromLatin1(kErrorNoSession), QStringLiteral("No such session."));
    return {};
  }
  if (!Ready()) return {};
  std::optional<std::string> value = collection_.ReadSecret(objectId_, CallerProgram(*this));
  if (!value) {
    SendStoreError(*this, StoreResult::Missing);
    return {};
  }
  Secret secret = session->Encode(*value);
  platform::WipeString(*value);
  return secret;
}

void Item::SetSecret(const Secret& secret) {
  if (!PermitCaller(*this)) return;
  const QString client = calledFromDBus() ? message().service() : QString();
  Session* session = collection_.Owner().FindSession(secret.session, client);
  if (session == nullptr) {
    sendErrorReply(QString::fromLatin1(kErrorNoSession), QStringLiteral("No such session."));
    return;
  }
  if (!Ready()) return;
  std::string value;
  if (!session->Decode(secret, value)) {
    sendErrorReply(QString::fromLatin1(kErrorInvalidArgs), QStringLiteral("The secret cannot be read."));
    return;
  }
  ItemChange change;
  change.secret = &value;
  const StoreResult result = collection_.Change(objectId_, change);
  platform::WipeString(value);
  if (result != StoreResult::Done) SendStoreError(*this, result);
}

}  // namespace host::secrets
