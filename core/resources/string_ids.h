#pragma once
// Ids of the string table's rows that the code shows by id.
namespace keyward {

enum StringId : int {
  kStrSubjectEmpty = 187,            // "The Subject field cannot be empty."
  kStrProductWebSite = 206,          // the product's web site address
  kStrMakersNotice = 207,            // the maker's notice: %d the year, %s the company
  kStrAboutCaption = 236,            // "About %s"
  kStrWebFormTemplateName = 237,     // "WebForm"
  kStrShowOnToolbarField = 238,      // "Show on Toolbar"
  kStrAutologinField = 239,          // "Autologin"
  kStrOverwriteWebForm = 242,        // "Web form '%s' already exists. ..."
  kStrCellPhoneTemplateName = 247,   // "Cell Phone"
  kStrFtpServerTemplateName = 248,   // "FTP Server"
  kStrFirstLogEventName = 4008,      // 4008 + event code: the event's name
  kStrBookmarkOpen = 33017,          // "Open:Current object"
  kStrBookmarkCopyField = 33018,     // "Copy:Current object '%s' field"
  kStrDeleteObjectQuestion = 33019,  // "Are you sure you want to delete the object ''%s''?"
  kStrBookmarkRunField = 33021,      // "Run:Current object '%s' field"
  kStrBookmarkGoTo = 33023,          // "Go to current object"
  kStrAddToBookmarks = 33035,        // "Do you want to add this object to your bookmarks?"
  kStrFileReadOnly = 33036,          // "File read-only."
  kStrWrongPassword = 33121,
};

}  // namespace keyward
