/*
 * Stores a window's saveGeometry bytes in QSettings under a key built from the placement name, and
 * feeds them back to restoreGeometry.
 */
#include "platform/gui/placement.h"

#include <QSettings>
#include <QWidget>

namespace platform {
namespace {

QString Key(const QString& name) {
  return QStringLiteral("Keyward/") + name + QStringLiteral("/WindowPlacement");
}

}  // namespace

bool RestorePlacement(QWidget* window, const QString& name) {
  const QSettings settings(QStringLiteral("Zorvik Software"), QStringLiteral("Password Manager"));
  const QByteArray geometry = settings.value(Key(name)).toByteArray();
  // False both when nothing is saved and when restoreGeometry rejects the saved bytes.
  return !geometry.isEmpty() && window->restoreGeometry(geometry);
}

void SavePlacement(const QWidget* window, const QString& name) {
  QSettings settings(QStringLiteral("Zorvik Software"), QStringLiteral("Password Manager"));
  settings.setValue(Key(name), window->saveGeometry());
}

}  // namespace platform
