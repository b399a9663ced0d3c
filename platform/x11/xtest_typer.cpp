/*
 * Types text and named keys into the focused X window through XTEST. The constructor opens its own
 * display connection, checks for XTEST and copies the keyboard mapping into mapping_. FindKey
 * searches that copy for a keysym on level 0 or 1. When no key carries it, BorrowKey writes the
 * keysym onto a key code with no symbols, updating both the server and the copy and noting the
 * code in borrowed_ until RestoreKeyboard clears it. Stroke presses and releases one key code,
 * with Shift or Control around it, and then pauses for delay_.
 */
#include "platform/x11/xtest_typer.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace platform::x11 {
namespace {

// The poll interval of WaitForReleasedKeys. A 25 ms timeout checks the keys at 0, 10, 20 and 30 ms
// and then gives up, because the wait is counted in whole steps.
constexpr int kReleasePollMs = 10;
// How long a target gets to read the borrowed keys before they are given
// back, when every free key code is in use.
constexpr int kBorrowedKeysSettleMs = 200;

// Unicode characters have keysyms of their own; Latin-1 keeps its old ones.
KeySym KeysymOfCharacter(char32_t c) {
  // Both line ends become Return. TypeText skips the carriage return of a CR LF pair before
  // calling this, so such a pair gives one Enter.
  if (c == U'\n' || c == U'\r') return XK_Return;
  if (c == U'\t') return XK_Tab;
  // Other C0 and C1 control characters, and values past the last Unicode code point, get no keysym
  // and are counted as missed.
  if (c < 0x20 || (c >= 0x7F && c < 0xA0) || c > 0x10FFFF) return NoSymbol;
  // Latin-1 keysyms equal their code points: U+00E9 is keysym 0xE9.
  if (c <= 0xFF) return c;
  // Beyond Latin-1 the keysym is the code point with bit 24 set: U+20AC gives 0x010020AC.
  return 0x01000000 | c;
}

KeySym KeysymOfTypedKey(TypedKey key) {
  // F1 to F12 are consecutive both in TypedKey and in the keysyms, so F3 is XK_F1 plus 2.
  if (key >= TypedKey::F1 && key <= TypedKey::F12)
    return XK_F1 + static_cast<KeySym>(static_cast<int>(key) - static_cast<int>(TypedKey::F1));
  switch (key) {
    case TypedKey::Enter:
      return XK_Return;
    case TypedKey::Tab:
      return XK_Tab;
    case TypedKey::Backspace:
      return XK_BackSpace;
    case TypedKey::Escape:
      return XK_Escape;
    case TypedKey::CapsLock:
      return XK_Caps_Lock;
    case TypedKey::NumLock:
      return XK_Num_Lock;
    case TypedKey::Insert:
      return XK_Insert;
    case TypedKey::Delete:
      return XK_Delete;
    case TypedKey::Home:
      return XK_Home;
    case TypedKey::End:
      return XK_End;
    case TypedKey::PageUp:
      return XK_Prior;
    case TypedKey::PageDown:
      return XK_Next;
    case TypedKey::Up:
      return XK_Up;
    case TypedKey::Down:
      return XK_Down;
    case TypedKey::Right:
      return XK_Right;
    case TypedKey::Left:
      return XK_Left;
    case TypedKey::PrintScreen:
      return XK_Print;
    case TypedKey::ScrollLock:
      return XK_Scroll_Lock;
    case TypedKey::Break:
      return XK_Break;
    default:
      return NoSymbol;
  }
}

// A keysym is cased when XConvertCase gives it distinct lower and upper forms. A digit or a
// punctuation mark comes back as the same keysym twice.
bool IsCased(KeySym keysym) {
  KeySym lower = NoSymbol, upper = NoSymbol;
  XConvertCase(keysym, &lower, &upper);
  return lower != upper;
}

}  // namespace

// A display that fails to open, or a server without XTEST, leaves display_ null with problem_ set.
// The public typing methods then type nothing.
XTestTyper::XTestTyper(const std::string& displayName)
    : pause_([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }) {
  display_ = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (display_ == nullptr) {
    const char* name = XDisplayName(displayName.empty() ? nullptr : displayName.c_str());
    problem_ = "The X display \"" + std::string(name != nullptr ? name : "") + "\" could not be opened.";
    return;
  }
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
    problem_ = "The X server has no XTEST extension, which typing into other windows needs.";
    XCloseDisplay(display_);
    display_ = nullptr;
    return;
  }
  // Typing goes on while another program holds the server.
  XTestGrabControl(display_, True);
  LoadKeyboardMapping();
  // The value is 0 when the keyboard has no left Shift or left Control, and Stroke then leaves
  // that modifier out.
  shiftKeycode_ = XKeysymToKeycode(display_, XK_Shift_L);
  controlKeycode_ = XKeysymToKeycode(display_, XK_Control_L);
}

