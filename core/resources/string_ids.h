#pragma once
// Ids of the string table's rows that the code shows by id.
namespace keyward {

enum StringId : int {
  kStrSubjectEmpty = 187,            // "The Subject field cannot be empty."
  kStrFieldNameMissing = 188,        // custom field dialog: no name given
  kStrFieldNameTaken = 189,          // custom field dialog: the object has a field of that name
  kStrCustomNameColumn = 192,        // "Name"
  kStrCustomValueColumn = 193,       // "Value"
  kStrDeleteFieldQuestion = 197,     // "The field you are deleting will be removed ..."
  kStrNewFieldCaption = 198,         // "New Field"
  kStrEditFieldCaption = 199,        // "Edit Field"
  kStrProductWebSite = 206,          // the product's web site address
  kStrMakersNotice = 207,            // the maker's notice: %d the year, %s the company
  kStrAboutCaption = 236,            // "About %s"
  kStrWebFormTemplateName = 237,     // "WebForm"
  kStrShowOnToolbarField = 238,      // "Show on Toolbar"
  kStrAutologinField = 239,          // "Autologin"
  kStrOverwriteWebForm = 242,        // "Web form '%s' already exists. ..."
  kStrCellPhoneTemplateName = 247,   // "Cell Phone"
  kStrFtpServerTemplateName = 248,   // "FTP Server"
  kStrFileNameColumn = 192,          // "Name"
  kStrFileSizeColumn = 4000,         // "Size"
  kStrFileDateColumn = 4001,         // "Date"
  kStrDeleteFileQuestion = 4002,     // "Are you sure you want to delete the file ''%s''?"
  kStrSizeKb = 4003,                 // "%.1f Kb"
  kStrSizeBytes = 4004,              // "%d byte"
  kStrSizeMb = 4005,                 // "%.1f Mb"
  kStrPutFileProgress = 4006,        // "Put the file into the database"
  kStrGetFileProgress = 4007,        // "Get the file out of the database"
  kStrReplaceFileQuestion = 4008,    // "This folder already contains a file named ..."
  kStrFirstLogEventName = 4008,      // 4008 + event code (from 1): the event's name
  kStrFieldsTab = 4020,              // "Fields": the editor's page of a template's fields
  kStrGenderMale = 33011,            // "male"
  kStrGenderFemale = 33012,          // "female"
  kStrBookmarkOpen = 33017,          // "Open:Current object"
  kStrBookmarkCopyField = 33018,     // "Copy:Current object '%s' field"
  kStrDeleteObjectQuestion = 33019,  // "Are you sure you want to delete the object ''%s''?"
  kStrBookmarkRunField = 33021,      // "Run:Current object '%s' field"
  kStrBookmarkGoTo = 33023,          // "Go to current object"
  kStrAddToBookmarks = 33035,        // "Do you want to add this object to your bookmarks?"
  kStrChooseFolderTitle = 33052,     // "Select Your Directory"
  kStrFileReadOnly = 33036,          // "File read-only."
  kStrFirstTitle = 33115,            // "Dr.", then "Miss", "Mr.", "Mrs.", "Ms."
  kStrLastTitle = 33120,             // "Prof."
  kStrWrongPassword = 33121,
  kStrDatabaseSize = 180,        // "%d byte (%.1f Kb)"
  kStrSummaryTab = 214,          // "Summary"
  kStrGeneralTab = 215,          // "General"
  kStrCompactQuestion = 33009,   // "Compacting the password database improves ..."
  kStrEventLogTab = 33132,       // "Event Log"
  kStrClearLogQuestion = 33133,  // "Do you really want to clear event log?"
  // The options sheet.
  kStrOptionsStartupPage = 210,     // "General Preferences::Startup"
  kStrOptionsGeneralPage = 211,     // "General Preferences::General"
  kStrOptionsBackUpPage = 212,      // "General Preferences::BackUp"
  kStrAllFilesFilter = 32964,       // "All Files (*.*)|*.*||"
  kStrOptionsCaption = 222,         // "Options"
  kStrOptionsSelectChild = 223,     // "Please select a child item of '%s'."
  kStrHotkeyActionColumn = 244,     // "Action"
  kStrHotkeyKeyColumn = 245,        // "Hotkey"
  kStrHotkeyActivate = 246,         // "General: Activate " (then the product name)
  kStrHotkeySuperPaste = 33005,     // "Paste: SuperPaste"
  kStrOptionsKeyboardPage = 33006,  // "Keyboard::General"
  kStrOptionsHotkeyPage = 33007,    // "Keyboard::Global Hotkeys"
  kStrOptionsSecurityPage = 33008,  // "Security::General"
};

}  // namespace keyward
