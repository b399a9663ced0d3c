#pragma once
// formtab ends the same orderly way however it is asked to: SIGTERM, SIGHUP
// and SIGINT end the event loop as a closed input does, so that the session
// blocks are withdrawn and wiped on the way out, and SIGPIPE is ignored, so
// that a closed output shows as a write error instead of killing it.
class QCoreApplication;

namespace keyward::formtab {

// Call once, after the application is made.
void EndOrderlyOnSignals(QCoreApplication& app);

}  // namespace keyward::formtab
