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

// ---- Object editor: frame, details page, web form page -----------------------
inline constexpr int kEditorDialog = 369;
inline constexpr int kEditorTabs = 2045;
// Ctrl+Tab: the next page.
inline constexpr int kEditorNextPage = 59163;
inline constexpr int kDetailsPage = 2039;
inline constexpr int kDetailsExpiry = 1128;
inline constexpr int kDetailsDays = 1129;
inline constexpr int kDetailsIcon = 1221;
inline constexpr int kDetailsRowColor = 308;
inline constexpr int kDetailsFontColor = 309;
inline constexpr int kDetailsSuperPasteGroup = 1259;
inline constexpr int kDetailsSuperPaste = 1258;
inline constexpr int kDetailsSuperPasteEdit = 1257;
inline constexpr int kDetailsBookmarkGroup = 2039;
inline constexpr int kDetailsBookmark = 1087;
inline constexpr int kDetailsCreated = 1137;
inline constexpr int kWebFormPage = 2008;
inline constexpr int kWebFormSubjectCaption = 1119;
inline constexpr int kWebFormUrlCaption = 1122;
inline constexpr int kWebFormCommentsCaption = 1124;
inline constexpr int kWebFormSubject = 1125;
inline constexpr int kWebFormUrl = 1058;
inline constexpr int kWebFormComments = 1071;
inline constexpr int kWebFormCopySubject = 1127;
inline constexpr int kWebFormCopyUrl = 1106;
inline constexpr int kWebFormEditComments = 1114;

// ---- Comments editor ---------------------------------------------------------
inline constexpr int kEditCommentsDialog = 370;
inline constexpr int kEditCommentsText = 1103;

// ---- Web forms manager and save web form dialog ------------------------------
inline constexpr int kWebFormsDialog = 2108;
inline constexpr int kWebFormsList = 2133;
inline constexpr int kWebFormsEdit = 2134;
inline constexpr int kWebFormsDelete = 2040;
inline constexpr int kWebFormsMenu = 2109;
inline constexpr int kSaveWebFormDialog = 2005;
inline constexpr int kSaveWebFormNameLabel = 2006;
inline constexpr int kSaveWebFormName = 2008;
inline constexpr int kSaveWebFormFolderLabel = 2007;
inline constexpr int kSaveWebFormFolders = 2002;
inline constexpr int kSaveWebFormListLabel = 2003;
inline constexpr int kSaveWebFormList = 2004;
inline constexpr int kSaveWebFormMenu = 2110;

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

// ---- About box -------------------------------------------------------------------
inline constexpr int kAboutDialog = 101;
inline constexpr int kAboutProductName = 1172;
inline constexpr int kAboutToolbarName = 1173;
inline constexpr int kAboutProgramVersion = 1000;
inline constexpr int kAboutToolbarVersion = 1002;
inline constexpr int kAboutWebSite = 1004;
inline constexpr int kAboutNotice = 1001;

}  // namespace keyward::ids
