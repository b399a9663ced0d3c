#pragma once
// The file wipe as the user meets it: the wipe routine with its progress
// window, and the whole command behind the WipeFile export.
#include <string>

namespace keyward {

// The wipe routine: overwrites the file passCount times (-1: the
// "wipecount" setting) and deletes it. Unless noProgress, a progress window
// ("Progress") steps once per pass; its Cancel button or Esc stops the wipe.
// True when the file was overwritten and deleted.
bool WipeFileSecurely(const std::string& path, bool noProgress, int passCount);

// Wipes the file at path with the "wipecount" passes, asking first when
// confirm; a missing file or a failed wipe is reported in a message box.
// True when the file was wiped.
bool WipeNamedFile(const std::string& path, bool confirm, bool noProgress);

// Asks for a file (a file dialog run through platform::RunModal), confirms,
// wipes it with progress and the "wipecount" passes, and reports a missing
// file or a failed wipe in a message box.
void RunWipeFile();

}  // namespace keyward
