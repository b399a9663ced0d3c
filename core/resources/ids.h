#pragma once
// Numeric ids of dialogs, controls and commands. A control's objectName is
// its id as text ("2041"); tests find controls by it. Grouped by subsystem.

namespace keyward::ids {

// ---- Common buttons -------------------------------------------------------
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

// ---- Log-on: the edit box with its own context menu ---------------------
// Opens the secure keyboard on the box's text.
inline constexpr int ID_EDIT_KEYBOARD = 32972;

// ---- Tools: secure keyboard -----------------------------------------------
inline constexpr int IDD_SECURE_KEYBOARD = 2111;
inline constexpr int IDC_KEY_CAPS = 276;
inline constexpr int IDC_KEY_SHIFT = 288;
inline constexpr int IDC_KEY_SPACE = 301;
inline constexpr int IDC_KEYBOARD_BS = 2040;
inline constexpr int IDC_KEYBOARD_TEXT = 2041;
inline constexpr int IDC_KEYBOARD_SHOW_TEXT = 2136;

}  // namespace keyward::ids
