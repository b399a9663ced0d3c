#pragma once
// org.freedesktop.Secret.Item: one object of the service's folder. Its
// label is the object's name, its attributes the object's custom fields
// that hold no secret, its secret the object's password.
//
// It answers its messages itself (a virtual object) rather than through
// exported slots and properties: setting Label or Attributes without the
// edit right must answer AccessDenied, and the bus library gives property
// writers no way to answer with an error.
#include <QDBusVirtualObject>
#include <QString>
#include <QVariant>
#include <optional>

#include "host/secret_service/secret_types.h"

class QDBusMessage;

namespace host::secrets {

class Collection;

class Item : public QDBusVirtualObject {
  Q_OBJECT
 public:
  Item(Collection& collection, int objectId);

  int ObjectId() const { return objectId_; }
  QString Path() const;

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  // The answer to one call: a reply or an error.
  QDBusMessage Answer(const QDBusMessage& message, const QDBusConnection& connection);
  std::optional<QVariant> Property(const QString& name) const;
  QVariantMap Properties() const;
  QDBusMessage SetProperty(const QDBusMessage& message, const QString& name, const QVariant& value);
  QDBusMessage GetSecret(const QDBusMessage& message, const QDBusConnection& connection);
  QDBusMessage SetSecret(const QDBusMessage& message);
  QDBusMessage Delete(const QDBusMessage& message);
  // The error that stops a call on the item, if any: the database locked,
  // or the item gone.
  std::optional<QDBusMessage> NotReady(const QDBusMessage& message);
  Collection& collection_;
  int objectId_;
};

}  // namespace host::secrets
