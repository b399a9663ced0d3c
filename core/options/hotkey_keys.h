#pragma once
// The stored form of a global hotkey's key: the settings keep Windows
// virtual-key codes and the hotkey control's modifier flags (1 Shift, 2 Ctrl,
// 4 Alt, 8 extended key), so that a settings file written by any of the
// product's programs reads back the same keys. One table maps them to Qt's
// keys and back.
#include <Qt>

namespace keyward {

// The virtual-key code of a Qt key (Qt::Key); 0 for a key the table lacks.
int VirtualKeyOfQtKey(int qtKey);
// The Qt key of a virtual-key code; 0 (no key) for a code the table lacks.
int QtKeyOfVirtualKey(int virtualKey);

// The stored modifier flags of a key with Qt's modifiers; the extended flag
// for the keys that carry it (arrows, Insert, Delete, Home, End, Page Up and
// Page Down).
int HotkeyFlagsOf(int qtKey, Qt::KeyboardModifiers modifiers);
// Qt's modifiers of stored flags (the extended flag has none).
Qt::KeyboardModifiers QtModifiersOfHotkeyFlags(int flags);

}  // namespace keyward
