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
// Fields page: a row's controls are named by their kind's base plus the
// field id ("200010": the box of field 10).
inline constexpr int kFieldsPage = 2050;
inline constexpr int kFieldsCaptionBase = 100000;
inline constexpr int kFieldsBoxBase = 200000;
inline constexpr int kFieldsShowBase = 300000;
inline constexpr int kFieldsGenerateBase = 400000;
inline constexpr int kFieldsLinkBase = 500000;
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

// ---- Object editor: custom field page and its field dialog -------------------
inline constexpr int kCustomPage = 2040;
inline constexpr int kCustomList = 1141;
inline constexpr int kCustomNew = 1139;
inline constexpr int kCustomDelete = 1065;
inline constexpr int kCustomEdit = 1140;
inline constexpr int kCustomMenu = 159;
// The list's context menu.
inline constexpr int kCmdCustomOpen = 32921;
inline constexpr int kCmdCustomNewField = 32922;
inline constexpr int kCmdCustomDelete = 32923;
inline constexpr int kCmdCustomCopyValue = 32924;
inline constexpr int kCmdCustomOpenUrl = 32925;
// Copies the selected one-time code field's current code (Ctrl+T).
inline constexpr int kCmdCustomCopyCode = 32926;
inline constexpr int kCustomFieldDialog = 157;
inline constexpr int kCustomFieldName = 1145;
inline constexpr int kCustomFieldValue = 1146;
inline constexpr int kCustomFieldUrl = 1072;
// The value is a one-time code secret (field type "totp").
inline constexpr int kCustomFieldOneTimeCode = 1152;
// Shows a masked password value in clear.
inline constexpr int kCustomFieldShowValue = 1147;
// The value is hidden: field type "password", masked in lists and search.
inline constexpr int kCustomFieldHide = 1153;

// ---- Object editor: contact pages and full-name dialog ---------------------
inline constexpr int kContactGeneralPage = 2046;
inline constexpr int kContactSubjectCaption = 1119;
inline constexpr int kContactSubject = 2055;
inline constexpr int kContactFullName = 2041;
inline constexpr int kContactFullNameButton = 2054;
inline constexpr int kContactNickname = 2067;
inline constexpr int kContactGender = 2096;
inline constexpr int kContactHomePageCaption = 2092;
inline constexpr int kContactHomePage = 2094;
inline constexpr int kContactComments = 1071;
inline constexpr int kContactBirthday = 2069;
inline constexpr int kContactAnniversary = 2071;
inline constexpr int kContactCommunicationPage = 2106;
inline constexpr int kContactPhoneCaption = 2097;
inline constexpr int kContactPhone = 2098;
inline constexpr int kContactEmail = 2114;
inline constexpr int kContactDetailsPage = 2107;
inline constexpr int kContactDefaultUserId = 2100;
inline constexpr int kContactPasswordAnswer = 2106;
inline constexpr int kFullNameDialog = 2105;
inline constexpr int kFullNameTitleCaption = 2058;
inline constexpr int kFullNameTitle = 2062;
inline constexpr int kFullNameFirst = 2041;
inline constexpr int kFullNameMiddle = 2056;
inline constexpr int kFullNameLast = 2057;

// ---- Object editor: files page -----------------------------------------------
inline constexpr int kFilesPage = 2041;
inline constexpr int kFilesList = 1141;
inline constexpr int kFilesPut = 1139;
inline constexpr int kFilesGet = 1140;
inline constexpr int kFilesDelete = 1065;
inline constexpr int kFilesMenu = 375;
inline constexpr int kFilesMenuPut = 59218;
inline constexpr int kFilesMenuGet = 59219;
inline constexpr int kFilesMenuDelete = 32923;
// The progress window of Put File and Get File, and the folder chooser.
inline constexpr int kFilesProgress = 4006;
inline constexpr int kFilesFolderDialog = 33052;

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
inline constexpr int kSaveWebFormStep = 2011;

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

// ---- Tools: password generator -----------------------------------------------
inline constexpr int kGeneratorDialog = 121;
inline constexpr int kGeneratorUpperCase = 1067;
inline constexpr int kGeneratorLowerCase = 1075;
inline constexpr int kGeneratorNumbers = 1080;
inline constexpr int kGeneratorSpecial = 1084;
// The length box (digits only) and its arrows.
inline constexpr int kGeneratorLength = 1043;
inline constexpr int kGeneratorLengthSpin = 1093;
inline constexpr int kGeneratorStrength = 1007;
// The password (editable), with every password generated while open.
inline constexpr int kGeneratorPassword = 1087;
inline constexpr int kGeneratorCopy = 1090;
inline constexpr int kGeneratorGenerate = 1048;
inline constexpr int kGeneratorHelp = 2000;

// ---- About box -------------------------------------------------------------------
inline constexpr int kAboutDialog = 101;
inline constexpr int kAboutProductName = 1172;
inline constexpr int kAboutToolbarName = 1173;
inline constexpr int kAboutProgramVersion = 1000;
inline constexpr int kAboutToolbarVersion = 1002;
inline constexpr int kAboutWebSite = 1004;
inline constexpr int kAboutNotice = 1001;

