#pragma once
// Who called: the service answers connections of this program's own Unix
// user only, and names the calling program in the event log.
#include <string>

#include "host/secret_service/item_store.h"

class QDBusContext;

namespace host::secrets {

// Whether the message being served comes from a connection of this
// program's user; when not, the caller gets AccessDenied and false.
bool PermitCaller(const QDBusContext& context);

// The calling program's name (/proc/PID/comm of the connection's process),
// "unknown program" when the bus cannot tell.
std::string CallerProgram(const QDBusContext& context);

// Answers a store operation that did not succeed: AccessDenied for a
// refused right (nothing was written), NoSuchObject, or Failed.
void SendStoreError(const QDBusContext& context, StoreResult result);

}  // namespace host::secrets
