#pragma once
// The files behind two options: the start-up entry of the Startup page (an
// XDG autostart desktop file) and the backup folder of the BackUp page.
#include <string>

namespace keyward {

// ~/.config/autostart/keyward.desktop (the XDG config home's).
std::string AutostartFilePath();
// Writes the entry that starts executable at log-in, or removes it. False
// when the file cannot be written or removed.
bool SetStartAtLogIn(bool on, const std::string& executable);

// The documents folder's "Zorvik Password Manager BackUp/".
std::string DefaultBackupFolder();

// The backup folder the page starts with: path when it names an existing
// folder, else the default folder, made when missing (a folder that cannot
// be made is named all the same).
std::string BackupFolderToShow(const std::string& path);

// A folder chosen in the picker as the stored path: with one final "/" (the
// root keeps its own).
std::string BackupFolderOfChoice(const std::string& chosen);

// What emptying the backup folder did.
struct ClearFolderResult {
  bool readable = true;        // false: the folder could not be listed; nothing moved
  bool trashAvailable = true;  // false: there is no trash to move to; nothing moved
  int moved = 0;
  int failed = 0;
};
// Moves every entry of folder (hidden ones too) to the desktop's trash; the
// folder itself stays. Nothing is deleted for good.
ClearFolderResult MoveFolderContentsToTrash(const std::string& folder);

}  // namespace keyward
