#pragma once
// Hotkeys are stored as Windows virtual-key codes with the hotkey control's
// modifier flags, so that a settings file reads back the same keys in every
// program of the product. Here they become X keysyms and readable names.
#include <string>

namespace platform::x11 {

enum HotkeyFlag { kHotkeyShift = 1, kHotkeyControl = 2, kHotkeyAlt = 4, kHotkeyExtended = 8 };

// The X keysym of a virtual-key code; 0 (NoSymbol) for a code without one.
unsigned long KeysymOfVirtualKey(int virtualKey);

// The key as a person reads it: "Ctrl+Shift+A", "Alt+Page Up"; "" for a code
// without a key.
std::string HotkeyName(int virtualKey, int flags);

}  // namespace platform::x11
