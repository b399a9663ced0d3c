#pragma once
// The desktop program: the main window on a database, when a display is
// there to show it.
#include <string>

#include "host/library.h"

namespace host {

// A display the window can be shown on: DISPLAY or WAYLAND_DISPLAY, or a Qt
// platform other than the ones that draw nowhere ("offscreen", "minimal").
bool WindowDisplayAvailable();

// Shows the main window on file ("" for the one the start-up options name)
// and runs until it is closed. The exit status.
int RunDesktop(const Library& lib, const std::string& file);

}  // namespace host