XTestTyper::~XTestTyper() {
  if (display_ == nullptr) return;
  RestoreKeyboard();
  XCloseDisplay(display_);
}

void XTestTyper::LoadKeyboardMapping() {
  // mapping_ holds count times keysymsPerKeycode_ entries, row by row from minKeycode_. For
  // example, key codes 8 to 255 with 7 keysyms per code give 248 × 7 = 1736 entries.
  XDisplayKeycodes(display_, &minKeycode_, &maxKeycode_);
  const int count = maxKeycode_ - minKeycode_ + 1;
  KeySym* keysyms =
      XGetKeyboardMapping(display_, static_cast<KeyCode>(minKeycode_), count, &keysymsPerKeycode_);
  mapping_.assign(keysyms, keysyms + static_cast<size_t>(count) * static_cast<size_t>(keysymsPerKeycode_));
  // The mapping is fetched only here. After that, BorrowKey and RestoreKeyboard keep the copy in
  // step with their own changes.
  XFree(keysyms);
}

XTestTyper::KeyChoice XTestTyper::FindKey(unsigned long keysym) const {
  // The unshifted place first: '<' on a key of its own rather than Shift+','.
  for (int level = 0; level < std::min(keysymsPerKeycode_, 2); ++level) {
    for (int keycode = minKeycode_; keycode <= maxKeycode_; ++keycode) {
      // Row then level. With 4 keysyms per code, the code three past minKeycode_ at level 1 is
      // entry 3 × 4 + 1 = 13.
      const size_t index = static_cast<size_t>((keycode - minKeycode_) * keysymsPerKeycode_ + level);
      if (mapping_[index] == keysym) return {static_cast<unsigned>(keycode), level == 1};
    }
  }
  // A keycode of 0 means that no key carries the keysym on either level.
  return {};
}

unsigned XTestTyper::BorrowKey(unsigned long keysym) {
  const auto isFree = [this](int keycode) {
    const auto first = mapping_.begin() + (keycode - minKeycode_) * keysymsPerKeycode_;
    return std::all_of(first, first + keysymsPerKeycode_, [](unsigned long k) { return k == NoSymbol; });
  };
  // A key code is free when it has NoSymbol on every level.
  int keycode = minKeycode_;
  while (keycode <= maxKeycode_ && !isFree(keycode)) ++keycode;
  if (keycode > maxKeycode_) {
    // With nothing free and nothing of ours to give back, the character cannot be typed.
    if (borrowed_.empty()) return 0;
    // All in use: give them back once the target has read them, and start over.
    pause_(kBorrowedKeysSettleMs);
    RestoreKeyboard();
    // This recursion goes at most one level deeper. RestoreKeyboard has just marked every borrowed
    // code free in mapping_ and emptied borrowed_, and there was at least one.
    return BorrowKey(keysym);
  }
  KeySym lower = NoSymbol, upper = NoSymbol;
  // The keysym goes on levels 0 and 1 as its lower and upper form, so a cased character can be
  // typed with or without Shift. An uncased one sits on both levels.
  XConvertCase(keysym, &lower, &upper);
  KeySym levels[2] = {lower, upper};
  XChangeKeyboardMapping(display_, keycode, 2, levels, 1);
  // Waits until the server has taken the new mapping before any key is struck, and drops the
  // events queued on this connection.
  XSync(display_, True);
  const auto first = mapping_.begin() + (keycode - minKeycode_) * keysymsPerKeycode_;
  std::fill(first, first + keysymsPerKeycode_, NoSymbol);
  // The copy gets the same two levels and NoSymbol elsewhere, so the FindKey that follows finds
  // the borrowed code.
  for (int level = 0; level < std::min(keysymsPerKeycode_, 2); ++level) first[level] = levels[level];
  borrowed_.push_back(static_cast<unsigned>(keycode));
  return static_cast<unsigned>(keycode);
}

