#pragma once
// The state of lock keys, where the platform can tell.
#include <functional>
#include <optional>

namespace platform {

// Caps Lock on or off under X11 (read through XKB); nothing where it cannot
// be told (Wayland, the offscreen platform).
std::optional<bool> CapsLockOn();

// Replaces the probe (tests); an empty function restores it.
void SetCapsLockProbe(std::function<std::optional<bool>()> probe);

}  // namespace platform
