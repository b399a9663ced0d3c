/*
 * Turns two desktop lock signals into one desktopLocked signal: the screen saver turning active on
 * the session bus, and logind's Lock for this process's own session on the system bus. Each bus is
 * checked for first, so no connection is tried when it is absent. listening_ becomes true when any
 * one subscription succeeds.
 */
#include "host/window/desktop_lock_watch.h"

#include <unistd.h>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDir>
#include <QFileInfo>

namespace host {
namespace {

const QString kLogin1Service = QStringLiteral("org.freedesktop.login1");

// The object path of this process's login session, or "" when the login
// manager does not know it (no system bus, no logind).
QString OwnLoginSession(QDBusConnection& bus) {
  QDBusMessage call = QDBusMessage::createMethodCall(
      kLogin1Service, QStringLiteral("/org/freedesktop/login1"),
      QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"));
  call << static_cast<quint32>(getpid());
  // Blocks for at most one second; an error or timeout gives an invalid reply and so an empty
  // path.
  const QDBusReply<QDBusObjectPath> reply = bus.call(call, QDBus::Block, 1000);
  return reply.isValid() ? reply.value().path() : QString();
}

bool SystemBusPresent() {
  return !qEnvironmentVariableIsEmpty("DBUS_SYSTEM_BUS_ADDRESS") ||
         QFileInfo::exists(QStringLiteral("/run/dbus/system_bus_socket"));
}

}  // namespace

bool SessionBusPresent() {
  if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) return true;
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // Without an address, the default socket XDG_RUNTIME_DIR/bus must exist.
  return !runtime.isEmpty() && QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("bus")));
}

DesktopLockWatch::DesktopLockWatch(QObject* parent) : QObject(parent) {
  if (SessionBusPresent()) {
    QDBusConnection session = QDBusConnection::sessionBus();
    // Any sender: the screen saver's name varies between desktops.
    for (const char* name : {"org.freedesktop.ScreenSaver", "org.gnome.ScreenSaver"}) {
      const QString interface = QString::fromLatin1(name);
      // The object path follows the interface name: org.gnome.ScreenSaver gives
      // /org/gnome/ScreenSaver.
      const QString path = QLatin1Char('/') + QString(interface).replace(QLatin1Char('.'), QLatin1Char('/'));
      listening_ |= session.connect(QString(), path, interface, QStringLiteral("ActiveChanged"), this,
                                    SLOT(OnScreenSaverActive(bool)));
    }
  }
  if (SystemBusPresent()) {
    QDBusConnection system = QDBusConnection::systemBus();
    const QString own = OwnLoginSession(system);
    // Without a known session the Lock subscription is skipped, so other sessions' Lock signals
    // are never watched.
    if (!own.isEmpty())
      listening_ |= system.connect(kLogin1Service, own, QStringLiteral("org.freedesktop.login1.Session"),
                                   QStringLiteral("Lock"), this, SLOT(OnSessionLock()));
  }
}

void DesktopLockWatch::OnScreenSaverActive(bool active) {
  // The screen saver also reports turning off; only turning on counts as a lock.
  if (active) emit desktopLocked();
}

void DesktopLockWatch::OnSessionLock() { emit desktopLocked(); }

}  // namespace host