void XTestTyper::RestoreKeyboard() {
  if (display_ == nullptr || borrowed_.empty()) return;
  for (const unsigned keycode : borrowed_) {
    KeySym none = NoSymbol;
    // One NoSymbol for the code clears the key on the server. Filling the copy marks the code free
    // for the next BorrowKey.
    XChangeKeyboardMapping(display_, static_cast<int>(keycode), 1, &none, 1);
    const auto first = mapping_.begin() + (static_cast<int>(keycode) - minKeycode_) * keysymsPerKeycode_;
    std::fill(first, first + keysymsPerKeycode_, NoSymbol);
  }
  XSync(display_, True);
  borrowed_.clear();
}

bool XTestTyper::CapsLockOn() const {
  XkbStateRec state;
  // When the state cannot be read, Caps Lock counts as off.
  if (XkbGetState(display_, XkbUseCoreKbd, &state) != Success) return false;
  return (state.locked_mods & LockMask) != 0;
}

bool XTestTyper::WaitForReleasedKeys(int timeoutMs) {
  if (display_ == nullptr) return false;
  for (int waited = 0;; waited += kReleasePollMs) {
    char keys[32];
    XQueryKeymap(display_, keys);
    // XQueryKeymap fills one bit per key code, 256 bits in 32 bytes. All zero means no key is
    // down.
    if (std::all_of(std::begin(keys), std::end(keys), [](char bits) { return bits == 0; })) return true;
    if (waited >= timeoutMs) return false;
    pause_(kReleasePollMs);
  }
}

void XTestTyper::Stroke(unsigned keycode, bool shift, bool control) {
  const auto fake = [this](unsigned code, bool down) {
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
  };
  // The modifiers go down before the key and come up after it, in reverse order.
  if (control && controlKeycode_ != 0) fake(controlKeycode_, true);
  if (shift && shiftKeycode_ != 0) fake(shiftKeycode_, true);
  fake(keycode, true);
  fake(keycode, false);
  if (shift && shiftKeycode_ != 0) fake(shiftKeycode_, false);
  if (control && controlKeycode_ != 0) fake(controlKeycode_, false);
  // Events of our own connection (mapping changes) are of no use here.
  XSync(display_, True);
  if (delay_ > 0) pause_(delay_);
}

bool XTestTyper::TypeKeysym(unsigned long keysym) {
  KeyChoice choice = FindKey(keysym);
  if (choice.keycode == 0) {
    if (BorrowKey(keysym) == 0) return false;
    // The search is repeated so that choice also carries the Shift level. A lower-case form is
    // found on level 0, an upper-case one on level 1.
    choice = FindKey(keysym);
  }
  // Caps Lock turns the case of letters: Shift turns it back.
  const bool shift = capsLock_ && IsCased(keysym) ? !choice.shift : choice.shift;
  // For example, with Caps Lock on, 'a' on level 0 is struck with Shift and so comes out lower
  // case. '1' is uncased and keeps its own level.
  Stroke(choice.keycode, shift, false);
  return true;
}

int XTestTyper::TypeText(std::u32string_view text) {
  if (display_ == nullptr) return static_cast<int>(text.size());
  // Caps Lock is read once per text. Only PressKey of CapsLock reads it again.
  capsLock_ = CapsLockOn();
  int missed = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // The carriage return of a CR LF pair is skipped, so the line feed alone gives the Enter.
    if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
    const KeySym keysym = KeysymOfCharacter(text[i]);
    // A character with no keysym, or with no key even after borrowing, is counted as missed and
    // typing goes on.
    if (keysym == NoSymbol || !TypeKeysym(keysym)) ++missed;
  }
  return missed;
}

void XTestTyper::PressKey(TypedKey key) {
  if (display_ == nullptr) return;
  // Break is Ctrl+Pause on a PC keyboard.
  if (key == TypedKey::Break) {
    const KeyChoice pause = FindKey(XK_Pause);
    if (pause.keycode != 0) {
      Stroke(pause.keycode, false, true);
      return;
    }
  }
  // This path also takes Break when there is no Pause key, where it tries XK_Break itself. Whether
  // that succeeds is not reported.
  TypeKeysym(KeysymOfTypedKey(key));
  // Pressing Caps Lock changes the state that TypeKeysym's Shift choice depends on, so the state
  // is read again.
  if (key == TypedKey::CapsLock) capsLock_ = CapsLockOn();
}

}  // namespace platform::x11
