#pragma once
// Remembered window placements of resizable dialogs, per placement name,
// under QSettings("Zorvik Software", "Password Manager"), group
// "Keyward/<name>", value "WindowPlacement".
#include <QString>

class QWidget;

namespace platform {

// Restores the saved geometry; false when none is saved.
bool RestorePlacement(QWidget* window, const QString& name);
void SavePlacement(const QWidget* window, const QString& name);

}  // namespace platform
