/*
 * Routes every pop-up menu through one replaceable function, so a hook set by a test picks the
 * action and QMenu::exec runs only when no hook is set.
 */
#include "platform/gui/popup_menu.h"

#include <QMenu>

namespace platform {
namespace {

PopupMenuFn& Hook() {
  static PopupMenuFn hook;
  return hook;
}

}  // namespace

QAction* TrackPopupMenu(QMenu& menu, const QPoint& at) {
  if (Hook()) return Hook()(menu, at);
  return menu.exec(at);
}

PopupMenuFn SetPopupMenuHook(PopupMenuFn hook) {
  PopupMenuFn previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

}  // namespace platform
