/*
 * Turns stored Windows virtual-key codes into X keysyms and readable hotkey names. Letters, digits
 * and the 24 function keys are worked out by their offset from the first code of their range.
 * Every other key is looked up in the kKeys table through FindRow, so KeysymOfVirtualKey and
 * HotkeyName agree on which codes name a key.
 */
#include "platform/x11/virtual_keys.h"

#include <X11/keysym.h>

namespace platform::x11 {
namespace {

// One key of the table: its virtual-key code, the keysym it becomes and the text HotkeyName shows
// for it.
struct KeyRow {
  int virtualKey;
  unsigned long keysym;
  const char* name;
};

// Letters, digits and function keys are ranges in the functions below; here
// are the other keys a hotkey may use.
constexpr KeyRow kKeys[] = {
    {0x08, XK_BackSpace, "Backspace"},
    {0x09, XK_Tab, "Tab"},
    {0x0D, XK_Return, "Enter"},
    {0x13, XK_Pause, "Pause"},
    {0x1B, XK_Escape, "Esc"},
    {0x20, XK_space, "Space"},
    {0x21, XK_Prior, "Page Up"},
    {0x22, XK_Next, "Page Down"},
    {0x23, XK_End, "End"},
    {0x24, XK_Home, "Home"},
    {0x25, XK_Left, "Left"},
    {0x26, XK_Up, "Up"},
    {0x27, XK_Right, "Right"},
    {0x28, XK_Down, "Down"},
    {0x2C, XK_Print, "Print"},
    {0x2D, XK_Insert, "Ins"},
    {0x2E, XK_Delete, "Del"},
    {0xBA, XK_semicolon, ";"},
    {0xBB, XK_equal, "="},
    {0xBC, XK_comma, ","},
    {0xBD, XK_minus, "-"},
    {0xBE, XK_period, "."},
    {0xBF, XK_slash, "/"},
    {0xC0, XK_grave, "`"},
    {0xDB, XK_bracketleft, "["},
    {0xDC, XK_backslash, "\\"},
    {0xDD, XK_bracketright, "]"},
    {0xDE, XK_apostrophe, "'"},
};

// Function-key codes follow one another from here: 0x70 is F1, 0x71 is F2, and so on up to 0x87
// for F24.
constexpr int kFirstFunctionKey = 0x70;  // F1
constexpr int kFunctionKeys = 24;

bool IsLetter(int key) { return key >= 'A' && key <= 'Z'; }
bool IsDigit(int key) { return key >= '0' && key <= '9'; }
bool IsFunctionKey(int key) { return key >= kFirstFunctionKey && key < kFirstFunctionKey + kFunctionKeys; }

const KeyRow* FindRow(int virtualKey) {
  for (const KeyRow& row : kKeys) {
    if (row.virtualKey == virtualKey) return &row;
  }
  return nullptr;
}

}  // namespace

unsigned long KeysymOfVirtualKey(int virtualKey) {
  // The capital's code picks the lower-case keysym: 'C' is 'A' plus 2, so XK_a plus 2, which is
  // XK_c.
  if (IsLetter(virtualKey)) return XK_a + static_cast<unsigned long>(virtualKey - 'A');
  if (IsDigit(virtualKey)) return XK_0 + static_cast<unsigned long>(virtualKey - '0');
  // Example: 0x74 is four past F1, so it gives XK_F1 plus 4, which is XK_F5.
  if (IsFunctionKey(virtualKey)) return XK_F1 + static_cast<unsigned long>(virtualKey - kFirstFunctionKey);
  const KeyRow* row = FindRow(virtualKey);
  return row != nullptr ? row->keysym : 0;
}

std::string HotkeyName(int virtualKey, int flags) {
  std::string key;
  if (IsLetter(virtualKey) || IsDigit(virtualKey)) {
    key = std::string(1, static_cast<char>(virtualKey));
  } else if (IsFunctionKey(virtualKey)) {
    // The offset is counted from one: 0x70 prints "F1" and 0x77 prints "F8".
    key = "F" + std::to_string(virtualKey - kFirstFunctionKey + 1);
  } else if (const KeyRow* row = FindRow(virtualKey)) {
    key = row->name;
  } else {
    // A code that names no key gets no name at all, even if modifier flags are set.
    return "";
  }
  // The modifiers are always written as Ctrl, then Shift, then Alt, whatever the bit order.
  // kHotkeyExtended adds nothing to the name.
  std::string name;
  if (flags & kHotkeyControl) name += "Ctrl+";
  if (flags & kHotkeyShift) name += "Shift+";
  if (flags & kHotkeyAlt) name += "Alt+";
  return name + key;
}

}  // namespace platform::x11
