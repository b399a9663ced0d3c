#pragma once
// The Qt application behind every dialog. A loading program that has none
// gets one on the first dialog; where no GUI can start, dialogs are skipped
// (answered Cancel) and boxes print to stderr instead of aborting.

namespace platform {

// True when a display or a Qt platform plugin is named in the environment.
bool GuiCanStart();

// Makes the QApplication when there is none and a GUI can start. True when
// widgets may be made now.
bool EnsureGuiApplication();

// Routes MessageBox() to real Qt boxes (made lazily on the first box).
void InstallQtMessageBoxes();

}  // namespace platform
