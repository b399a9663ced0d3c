#pragma once
// The "regext" option on a Linux desktop: the program is the default
// application for its database files in the user's mimeapps.list (the file
// types themselves and the desktop entry come with the installation). Off,
// the default is taken away again, but only while it still names us.
#include <string>

namespace host {

inline constexpr char kDatabaseMimeType[] = "application/x-zorvik-database";
inline constexpr char kDesktopEntry[] = "keyward.desktop";

// The user's mimeapps.list (under the XDG config home).
std::string UserMimeAppsPath();

// Makes or takes away the default; false when the file cannot be written.
bool ApplyFileAssociation(bool associate, const std::string& mimeAppsPath = UserMimeAppsPath());

}  // namespace host
