#pragma once
// The named keys a typed text can press besides its characters: the keys of
// the super-paste template, in the order of its key menu.
namespace platform {

enum class TypedKey {
  Enter,
  Tab,
  Backspace,
  Escape,
  CapsLock,
  NumLock,
  Insert,
  Delete,
  Home,
  End,
  PageUp,
  PageDown,
  Up,
  Down,
  Right,
  Left,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  PrintScreen,
  ScrollLock,
  Break,
};
inline constexpr int kTypedKeyCount = static_cast<int>(TypedKey::Break) + 1;

}  // namespace platform
