/*
 * Decides whether a D-Bus caller runs as this program's Unix user, by asking the bus daemon for
 * the uid behind the sender's name. It names the caller from /proc/PID/comm for the log. The
 * QDBusContext overloads apply these to the call being served; calls that did not come over D-Bus
 * are permitted and named "unknown program". ErrorOf maps a failed StoreResult to an error name
 * and text, and SendStoreError sends them as the reply.
 */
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

bool CallerIsOwnUser(const QDBusConnection& bus, const QDBusMessage& message) {
  QDBusConnectionInterface* names = bus.interface();
  // Without the bus's interface, the caller's user cannot be checked, so the caller is refused.
  if (names == nullptr) return false;
  // An invalid reply, such as for a sender that has left the bus, refuses the caller.
  const QDBusReply<uint> uid = names->serviceUid(message.service());
  return uid.isValid() && uid.value() == static_cast<uint>(getuid());
}

bool PermitCaller(const QDBusContext& context) {
  // In-process calls, not made over D-Bus, are always permitted.
  if (!context.calledFromDBus() || CallerIsOwnUser(context.connection(), context.message())) return true;
  context.sendErrorReply(QString::fromLatin1(kErrorAccessDenied),
                         QStringLiteral("Only programs of the same user are served."));
  return false;
}

std::string CallerProgram(const QDBusConnection& bus, const QDBusMessage& message) {
  const std::string unknown = "unknown program";
  QDBusConnectionInterface* names = bus.interface();
  if (names == nullptr) return unknown;
  const QDBusReply<uint> pid = names->servicePid(message.service());
  if (!pid.isValid()) return unknown;
  // A comm line of "backup\n" for process 4321 gives "backup (4321)". The read is capped at 64
  // bytes, and trimmed() drops the newline.
  QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.value()));
  if (!comm.open(QIODevice::ReadOnly)) return unknown;
  const QByteArray name = comm.readLine(64).trimmed();
  return name.isEmpty() ? unknown : name.toStdString() + " (" + std::to_string(pid.value()) + ")";
}

std::string CallerProgram(const QDBusContext& context) {
  if (!context.calledFromDBus()) return "unknown program";
  return CallerProgram(context.connection(), context.message());
}

// Any result other than Refused or Missing answers Failed.
StoreError ErrorOf(StoreResult result) {
  if (result == StoreResult::Refused)
    return {QString::fromLatin1(kErrorAccessDenied),
            QStringLiteral("The user has no right to do this in the database.")};
  if (result == StoreResult::Missing)
    return {QString::fromLatin1(kErrorNoSuchObject), QStringLiteral("No such item.")};
  return {QString::fromLatin1(kErrorFailed), QStringLiteral("The database could not be read or written.")};
}

void SendStoreError(const QDBusContext& context, StoreResult result) {
  // An in-process caller gets no reply message.
  if (!context.calledFromDBus()) return;
  const StoreError error = ErrorOf(result);
  context.sendErrorReply(error.name, error.text);
}

}  // namespace host::secrets
