/*
 * Registers the Secret Service types with Qt's type system and the bus marshaller, reads an a{ss}
 * out of a variant, and converts Secret to and from its (oayays) structure.
 */
#include "host/secret_service/secret_types.h"

#include <QDBusMetaType>
#include <QDBusVariant>

namespace host::secrets {

void RegisterSecretTypes() {
  // qDBusRegisterMetaType gives each type its marshalling, so this must run before any of them
  // crosses the bus.
  qDBusRegisterMetaType<Secret>();
  qDBusRegisterMetaType<SecretMap>();
  qDBusRegisterMetaType<AttributeMap>();
  qDBusRegisterMetaType<ObjectPathList>();
  // The bus library finds the types of exported methods, properties and
  // signals by the names their declarations spell.
  qRegisterMetaType<QDBusObjectPath>("QDBusObjectPath");
  qRegisterMetaType<QDBusVariant>("QDBusVariant");
  qRegisterMetaType<Secret>("host::secrets::Secret");
  qRegisterMetaType<SecretMap>("host::secrets::SecretMap");
  qRegisterMetaType<AttributeMap>("host::secrets::AttributeMap");
  qRegisterMetaType<ObjectPathList>("host::secrets::ObjectPathList");
}

AttributeMap AttributesOfVariant(const QVariant& value) {
  // An a{ss} that came inside a variant from the bus is still a marshalled QDBusArgument; a caller
  // inside the process may pass a ready AttributeMap; anything else gives an empty map.
  if (value.canConvert<QDBusArgument>()) return qdbus_cast<AttributeMap>(value.value<QDBusArgument>());
  if (value.canConvert<AttributeMap>()) return value.value<AttributeMap>();
  return {};
}

}  // namespace host::secrets

QDBusArgument& operator<<(QDBusArgument& argument, const host::secrets::Secret& secret) {
  // The field order must match the (oayays) signature and the reading operator below, or the wire
  // types would not line up.
  argument.beginStructure();
  argument << secret.session << secret.parameters << secret.value << secret.contentType;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, host::secrets::Secret& secret) {
  argument.beginStructure();
  argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
  argument.endStructure();
  return argument;
}
