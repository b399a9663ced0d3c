#pragma once
// Global hotkeys on an X display: keys grabbed on the root window, so that
// their presses reach this program whichever window has the focus. The
// grabber keeps a connection of its own, watched from the Qt event loop:
// each press of a grabbed key calls back on the Qt thread with the id the
// key was grabbed under. Everything grabbed is given back on destruction.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QSocketNotifier;
struct _XDisplay;

namespace platform::x11 {

class HotkeyGrabber {
 public:
  using PressedFn = std::function<void(int id)>;

  // Connects to the X display of that name ("" for $DISPLAY).
  explicit HotkeyGrabber(PressedFn pressed, const std::string& displayName = "");
  ~HotkeyGrabber();
  HotkeyGrabber(const HotkeyGrabber&) = delete;
  HotkeyGrabber& operator=(const HotkeyGrabber&) = delete;

  bool Connected() const { return display_ != nullptr; }
  // Why the display could not be opened.
  const std::string& Problem() const { return problem_; }

  // Grabs the key of a virtual-key code with the stored modifier flags
  // (virtual_keys.h), whatever the state of Caps Lock and Num Lock. "" when
  // grabbed, else why not: another program holds the key, or the keyboard
  // lacks it.
  std::string Grab(int id, int virtualKey, int flags);
  void UngrabAll();

 private:
  struct Grabbed {
    int id;
    unsigned keycode;
    unsigned modifiers;
  };

  void UngrabKey(unsigned keycode, unsigned modifiers);
  std::vector<unsigned> LockVariants() const;
  void ReadEvents();
  void ReadQueuedEventsSoon();

  PressedFn pressed_;
  _XDisplay* display_ = nullptr;
  std::string problem_;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::vector<Grabbed> grabbed_;
  std::set<unsigned> held_;  // grabbed keys down now: their auto-repeat is no new press
  unsigned numLockMask_ = 0;
  unsigned scrollLockMask_ = 0;
};

}  // namespace platform::x11
