#include "platform/x11/hotkey_grabber.h"

// Qt first: Xlib's macros (Bool, Status, None ...) would break its headers.
#include <QSocketNotifier>
#include <QTimer>

#include "platform/x11/virtual_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace platform::x11 {
namespace {

// Catches the errors of the requests made while it lives on one display (a
// key another program grabbed answers BadAccess); Xlib's handler would end
// the program. Errors of other displays go to the handler it replaced.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display) : display_(display) {
    XSync(display_, False);  // earlier requests' errors are not ours
    active_ = this;
    previous_ = XSetErrorHandler(&ErrorTrap::Handle);
  }
  ~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
    active_ = nullptr;
  }
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  // Whether a request made so far failed (waits for the server's answers).
  bool Failed() {
    XSync(display_, False);
    return failed_;
  }

 private:
  static int Handle(Display* display, XErrorEvent* error) {
    if (active_ != nullptr && display == active_->display_) {
      active_->failed_ = true;
      return 0;
    }
    return active_ != nullptr && active_->previous_ != nullptr ? active_->previous_(display, error) : 0;
  }

  static inline ErrorTrap* active_ = nullptr;
  Display* display_;
  XErrorHandler previous_ = nullptr;
  bool failed_ = false;
};

unsigned XModifiersOfFlags(int flags) {
  unsigned modifiers = 0;
  if (flags & kHotkeyShift) modifiers |= ShiftMask;
  if (flags & kHotkeyControl) modifiers |= ControlMask;
  if (flags & kHotkeyAlt) modifiers |= Mod1Mask;
  return modifiers;
}

// The modifier bit that a lock key's keysym sets; 0 when it sets none.
unsigned ModifierMaskOfKeysym(Display* display, KeySym keysym) {
  const KeyCode keycode = XKeysymToKeycode(display, keysym);
  if (keycode == 0) return 0;
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map == nullptr) return 0;
  unsigned mask = 0;
  for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      if (map->modifiermap[modifier * map->max_keypermod + i] == keycode) {
        mask = 1u << modifier;
        break;
      }
    }
  }
  XFreeModifiermap(map);
  return mask;
}

}  // namespace

HotkeyGrabber::HotkeyGrabber(PressedFn pressed, const std::string& displayName)
    : pressed_(std::move(pressed)) {
  display_ = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (display_ == nullptr) {
    const char* name = XDisplayName(displayName.empty() ? nullptr : displayName.c_str());
    problem_ = "The X display \"" + std::string(name != nullptr ? name : "") + "\" could not be opened.";
    return;
  }
  // Auto-repeat then sends presses only, no releases between them.
  XkbSetDetectableAutoRepeat(display_, True, nullptr);
  numLockMask_ = ModifierMaskOfKeysym(display_, XK_Num_Lock);
  scrollLockMask_ = ModifierMaskOfKeysym(display_, XK_Scroll_Lock);
  notifier_ = std::make_unique<QSocketNotifier>(ConnectionNumber(display_), QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { ReadEvents(); });
}

HotkeyGrabber::~HotkeyGrabber() {
  if (display_ == nullptr) return;
  notifier_.reset();
  UngrabAll();
  XCloseDisplay(display_);
}

std::vector<unsigned> HotkeyGrabber::LockVariants() const {
  std::vector<unsigned> variants{0};
  for (const unsigned lock : {static_cast<unsigned>(LockMask), numLockMask_, scrollLockMask_}) {
    if (lock == 0) continue;
    const size_t count = variants.size();
    for (size_t i = 0; i < count; ++i) variants.push_back(variants[i] | lock);
  }
  return variants;
}

std::string HotkeyGrabber::Grab(int id, int virtualKey, int flags) {
  if (display_ == nullptr) return problem_;
  const std::string name = HotkeyName(virtualKey, flags);
  const KeySym keysym = KeysymOfVirtualKey(virtualKey);
  if (keysym == NoSymbol) return "The hotkey with key code " + std::to_string(virtualKey) + " names no key.";
  const KeyCode keycode = XKeysymToKeycode(display_, keysym);
  if (keycode == 0) return "The keyboard has no key for the hotkey " + name + ".";
  const unsigned modifiers = XModifiersOfFlags(flags);
  const Window root = DefaultRootWindow(display_);
  bool taken = false;
  {
    ErrorTrap trap(display_);
    for (const unsigned lock : LockVariants())
      XGrabKey(display_, keycode, modifiers | lock, root, False, GrabModeAsync, GrabModeAsync);
    taken = trap.Failed();
    // Half a grab would catch the key only in some lock states.
    if (taken) UngrabKey(keycode, modifiers);
  }
  ReadQueuedEventsSoon();
  if (taken) return "The hotkey " + name + " is in use by another program.";
  grabbed_.push_back({id, keycode, modifiers});
  return "";
}

void HotkeyGrabber::UngrabKey(unsigned keycode, unsigned modifiers) {
  const Window root = DefaultRootWindow(display_);
  for (const unsigned lock : LockVariants())
    XUngrabKey(display_, static_cast<int>(keycode), modifiers | lock, root);
}

void HotkeyGrabber::UngrabAll() {
  if (display_ == nullptr) return;
  {
    // A key that was never fully grabbed answers with an error too.
    ErrorTrap trap(display_);
    for (const Grabbed& grabbed : grabbed_) UngrabKey(grabbed.keycode, grabbed.modifiers);
  }
  grabbed_.clear();
  held_.clear();
  ReadQueuedEventsSoon();
}

void HotkeyGrabber::ReadQueuedEventsSoon() {
  // Events read while waiting for a reply sit in Xlib's queue, where the
  // socket no longer shows them.
  if (XEventsQueued(display_, QueuedAlready) > 0)
    QTimer::singleShot(0, notifier_.get(), [this] { ReadEvents(); });
}

void HotkeyGrabber::ReadEvents() {
  const unsigned locks = LockMask | numLockMask_ | scrollLockMask_;
  std::vector<int> pressed;
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (event.type == KeyRelease) {
      held_.erase(event.xkey.keycode);
      continue;
    }
    if (event.type != KeyPress || !held_.insert(event.xkey.keycode).second) continue;
    const unsigned modifiers = event.xkey.state & ~locks & 0xFF;
    for (const Grabbed& grabbed : grabbed_) {
      if (grabbed.keycode == event.xkey.keycode && grabbed.modifiers == modifiers) {
        pressed.push_back(grabbed.id);
        break;
      }
    }
  }
  // Called last: a call back may grab anew or run a dialog's event loop.
  for (const int id : pressed) pressed_(id);
}

}  // namespace platform::x11
