#pragma once
// org.freedesktop.Secret.Item: one object of the service's folder. Its
// label is the object's name, its attributes the object's custom fields
// that hold no secret, its secret the object's password.
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

#include "host/secret_service/secret_types.h"

namespace host::secrets {

class Collection;

class Item : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Secret.Item")
  Q_PROPERTY(bool Locked READ Locked)
  Q_PROPERTY(host::secrets::AttributeMap Attributes READ Attributes WRITE SetAttributes)
  Q_PROPERTY(QString Label READ Label WRITE SetLabel)
  Q_PROPERTY(qulonglong Created READ Created)
  Q_PROPERTY(qulonglong Modified READ Modified)
 public:
  Item(Collection& collection, int objectId);

  int ObjectId() const { return objectId_; }
  QString Path() const;

  bool Locked() const;
  AttributeMap Attributes() const;
  void SetAttributes(const AttributeMap& attributes);
  QString Label() const;
  void SetLabel(const QString& label);
  qulonglong Created() const;
  qulonglong Modified() const;

 public slots:
  QDBusObjectPath Delete();
  host::secrets::Secret GetSecret(const QDBusObjectPath& session);
  void SetSecret(const host::secrets::Secret& secret);

 private:
  // Whether a call that changes or reads the item may go on: the caller is
  // served, the database unlocked and the item still there; else the error
  // is sent.
  bool Ready();
  Collection& collection_;
  int objectId_;
};

}  // namespace host::secrets
