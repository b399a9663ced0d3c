#pragma once
// The Secret Service API's own D-Bus types and names, shared by its objects.
#include <QByteArray>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>

namespace host::secrets {

// A secret as it crosses the bus: (oayays).
struct Secret {
  QDBusObjectPath session;
  QByteArray parameters;  // the initialisation vector of an encrypted session
  QByteArray value;
  QString contentType;
};

using SecretMap = QMap<QDBusObjectPath, Secret>;  // a{o(oayays)}
using AttributeMap = QMap<QString, QString>;      // a{ss}
using ObjectPathList = QList<QDBusObjectPath>;    // ao

// Registers the types above with the bus library; once per process.
void RegisterSecretTypes();

inline constexpr char kServiceName[] = "org.freedesktop.secrets";
inline constexpr char kServicePath[] = "/org/freedesktop/secrets";
inline constexpr char kDefaultAlias[] = "default";
inline constexpr char kDefaultAliasPath[] = "/org/freedesktop/secrets/aliases/default";
inline constexpr char kCollectionPath[] = "/org/freedesktop/secrets/collection/database";
// "No object": what a method returns for a prompt it does not need.
inline constexpr char kNoObject[] = "/";

inline constexpr char kItemLabelProperty[] = "org.freedesktop.Secret.Item.Label";
inline constexpr char kItemAttributesProperty[] = "org.freedesktop.Secret.Item.Attributes";

// Errors of the API and of the bus.
inline constexpr char kErrorIsLocked[] = "org.freedesktop.Secret.Error.IsLocked";
inline constexpr char kErrorNoSession[] = "org.freedesktop.Secret.Error.NoSession";
inline constexpr char kErrorNoSuchObject[] = "org.freedesktop.Secret.Error.NoSuchObject";
inline constexpr char kErrorAccessDenied[] = "org.freedesktop.DBus.Error.AccessDenied";
inline constexpr char kErrorNotSupported[] = "org.freedesktop.DBus.Error.NotSupported";
inline constexpr char kErrorInvalidArgs[] = "org.freedesktop.DBus.Error.InvalidArgs";
inline constexpr char kErrorFailed[] = "org.freedesktop.DBus.Error.Failed";

// Reads an a{ss} that arrived inside a variant (a property of CreateItem).
AttributeMap AttributesOfVariant(const QVariant& value);

}  // namespace host::secrets

QDBusArgument& operator<<(QDBusArgument& argument, const host::secrets::Secret& secret);
const QDBusArgument& operator>>(const QDBusArgument& argument, host::secrets::Secret& secret);

Q_DECLARE_METATYPE(host::secrets::Secret)
Q_DECLARE_METATYPE(host::secrets::SecretMap)
