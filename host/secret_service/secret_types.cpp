#include "host/secret_service/secret_types.h"

#include <QDBusMetaType>

namespace host::secrets {

void RegisterSecretTypes() {
  qDBusRegisterMetaType<Secret>();
  qDBusRegisterMetaType<SecretMap>();
  qDBusRegisterMetaType<AttributeMap>();
  qDBusRegisterMetaType<ObjectPathList>();
}

AttributeMap AttributesOfVariant(const QVariant& value) {
  if (value.canConvert<QDBusArgument>()) return qdbus_cast<AttributeMap>(value.value<QDBusArgument>());
  if (value.canConvert<AttributeMap>()) return value.value<AttributeMap>();
  return {};
}

}  // namespace host::secrets

QDBusArgument& operator<<(QDBusArgument& argument, const host::secrets::Secret& secret) {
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
