#pragma once
// Who called: the service answers connections of this program's own Unix
// user only, and names the calling program in the event log.
#include <QString>
#include <string>

#include "host/secret_service/item_store.h"

class QDBusConnection;
class QDBusContext;
class QDBusMessage;

namespace host::secrets {

// Whether the message comes from a connection of this program's user.
bool CallerIsOwnUser(const QDBusConnection& bus, const QDBusMessage& message);
// The same for the message being served; when not, the caller gets
// AccessDenied and false.
bool PermitCaller(const QDBusContext& context);

// The calling program's name and process id ("name (pid)", from
// /proc/PID/comm of the connection's process), "unknown program" when the
// bus cannot tell.
std::string CallerProgram(const QDBusConnection& bus, const QDBusMessage& message);
std::string CallerProgram(const QDBusContext& context);

// The error name and text that answer a store operation that did not
// succeed: AccessDenied for a refused right (nothing was written),
// NoSuchObject, or Failed.
struct StoreError {
  QString name;
  QString text;
};
StoreError ErrorOf(StoreResult result);
void SendStoreError(const QDBusContext& context, StoreResult result);

}  // namespace host::secrets
