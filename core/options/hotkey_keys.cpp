/*
 * Converts hotkey keys between Qt key codes and the stored virtual-key codes and flags. Letters,
 * digits and F1 to F24 map by arithmetic. Every other key is found by a linear search of kKeys,
 * the same table in both directions, so a key the table lacks converts to 0 either way.
 */
#include "core/options/hotkey_keys.h"

#include <iterator>

#include "core/options/option_settings.h"

namespace keyward {

namespace {

// One key in both codings; extended marks the keys whose stored flags carry kHotkeyExtended.
struct KeyRow {
  int qtKey;
  int virtualKey;
  bool extended;
};

// Letters and digits are listed as ranges in the functions below; here are
// the other keys a hotkey may use.
constexpr KeyRow kKeys[] = {
    {Qt::Key_Backspace, 0x08, false},   {Qt::Key_Tab, 0x09, false},       {Qt::Key_Return, 0x0D, false},
    {Qt::Key_Pause, 0x13, false},       {Qt::Key_Escape, 0x1B, false},    {Qt::Key_Space, 0x20, false},
    {Qt::Key_PageUp, 0x21, true},       {Qt::Key_PageDown, 0x22, true},   {Qt::Key_End, 0x23, true},
    {Qt::Key_Home, 0x24, true},         {Qt::Key_Left, 0x25, true},       {Qt::Key_Up, 0x26, true},
    {Qt::Key_Right, 0x27, true},        {Qt::Key_Down, 0x28, true},       {Qt::Key_Print, 0x2C, false},
    {Qt::Key_Insert, 0x2D, true},       {Qt::Key_Delete, 0x2E, true},     {Qt::Key_Semicolon, 0xBA, false},
    {Qt::Key_Equal, 0xBB, false},       {Qt::Key_Comma, 0xBC, false},     {Qt::Key_Minus, 0xBD, false},
    {Qt::Key_Period, 0xBE, false},      {Qt::Key_Slash, 0xBF, false},     {Qt::Key_QuoteLeft, 0xC0, false},
    {Qt::Key_BracketLeft, 0xDB, false}, {Qt::Key_Backslash, 0xDC, false}, {Qt::Key_BracketRight, 0xDD, false},
    {Qt::Key_Apostrophe, 0xDE, false},
};

// F1 to F24: 0x70 to 0x87.
constexpr int kFunctionKeys = 24;
constexpr int kFirstFunctionKey = 0x70;

bool IsLetterOrDigit(int key) {
  // Qt's letter and digit keys share their codes with the virtual-key codes, so the same test
  // serves both directions.
  return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
}

}  // namespace

int VirtualKeyOfQtKey(int qtKey) {
  // Letters and digits have the same codes in both.
  if (IsLetterOrDigit(qtKey)) return qtKey;
  // Qt's F1 to F24 are consecutive, so Qt::Key_F3 gives 0x70 + 2 = 0x72.
  if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + kFunctionKeys)
    return kFirstFunctionKey + (qtKey - Qt::Key_F1);
  for (const KeyRow& row : kKeys) {
    if (row.qtKey == qtKey) return row.virtualKey;
  }
  // Qt::Key_Enter, for one, is not in the table and yields 0.
  return 0;
}

int QtKeyOfVirtualKey(int virtualKey) {
  if (IsLetterOrDigit(virtualKey)) return virtualKey;
  // 0x87 gives Qt::Key_F24; 0x88 falls outside the range and goes on to the table search.
  if (virtualKey >= kFirstFunctionKey && virtualKey < kFirstFunctionKey + kFunctionKeys)
    return Qt::Key_F1 + (virtualKey - kFirstFunctionKey);
  for (const KeyRow& row : kKeys) {
    if (row.virtualKey == virtualKey) return row.qtKey;
  }
  return 0;
}

int HotkeyFlagsOf(int qtKey, Qt::KeyboardModifiers modifiers) {
  int flags = 0;
  if (modifiers & Qt::ShiftModifier) flags |= kHotkeyShift;
  if (modifiers & Qt::ControlModifier) flags |= kHotkeyControl;
  if (modifiers & Qt::AltModifier) flags |= kHotkeyAlt;
  for (const KeyRow& row : kKeys) {
    // Only table rows can mark a key extended: Ctrl+Shift+Left gives 2 | 1 | 8 = 11, while Ctrl+A
    // gives 2. A Meta modifier is not kept.
    if (row.qtKey == qtKey && row.extended) flags |= kHotkeyExtended;
  }
  return flags;
}

Qt::KeyboardModifiers QtModifiersOfHotkeyFlags(int flags) {
  // The extended flag 8 has no Qt modifier and is dropped, so 11 gives Ctrl+Shift.
  Qt::KeyboardModifiers modifiers;
  if (flags & kHotkeyShift) modifiers |= Qt::ShiftModifier;
  if (flags & kHotkeyControl) modifiers |= Qt::ControlModifier;
  if (flags & kHotkeyAlt) modifiers |= Qt::AltModifier;
  return modifiers;
}

}  // namespace keyward
