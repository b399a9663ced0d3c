#pragma once
// org.freedesktop.Secret.Collection: the open database, whose items are the
// objects of the folder the options name. One at a time, on the database
// the window has open (or locked); its items' metadata (never a secret) is
// read again on every listing and kept for the locked database, so that a
// search can answer with locked items to unlock.
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/secret_service/item_store.h"
#include "host/secret_service/secret_types.h"

namespace host::secrets {

class Item;
class Service;

class Collection : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Secret.Collection")
  Q_PROPERTY(host::secrets::ObjectPathList Items READ Items)
  Q_PROPERTY(QString Label READ Label WRITE SetLabel)
  Q_PROPERTY(bool Locked READ Locked)
  Q_PROPERTY(qulonglong Created READ Created)
  Q_PROPERTY(qulonglong Modified READ Modified)
 public:
  explicit Collection(Service& service);
  ~Collection() override;

  ObjectPathList Items();
  QString Label() const;
  void SetLabel(const QString& label);
  bool Locked() const;
  qulonglong Created() const { return 0; }
  qulonglong Modified() const;

  Service& Owner() const { return service_; }
  // Reads the folder's items again (when unlocked) and puts their objects
  // on the bus, taking off those gone. The database file it serves changed:
  // forget everything first.
  void Refresh();
  void Forget();
  // The items whose attributes include all of these.
  std::vector<int> Matching(const AttributeMap& attributes) const;
  QDBusObjectPath PathOf(int objectId) const;
  // The item of an object path of ours; null for another path.
  Item* ItemAt(const QDBusObjectPath& path) const;
  const ItemRecord* Record(int objectId) const;

  // The store, on the window's session; the item's answers are kept.
  StoreResult Change(int objectId, const ItemChange& change);
  StoreResult Remove(int objectId);
  std::optional<std::string> ReadSecret(int objectId, const std::string& client);
  // A new item, or the one of the same attributes replaced; its object id
  // in objectId.
  StoreResult Store(const std::string& label, const Attributes& attributes, const std::string& secret,
                    bool replace, int* objectId);

 signals:
  void ItemCreated(const QDBusObjectPath& item);
  void ItemDeleted(const QDBusObjectPath& item);
  void ItemChanged(const QDBusObjectPath& item);

 public slots:
  QDBusObjectPath Delete();
  host::secrets::ObjectPathList SearchItems(const host::secrets::AttributeMap& attributes);
  QDBusObjectPath CreateItem(const QVariantMap& properties, const host::secrets::Secret& secret, bool replace,
                             QDBusObjectPath& prompt);

 private:
  void Publish(int objectId);
  void Withdraw(int objectId);
  // The folder's id (made when make and missing); below 1 when none.
  int Folder(bool make);
  Service& service_;
  std::map<int, ItemRecord> records_;
  std::map<int, std::unique_ptr<Item>> items_;
  int folderId_ = 0;
};

}  // namespace host::secrets
