/*
 * Holds the one constant table of on-screen keys and the functions that turn a key plus a
 * Caps/Shift state into a caption, the text it types and the next state. Callers look a key up by
 * id with FindSecureKeyboardKey or walk SecureKeyboardKeys in table order. KeyText picks the label
 * from ShowsShifted, and KeyCaption escapes that label for a button. PressKey reads the text
 * before it changes the state, so a shifted character is typed shifted and only then releases
 * Shift. The table is the only shared data, and nothing writes to it.
 */
#include "core/tools/secure_keyboard_keys.h"

#include <algorithm>
#include <iterator>

namespace keyward {
namespace {

using K = KeyKind;

// Rows: 14 keys; a blank of two keys' width and 12 keys; Caps, 11 keys and a
// blank; Shift, 10 keys and a blank; blank, Space, blank.
// clang-format off
constexpr SecureKeyboardKey kKeys[] = {
    {1047, K::Character, "`", "~", 0, 0, 2},
    {251, K::Character, "1", "!", 0, 2, 2},
    {252, K::Character, "2", "@", 0, 4, 2},
    {253, K::Character, "3", "#", 0, 6, 2},
    {254, K::Character, "4", "$", 0, 8, 2},
    {255, K::Character, "5", "%", 0, 10, 2},
    {256, K::Character, "6", "^", 0, 12, 2},
    {257, K::Character, "7", "&", 0, 14, 2},
    {258, K::Character, "8", "*", 0, 16, 2},
    {259, K::Character, "9", "(", 0, 18, 2},
    {260, K::Character, "0", ")", 0, 20, 2},
    {261, K::Character, "-", "_", 0, 22, 2},
    {262, K::Character, "=", "+", 0, 24, 2},
    {263, K::Character, "\\", "|", 0, 26, 2},

    {315, K::Blank, "", "", 1, 0, 4},
    {264, K::Character, "q", "Q", 1, 4, 2},
    {265, K::Character, "w", "W", 1, 6, 2},
    {266, K::Character, "e", "E", 1, 8, 2},
    {267, K::Character, "r", "R", 1, 10, 2},
    {268, K::Character, "t", "T", 1, 12, 2},
    {269, K::Character, "y", "Y", 1, 14, 2},
    {270, K::Character, "u", "U", 1, 16, 2},
    {271, K::Character, "i", "I", 1, 18, 2},
    {272, K::Character, "o", "O", 1, 20, 2},
    {273, K::Character, "p", "P", 1, 22, 2},
    {274, K::Character, "[", "{", 1, 24, 2},
    {275, K::Character, "]", "}", 1, 26, 2},

    {276, K::Caps, "Caps", "Caps", 2, 0, 4},
    {277, K::Character, "a", "A", 2, 4, 2},
    {278, K::Character, "s", "S", 2, 6, 2},
    {279, K::Character, "d", "D", 2, 8, 2},
    {280, K::Character, "f", "F", 2, 10, 2},
    {281, K::Character, "g", "G", 2, 12, 2},
    {282, K::Character, "h", "H", 2, 14, 2},
    {283, K::Character, "j", "J", 2, 16, 2},
    {284, K::Character, "k", "K", 2, 18, 2},
    {285, K::Character, "l", "L", 2, 20, 2},
    {286, K::Character, ";", ":", 2, 22, 2},
    {287, K::Character, "'", "\"", 2, 24, 2},
    {319, K::Blank, "", "", 2, 26, 2},

    {288, K::Shift, "Shift", "Shift", 3, 0, 5},
    {289, K::Character, "z", "Z", 3, 5, 2},
    {290, K::Character, "x", "X", 3, 7, 2},
    {291, K::Character, "c", "C", 3, 9, 2},
    {292, K::Character, "v", "V", 3, 11, 2},
    {293, K::Character, "b", "B", 3, 13, 2},
    {294, K::Character, "n", "N", 3, 15, 2},
    {295, K::Character, "m", "M", 3, 17, 2},
    {296, K::Character, ",", "<", 3, 19, 2},
    {297, K::Character, ".", ">", 3, 21, 2},
    {299, K::Character, "/", "?", 3, 23, 2},
    {317, K::Blank, "", "", 3, 25, 3},

    {313, K::Blank, "", "", 4, 0, 7},
    {301, K::Space, "Space", "Space", 4, 7, 14},
    {311, K::Blank, "", "", 4, 21, 7},
};
// clang-format on

}  // namespace

// The span covers the whole constexpr array in table order, which is the row order the panel lays
// its buttons out in.
std::span<const SecureKeyboardKey> SecureKeyboardKeys() { return kKeys; }

// Linear search in which the first match wins. In the table as shown, ids are unique, and an
// unknown id gives nullptr.
const SecureKeyboardKey* FindSecureKeyboardKey(int id) {
  const auto it =
      std::find_if(std::begin(kKeys), std::end(kKeys), [id](const auto& k) { return k.id == id; });
  return it == std::end(kKeys) ? nullptr : &*it;
}

std::string KeyText(const SecureKeyboardKey& key, const KeyboardState& state) {
  switch (key.kind) {
    case KeyKind::Character:
      // Caps and Shift together cancel out: with both on, ShowsShifted is false, so key 252 types
      // "2", not "@".
      return state.ShowsShifted() ? key.shifted : key.plain;
    case KeyKind::Space:
      return " ";
    default:
      // Caps, Shift and Blank type the empty string. PressKey passes it on, and the panel emits no
      // Typed for it.
      return {};
  }
}

std::string KeyCaption(const SecureKeyboardKey& key, const KeyboardState& state) {
  // Caps, Shift, Space and blanks show their fixed plain caption, unaffected by the state and not
  // escaped.
  if (key.kind != KeyKind::Character) return key.plain;
  std::string caption;
  for (char c : KeyText(key, state)) {
    caption += c;
    // Each '&' is doubled so the button shows it literally: the shifted 7 gives the caption "&&".
    if (c == '&') caption += '&';
  }
  return caption;
}

std::string PressKey(const SecureKeyboardKey& key, KeyboardState& state) {
  // The text is taken before the state changes, so Shift applies to this character and is released
  // only afterwards.
  std::string text = KeyText(key, state);
  switch (key.kind) {
    case KeyKind::Character:
      // Shift lasts for one character only; Caps stays as it is.
      state.shift = false;
      break;
    case KeyKind::Caps:
      state.caps = !state.caps;
      break;
    case KeyKind::Shift:
      state.shift = !state.shift;
      break;
    // Space keeps Shift, so Shift, Space, "a" types " A".
    case KeyKind::Space:
    case KeyKind::Blank:
      break;
  }
  return text;
}

}  // namespace keyward
