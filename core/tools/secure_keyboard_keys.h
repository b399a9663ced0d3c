#pragma once
// The keys of the secure on-screen keyboard and the rules that label them.
// One table serves every keyboard of the library: the keyboard dialog and
// the key panel of the log-on dialog (see secure_keyboard_panel.h).
#include <span>
#include <string>

namespace keyward {

enum class KeyKind {
  Character,  // types its label
  Space,      // types one blank; leaves Shift as it is
  Caps,       // toggles Caps
  Shift,      // toggles Shift; released by the next character key
  Blank,      // no text, no function, always disabled
};

struct SecureKeyboardKey {
  int id;  // control id; also the button's objectName
  KeyKind kind;
  const char* plain;    // unshifted label (Caps, Shift, Space: their caption)
  const char* shifted;  // shifted label (same as plain for the others)
  // Place in the panel's grid: row 0..4, a column and a width counted in
  // kKeyGridUnit parts of a key; every row is kKeyGridColumns units wide.
  int row;
  int column;
  int span;
};

inline constexpr int kKeyGridUnit = 2;      // units per ordinary key
inline constexpr int kKeyGridColumns = 28;  // units per row
inline constexpr int kKeyGridRows = 5;

// Every key, row by row from the top, left to right.
std::span<const SecureKeyboardKey> SecureKeyboardKeys();

// The key with that id, or nullptr.
const SecureKeyboardKey* FindSecureKeyboardKey(int id);

// The Caps and Shift state of one keyboard. Both start off.
struct KeyboardState {
  bool caps = false;
  bool shift = false;
  // The keys show (and type) their shifted labels when exactly one of the
  // two is on; Caps shifts digits and punctuation too.
  bool ShowsShifted() const { return caps != shift; }
};

// The text a key types in the given state; "" for Caps, Shift and blanks.
std::string KeyText(const SecureKeyboardKey& key, const KeyboardState& state);

// The button caption for that text: "&" is doubled, since a single one
// would mark a mnemonic (so the shifted 7 shows "&&" and types "&").
std::string KeyCaption(const SecureKeyboardKey& key, const KeyboardState& state);

// Applies one key press to the state and returns the text to type:
// character keys release Shift after typing; Space keeps it; Caps and
// Shift toggle their state; blanks do nothing.
std::string PressKey(const SecureKeyboardKey& key, KeyboardState& state);

}  // namespace keyward
