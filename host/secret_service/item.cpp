/*
 * Serves one stored item as a virtual D-Bus object. handleMessage takes each method call at the
 * item's path, and Answer checks the caller's user before dispatching by interface and member to
 * the Item methods and to the Properties Get, GetAll and Set methods. Properties are answered from
 * the collection's kept record. Changing, reading and deleting first pass NotReady, which refuses
 * while the database is locked and otherwise refreshes the collection so that a vanished item
 * answers NoSuchObject. Secrets cross the bus encoded by the caller's session, and the plain
 * copies are wiped after use.
 */
#include "host/secret_service/item.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVariant>

#include "host/secret_service/caller.h"
#include "host/secret_service/collection.h"
#include "host/secret_service/service.h"
#include "host/secret_service/session.h"
#include "platform/secure_memory.h"

namespace host::secrets {
namespace {

const QString kItemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QDBusMessage Error(const QDBusMessage& message, const char* name, const QString& text) {
  return message.createErrorReply(QString::fromLatin1(name), text);
}

QDBusMessage StoreErrorReply(const QDBusMessage& message, StoreResult result) {
  const StoreError error = ErrorOf(result);
  return message.createErrorReply(error.name, error.text);
}

// Converts the bus's string map to the store's map, key for key.
Attributes StdAttributes(const AttributeMap& attributes) {
  Attributes result;
  for (auto it = attributes.begin(); it != attributes.end(); ++it)
    result[it.key().toStdString()] = it.value().toStdString();
  return result;
}

// Arguments taken from a received message arrive as a QDBusArgument and must be demarshalled with
// qdbus_cast. A variant that already holds a Secret is used as is.
Secret SecretOfArgument(const QVariant& argument) {
  return argument.canConvert<QDBusArgument>() ? qdbus_cast<Secret>(argument.value<QDBusArgument>())
                                              : argument.value<Secret>();
}

}  // namespace

Item::Item(Collection& collection, int objectId) : collection_(collection), objectId_(objectId) {}

QString Item::Path() const { return collection_.PathOf(objectId_).path(); }

// The path is not used, because every item offers the same interfaces.
QString Item::introspect(const QString& path) const {
  (void)path;
  return QStringLiteral(
      "<interface name=\"org.freedesktop.Secret.Item\">"
      "<property name=\"Locked\" type=\"b\" access=\"read\"/>"
      "<property name=\"Attributes\" type=\"a{ss}\" access=\"readwrite\"/>"
      "<property name=\"Label\" type=\"s\" access=\"readwrite\"/>"
      "<property name=\"Created\" type=\"t\" access=\"read\"/>"
      "<property name=\"Modified\" type=\"t\" access=\"read\"/>"
      "<method name=\"Delete\"><arg name=\"Prompt\" type=\"o\" direction=\"out\"/></method>"
      "<method name=\"GetSecret\"><arg name=\"session\" type=\"o\" direction=\"in\"/>"
      "<arg name=\"secret\" type=\"(oayays)\" direction=\"out\"/></method>"
      "<method name=\"SetSecret\"><arg name=\"secret\" type=\"(oayays)\" direction=\"in\"/></method>"
      "</interface>"
      "<interface name=\"org.freedesktop.DBus.Properties\">"
      "<method name=\"Get\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
      "<arg name=\"property_name\" type=\"s\" direction=\"in\"/>"
      "<arg name=\"value\" type=\"v\" direction=\"out\"/></method>"
      "<method name=\"Set\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
      "<arg name=\"property_name\" type=\"s\" direction=\"in\"/>"
      "<arg name=\"value\" type=\"v\" direction=\"in\"/></method>"
      "<method name=\"GetAll\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
      "<arg name=\"values\" type=\"a{sv}\" direction=\"out\"/></method>"
      "</interface>");
}

bool Item::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  // Signals and replies are not handled here; false leaves them to Qt.
  if (message.type() != QDBusMessage::MethodCallMessage) return false;
  QDBusMessage answer = Answer(message, connection);
  // The answer is computed even when no reply is wanted, so the call's effect, such as a deletion,
  // still happens; only the send is skipped.
  if (!message.isReplyRequired()) return true;
  return connection.send(answer);
}

QDBusMessage Item::Answer(const QDBusMessage& message, const QDBusConnection& connection) {
  // The user check comes before any dispatch, so it covers property reads as well as methods.
  if (!CallerIsOwnUser(connection, message))
    return Error(message, kErrorAccessDenied, QStringLiteral("Only programs of the same user are served."));
  const QString interface = message.interface();
  const QString member = message.member();
  const QList<QVariant> args = message.arguments();
  if (interface == kPropertiesInterface) {
    // The interface argument counts as ours when it names the Item interface or is empty. GetAll
    // for another interface answers an empty map. Get and Set for another interface fall through
    // to UnknownMethod.
    const bool ours =
        !args.isEmpty() && (args[0].toString() == kItemInterface || args[0].toString().isEmpty());
    if (member == QLatin1String("GetAll") && args.size() == 1)
      return message.createReply(ours ? Properties() : QVariantMap());
    if (member == QLatin1String("Get") && args.size() == 2 && ours) {
      const std::optional<QVariant> value = Property(args[1].toString());
      if (value) return message.createReply(QVariant::fromValue(QDBusVariant(*value)));
      return Error(message, "org.freedesktop.DBus.Error.UnknownProperty",
                   QStringLiteral("No such property."));
    }
    // The new value arrives wrapped in a QDBusVariant, which is unwrapped before it is passed on.
    if (member == QLatin1String("Set") && args.size() == 3 && ours)
      return SetProperty(message, args[1].toString(), args[2].value<QDBusVariant>().variant());
  } else if (interface.isEmpty() || interface == kItemInterface) {
    // A wrong argument count does not match any case here and ends as UnknownMethod.
    if (member == QLatin1String("GetSecret") && args.size() == 1) return GetSecret(message, connection);
    if (member == QLatin1String("SetSecret") && args.size() == 1) return SetSecret(message);
    if (member == QLatin1String("Delete") && args.isEmpty()) return Delete(message);
  }
  return Error(message, "org.freedesktop.DBus.Error.UnknownMethod",
               QStringLiteral("No method %1 on the item.").arg(member));
}

