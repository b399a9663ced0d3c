#pragma once
// Secure deletion of a file: its whole contents are overwritten a number of
// times, each pass forced to the disk, before the file is removed.
#include <functional>
#include <string>

namespace keyward {

// Size of the overwrite buffer: one byte value per pass, written in blocks
// of this size, the last block shortened to what remains.
inline constexpr int kWipeBlockSize = 1024;

// What a wipe reports while it runs (the progress window).
class WipeProgress {
 public:
  virtual ~WipeProgress() = default;
  // After each pass has reached the disk (pass counts from 1); false cancels.
  virtual bool PassDone(int pass) = 0;
  // Now and then inside a long pass; false cancels.
  virtual bool KeepGoing() { return true; }
};

// Overwrites every byte of the regular file at path (its full 64-bit size)
// `passes` times, then deletes it. True when the file was overwritten and
// deleted. False, leaving the file where it is, when it is not a regular
// file, cannot be opened for writing, a write fails, the progress cancels,
// or the deletion fails. 0 passes: deletes only.
bool WipeAndDeleteFile(const std::string& path, int passes, WipeProgress* progress = nullptr);

// "wipecount" of section "Options" in the settings file: 3 when missing,
// not a number or outside 0 to 100.
int WipeCountSetting();

// Test seam: called after each pass has been written and synced, before the
// next pass and before deletion, with the path and the pass number (from 1).
using WipePassHook = std::function<void(const std::string& path, int pass)>;
// Returns the previous hook; an empty hook removes it.
WipePassHook SetWipePassHook(WipePassHook hook);

}  // namespace keyward
