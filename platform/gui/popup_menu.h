#pragma once
// Pop-up (context) menus. Every menu the system tracks goes through
// TrackPopupMenu(); a test replaces what answers it with SetPopupMenuHook(),
// reads the menu's items and picks one, so no menu waits for a person.
#include <functional>

class QAction;
class QMenu;
class QPoint;

namespace platform {

using PopupMenuFn = std::function<QAction*(QMenu& menu, const QPoint& at)>;

// Shows the menu at a global position and returns the chosen action, or
// nullptr when it was dismissed.
QAction* TrackPopupMenu(QMenu& menu, const QPoint& at);

// Replaces what answers menus; returns the previous hook. An empty hook
// restores QMenu::exec().
PopupMenuFn SetPopupMenuHook(PopupMenuFn hook);

}  // namespace platform
