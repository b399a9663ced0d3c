#pragma once
// The library's object pictures (the strip that object.icon and
// template.icon index), for the window's own lists.
#include <QIcon>

namespace host {

class Library;

// The picture at index of the object strip; a null icon for one it lacks.
QIcon ObjectIcon(const Library& lib, int index);

// One of the library's icons by its resource id (2002 copy, 355 database,
// 2009 web form ...); a null icon for one it lacks.
QIcon LibraryIcon(const Library& lib, int id);

}  // namespace host
