#pragma once
// The library's icons for the window's own commands.
#include <QIcon>

namespace host {

class Library;

// One of the library's icons by its resource id (2002 copy, 355 database,
// 2009 web form ...); a null icon for one it lacks.
QIcon LibraryIcon(const Library& lib, int id);

}  // namespace host