// Locked comes from the collection. The other properties come from the kept record and fall back
// to an empty string, 0 or an empty map when there is no record.
std::optional<QVariant> Item::Property(const QString& name) const {
  const ItemRecord* record = collection_.Record(objectId_);
  if (name == QLatin1String("Locked")) return QVariant(collection_.Locked());
  if (name == QLatin1String("Label"))
    return QVariant(record ? QString::fromStdString(record->label) : QString());
  if (name == QLatin1String("Created"))
    return QVariant(static_cast<qulonglong>(record ? record->created : 0));
  if (name == QLatin1String("Modified"))
    return QVariant(static_cast<qulonglong>(record ? record->modified : 0));
  if (name == QLatin1String("Attributes")) {
    AttributeMap map;
    if (record != nullptr) {
      for (const auto& [key, value] : record->attributes)
        map.insert(QString::fromStdString(key), QString::fromStdString(value));
    }
    return QVariant::fromValue(map);
  }
  return std::nullopt;
}

QVariantMap Item::Properties() const {
  QVariantMap all;
  // Each of these five names has a case in Property, so the optional always holds a value here.
  for (const char* name : {"Locked", "Attributes", "Label", "Created", "Modified"})
    all.insert(QString::fromLatin1(name), *Property(QString::fromLatin1(name)));
  return all;
}

// Returns the error reply to send, or nothing when the call may go on. The refresh rereads the
// records, so an item deleted elsewhere is found missing.
std::optional<QDBusMessage> Item::NotReady(const QDBusMessage& message) {
  if (collection_.Locked()) return Error(message, kErrorIsLocked, QStringLiteral("The database is locked."));
  collection_.Refresh();
  if (collection_.Record(objectId_) == nullptr) return StoreErrorReply(message, StoreResult::Missing);
  return std::nullopt;
}

// The property name is checked before NotReady, so a read-only property is reported even while the
// database is locked.
QDBusMessage Item::SetProperty(const QDBusMessage& message, const QString& name, const QVariant& value) {
  ItemChange change;
  if (name == QLatin1String("Label")) {
    change.label = value.toString().toStdString();
  } else if (name == QLatin1String("Attributes")) {
    change.attributes = StdAttributes(AttributesOfVariant(value));
  } else {
    return Error(message, "org.freedesktop.DBus.Error.PropertyReadOnly",
                 QStringLiteral("Read-only property."));
  }
  if (std::optional<QDBusMessage> error = NotReady(message)) return *error;
  const StoreResult result = collection_.Change(objectId_, change);
  return result == StoreResult::Done ? message.createReply() : StoreErrorReply(message, result);
}

QDBusMessage Item::GetSecret(const QDBusMessage& message, const QDBusConnection& connection) {
  // The session path is the only argument, and FindSession matches it against the sender's bus
  // name.
  Session* session =
      collection_.Owner().FindSession(message.arguments()[0].value<QDBusObjectPath>(), message.service());
  if (session == nullptr) return Error(message, kErrorNoSession, QStringLiteral("No such session."));
  // An unknown session is reported before a locked database.
  if (std::optional<QDBusMessage> error = NotReady(message)) return *error;
  std::optional<std::string> value = collection_.ReadSecret(objectId_, CallerProgram(connection, message));
  // Any failed read is answered as NoSuchObject.
  if (!value) return StoreErrorReply(message, StoreResult::Missing);
  // Only the encoded secret leaves this method; the plain copy is wiped right after encoding.
  const Secret secret = session->Encode(*value);
  platform::WipeString(*value);
  return message.createReply(QVariant::fromValue(secret));
}

QDBusMessage Item::SetSecret(const QDBusMessage& message) {
  const Secret secret = SecretOfArgument(message.arguments()[0]);
  Session* session = collection_.Owner().FindSession(secret.session, message.service());
  if (session == nullptr) return Error(message, kErrorNoSession, QStringLiteral("No such session."));
  if (std::optional<QDBusMessage> error = NotReady(message)) return *error;
  std::string value;
  if (!session->Decode(secret, value))
    return Error(message, kErrorInvalidArgs, QStringLiteral("The secret cannot be read."));
  ItemChange change;
  // change.secret points to the local value, which lives through Change and is wiped afterwards,
  // whatever the result.
  change.secret = &value;
  const StoreResult result = collection_.Change(objectId_, change);
  platform::WipeString(value);
  return result == StoreResult::Done ? message.createReply() : StoreErrorReply(message, result);
}

QDBusMessage Item::Delete(const QDBusMessage& message) {
  if (std::optional<QDBusMessage> error = NotReady(message)) return *error;
  // The reply is made first: the item leaves the bus with the deletion.
  QDBusMessage reply = message.createReply(QVariant::fromValue(QDBusObjectPath(kNoObject)));
  // On success, Remove takes this Item off the bus and hands it to the service, while this call is
  // still running.
  const StoreResult result = collection_.Remove(objectId_);
  // On failure the prepared reply is dropped and the store's error is sent instead.
  return result == StoreResult::Done ? reply : StoreErrorReply(message, result);
}

}  // namespace host::secrets
