#pragma once
// The desktop program: the main window on a database, when a display is
// there to show it.
#include <optional>
#include <string>

#include "host/library.h"
#include "host/session_publisher.h"

namespace host {

// A display the window can be shown on: DISPLAY or WAYLAND_DISPLAY, or a Qt
// platform other than the ones that draw nowhere ("offscreen", "minimal").
bool WindowDisplayAvailable();

// How the window is asked to start. The browser part starts the program on
// its own database and user; the key never comes on the command line (any
// local user can read a program's arguments): it comes from the browser
// part's private session blocks, or as a line on standard input.
struct DesktopStart {
  std::string file;           // "" for the one the start-up options name
  std::optional<int> userId;  // log on as this user with the key below
  std::optional<std::string> userKey;
};

class MainWindow;

// Opens the start's database in the window (the one the start-up options
// name when it names none), logging on with its key when it has one, then
// wipes and drops that key: it is never kept beyond its one use.
void OpenAtStart(const Library& lib, MainWindow& window, DesktopStart& start);

// Shows the main window and runs until it is closed. The exit status. The
// start's key is wiped once used (OpenAtStart).
int RunDesktop(const Library& lib, DesktopStart start);

}  // namespace host
