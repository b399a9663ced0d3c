#pragma once
// Types into whatever window has the keyboard focus on an X display, as if
// the keys were pressed, through the server's XTEST extension. A character
// is typed with the key that carries it (with Shift where needed); one that
// no key carries borrows a free key code whose mapping is given back by
// RestoreKeyboard (or on destruction). The keys are typed in order, with a
// pause after each one.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/typed_key.h"

struct _XDisplay;

namespace platform::x11 {

class XTestTyper {
 public:
  using PauseFn = std::function<void(int milliseconds)>;

  // Connects to the X display of that name ("" for $DISPLAY).
  explicit XTestTyper(const std::string& displayName = "");
  ~XTestTyper();
  XTestTyper(const XTestTyper&) = delete;
  XTestTyper& operator=(const XTestTyper&) = delete;

  bool Connected() const { return display_ != nullptr; }
  // Why the display or its XTEST extension cannot be used.
  const std::string& Problem() const { return problem_; }

  // The pause after each key, in milliseconds (0: none).
  void SetDelay(int milliseconds) { delay_ = milliseconds > 0 ? milliseconds : 0; }
  // How the typer waits (a sleep unless replaced).
  void SetPause(PauseFn pause) { pause_ = std::move(pause); }

  // Waits until no key is held, so that the modifiers of the hotkey that
  // started the typing do not mix into it; false when keys are still held
  // after timeoutMs.
  bool WaitForReleasedKeys(int timeoutMs);
  // Line feeds are typed as Enter (a carriage return before one is
  // dropped), tabs as Tab; other control characters are skipped. The count
  // of characters that could not be typed.
  int TypeText(std::u32string_view text);
  void PressKey(TypedKey key);
  // The key codes borrowed for characters the keyboard lacks go back to
  // having no symbol. Done once the target had time to read the keys: a
  // program looks the mapping up when it handles a key, not when it arrives.
  void RestoreKeyboard();

 private:
  struct KeyChoice {
    unsigned keycode = 0;
    bool shift = false;
  };

  void LoadKeyboardMapping();
  KeyChoice FindKey(unsigned long keysym) const;
  unsigned BorrowKey(unsigned long keysym);
  bool TypeKeysym(unsigned long keysym);
  void Stroke(unsigned keycode, bool shift, bool control);
  bool CapsLockOn() const;

  _XDisplay* display_ = nullptr;
  std::string problem_;
  int delay_ = 0;
  PauseFn pause_;
  int minKeycode_ = 0;
  int maxKeycode_ = 0;
  int keysymsPerKeycode_ = 0;
  std::vector<unsigned long> mapping_;  // keysymsPerKeycode_ per key code from minKeycode_
  std::vector<unsigned> borrowed_;      // free key codes that carry a character now
  unsigned shiftKeycode_ = 0;
  unsigned controlKeycode_ = 0;
  bool capsLock_ = false;
};

}  // namespace platform::x11