// ---- Database properties dialog: frame, Summary, General and Event Log tabs ---
inline constexpr int kDBPropertiesDialog = 138;
inline constexpr int kDBPropertiesTabs = 1030;
inline constexpr int kDBPropertiesCompact = 1062;
inline constexpr int kDBPropertiesUpgradeEncryption = 5310;  // our addition
inline constexpr int kDBSummaryPage = 139;
inline constexpr int kDBSummaryTitle = 1032;
inline constexpr int kDBSummaryFileName = 1034;
inline constexpr int kDBSummarySize = 1037;
inline constexpr int kDBSummaryCreated = 1046;
inline constexpr int kDBSummaryEncryption = 1057;
inline constexpr int kDBSummaryVersion = 1104;
inline constexpr int kDBSummaryFolders = 1058;
inline constexpr int kDBSummaryObjects = 1105;
inline constexpr int kDBGeneralPage = 140;
// The seven document properties, in the order of kDocumentPropertyIds.
inline constexpr int kDBGeneralTitle = 1032;
inline constexpr int kDBGeneralSubject = 1076;
inline constexpr int kDBGeneralAuthor = 1061;
inline constexpr int kDBGeneralCompany = 1085;
inline constexpr int kDBGeneralManager = 1091;
inline constexpr int kDBGeneralCategory = 1096;
inline constexpr int kDBGeneralComments = 1103;
inline constexpr int kDBLogPage = 2112;
inline constexpr int kDBLogEnabled = 1223;
// The days box with its own spin buttons.
inline constexpr int kDBLogDays = 2041;
// The event type boxes ("logpar1" to "logpar7" are 5001, 5002, 5003, 5004,
// 5006, 5005, 5007).
inline constexpr int kDBLogOpenObject = 5001;
inline constexpr int kDBLogDeleteObject = 5002;
inline constexpr int kDBLogEditObject = 5003;
inline constexpr int kDBLogNewObject = 5004;
inline constexpr int kDBLogError = 5005;
inline constexpr int kDBLogLogon = 5006;
inline constexpr int kDBLogValueChanges = 5007;
inline constexpr int kDBLogClear = 5008;
// The events themselves, newest first.
inline constexpr int kDBLogList = 5010;

// ---- Options sheet and its pages --------------------------------------------
inline constexpr int kOptionsSheet = 222;
inline constexpr int kOptionsTree = 1000;
inline constexpr int kOptionsApply = 12321;
inline constexpr int kOptionsHelp = 9;
inline constexpr int kOptionsParentText = 1001;
// General page.
inline constexpr int kOptionsGeneralPage = 122;
inline constexpr int kOptionsAssociate = 2014;
inline constexpr int kOptionsSystray = 2015;
inline constexpr int kOptionsDefaultBrowser = 2018;
inline constexpr int kOptionsToolbarBrowser = 2019;
inline constexpr int kOptionsCustomBrowser = 2020;
inline constexpr int kOptionsBrowserPath = 2021;
inline constexpr int kOptionsBrowserBrowse = 2022;
inline constexpr int kOptionsGridLines = 2053;
// Startup page.
inline constexpr int kOptionsStartupPage = 160;
inline constexpr int kOptionsAutorun = 1073;
inline constexpr int kOptionsNoFile = 1147;
inline constexpr int kOptionsRecentFile = 1148;
inline constexpr int kOptionsCustomFile = 1149;
inline constexpr int kOptionsNoAction = 1150;
inline constexpr int kOptionsStartInTray = 1151;
inline constexpr int kOptionsFilePath = 1154;
inline constexpr int kOptionsFileBrowse = 1155;
// BackUp page.
inline constexpr int kOptionsBackUpPage = 103;
inline constexpr int kBackUpEnabled = 1078;
inline constexpr int kBackUpCopies = 1092;
inline constexpr int kBackUpPath = 1105;
inline constexpr int kBackUpBrowse = 1107;
inline constexpr int kBackUpClear = 2009;
inline constexpr int kBackUpOpenFolder = 2010;
// Keyboard page.
inline constexpr int kOptionsKeyboardPage = 2035;
inline constexpr int kOptionsEscExit = 2037;
inline constexpr int kOptionsEscMinimize = 2038;
inline constexpr int kOptionsEscLock = 2039;
// Global Hotkeys page.
inline constexpr int kOptionsHotkeyPage = 2012;
inline constexpr int kHotkeysEnabled = 1223;
inline constexpr int kHotkeysRestore = 1224;
inline constexpr int kHotkeysList = 1225;
inline constexpr int kHotkeysUpdate = 1228;
inline constexpr int kHotkeysAdd = 1229;
inline constexpr int kHotkeysRemove = 1230;
inline constexpr int kHotkeysAction = 1231;
inline constexpr int kHotkeysKey = 1232;
// Security page.
inline constexpr int kOptionsSecurityPage = 2013;
inline constexpr int kOptionsClearAtExit = 2024;
inline constexpr int kOptionsClearAtMinimize = 2025;
inline constexpr int kOptionsLockAtMinimize = 2026;
inline constexpr int kOptionsAutoLock = 2027;
inline constexpr int kOptionsLockoutSeconds = 2028;
inline constexpr int kOptionsWipeCount = 2031;
inline constexpr int kOptionsClearClipboardSeconds = 2033;
// Secret Service page (our own).
inline constexpr int kOptionsSecretServicePage = 2140;
inline constexpr int kOptionsSecretService = 2141;
inline constexpr int kOptionsSecretServiceFolder = 2142;
// User Management page.
inline constexpr int kOptionsUsersPage = 2045;
inline constexpr int kOptionsFolderPer = 2051;

}  // namespace keyward::ids
