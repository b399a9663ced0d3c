#include "host/secret_service/caller.h"

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusReply>
#include <QFile>

#include "host/secret_service/secret_types.h"

namespace host::secrets {

bool PermitCaller(const QDBusContext& context) {
  if (!context.calledFromDBus()) return true;
  QDBusConnectionInterface* bus = context.connection().interface();
  const QDBusReply<uint> uid =
      bus != nullptr ? bus->serviceUid(context.message().service()) : QDBusReply<uint>(QDBusMessage());
  if (uid.isValid() && uid.value() == static_cast<uint>(getuid())) return true;
  context.sendErrorReply(QString::fromLatin1(kErrorAccessDenied),
                         QStringLiteral("Only programs of the same user are served."));
  return false;
}

std::string CallerProgram(const QDBusContext& context) {
  const std::string unknown = "unknown program";
  if (!context.calledFromDBus()) return unknown;
  QDBusConnectionInterface* bus = context.connection().interface();
  if (bus == nullptr) return unknown;
  const QDBusReply<uint> pid = bus->servicePid(context.message().service());
  if (!pid.isValid()) return unknown;
  QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.value()));
  if (!comm.open(QIODevice::ReadOnly)) return unknown;
  const QByteArray name = comm.readLine(64).trimmed();
  return name.isEmpty() ? unknown : name.toStdString() + " (" + std::to_string(pid.value()) + ")";
}

void SendStoreError(const QDBusContext& context, StoreResult result) {
  if (!context.calledFromDBus()) return;
  if (result == StoreResult::Refused) {
    context.sendErrorReply(QString::fromLatin1(kErrorAccessDenied),
                           QStringLiteral("The user has no right to do this in the database."));
  } else if (result == StoreResult::Missing) {
    context.sendErrorReply(QString::fromLatin1(kErrorNoSuchObject), QStringLiteral("No such item."));
  } else {
    context.sendErrorReply(QString::fromLatin1(kErrorFailed),
                           QStringLiteral("The database could not be read or written."));
  }
}

}  // namespace host::secrets
