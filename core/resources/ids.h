#pragma once
// Numeric ids of dialogs, controls and commands. A control's objectName is
// its id as text ("1021"); tests find controls by it. Grouped by subsystem.

namespace keyward::ids {

// ---- Every dialog ------------------------------------------------------------
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;

// ---- Log-on dialog -----------------------------------------------------------
inline constexpr int kLogOnDialog = 112;
inline constexpr int kLogOnBanner = 2104;
inline constexpr int kLogOnUserLabel = 2047;
inline constexpr int kLogOnUserList = 1023;
inline constexpr int kLogOnPasswordLabel = 1008;
inline constexpr int kLogOnPassword = 1039;
inline constexpr int kLogOnOptions = 1212;
inline constexpr int kLogOnCapsWarning = 2048;
inline constexpr int kLogOnOptionsMenu = 248;

// ---- Log-on: the edit box with its own context menu -------------------------
// Opens the secure keyboard on the box's text.
inline constexpr int kEditKeyboard = 32972;

// ---- Object editor: icon chooser ---------------------------------------------
inline constexpr int kChooseIconList = 1021;
inline constexpr int kChooseIconNoIcon = 1142;

// ---- Tools: secure keyboard --------------------------------------------------
inline constexpr int kSecureKeyboardDialog = 2111;
inline constexpr int kKeyCaps = 276;
inline constexpr int kKeyShift = 288;
inline constexpr int kKeySpace = 301;
inline constexpr int kKeyboardBackspace = 2040;
inline constexpr int kKeyboardText = 2041;
inline constexpr int kKeyboardShowText = 2136;

// ---- Tools: super-paste template editor ---------------------------------------
inline constexpr int kSuperPasteDialog = 2044;
inline constexpr int kSuperPasteCustom = 2040;
inline constexpr int kSuperPasteTemplate = 2041;
inline constexpr int kSuperPasteGeneral = 2042;
inline constexpr int kSuperPasteKey = 2043;
inline constexpr int kSuperPasteHelp = 2044;
inline constexpr int kSuperPasteSpeed = 2045;
inline constexpr int kSuperPasteSpeedLabel = 2046;
// The field and key menus; entry n has the command kSuperPasteFirstCommand + n.
inline constexpr int kSuperPasteMenu = 2015;
inline constexpr int kSuperPasteFirstCommand = 3000;

}  // namespace keyward::ids
