/*
 * Turns SIGTERM, SIGHUP and SIGINT into the Qt signal quitRequested. The handler writes one byte
 * into a socket pair, and a QSocketNotifier on the other end wakes the event loop, which emits the
 * signal. The destructor restores default handling before closing the pair.
 */
#include "host/window/quit_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace host {
namespace {

constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};
// The handler may only write: the Qt side reads the other end.
int wakeFds[2] = {-1, -1};

void OnSignal(int signal) {
  const char byte = static_cast<char>(signal);
  // write is allowed inside a signal handler; the result is ignored because a full non-blocking
  // buffer already holds a pending wake-up.
  [[maybe_unused]] const ssize_t written = write(wakeFds[0], &byte, 1);
}

}  // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakeFds) != 0) return;
  notifier_ = new QSocketNotifier(wakeFds[1], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    // Every queued byte is read, so several signals arriving together produce one request and the
    // notifier does not fire again for them.
    while (read(wakeFds[1], bytes, sizeof bytes) > 0) {
    }
    emit quitRequested();
  });
  struct sigaction action = {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

QuitSignals::~QuitSignals() {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int signal : kSignals) sigaction(signal, &action, nullptr);
  delete notifier_;
  for (int& fd : wakeFds) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

}  // namespace host
