#pragma once
// An X server of a test's own, and X clients that press keys and read what
// is typed, for the tests of global hotkeys and typing. Xlib stays inside
// x11_server.cpp: its macros clash with Qt's and GoogleTest's names.
#include <memory>
#include <string>
#include <vector>

namespace kwtest {

// Xvfb on a free display number that it picks itself (-displayfd), in a
// process group of its own, ended with the object.
class XvfbServer {
 public:
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  // Whether the Xvfb program is on the PATH: the tests skip without it.
  static bool Installed();
  // ":N" once it runs; "" when it could not be started.
  const std::string& Display() const { return display_; }

 private:
  int pid_ = -1;
  std::string display_;
};

// A client of the display that stands for the user's keyboard (XTEST).
class Keyboard {
 public:
  explicit Keyboard(const std::string& display);
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // Presses the keys named by their keysym names ("Control_L", "a") in turn
  // and releases them in the opposite order.
  void Chord(const std::vector<std::string>& keys);
  void Press(const std::string& key);
  void Release(const std::string& key);
  // The key codes that carry no symbol.
  int FreeKeycodes();
  // Grabs the key for this client as another program would; false when the
  // server refused.
  bool GrabElsewhere(const std::string& key, unsigned modifiers);

  static constexpr unsigned kShift = 1, kControl = 4, kAlt = 8;  // X modifier masks

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// A window of its own on the display that holds the keyboard focus and
// reads the keys that reach it, as the text a program would see.
class TypedTextWindow {
 public:
  explicit TypedTextWindow(const std::string& display);
  ~TypedTextWindow();
  TypedTextWindow(const TypedTextWindow&) = delete;
  TypedTextWindow& operator=(const TypedTextWindow&) = delete;

  // Reads the key presses that arrived: characters as typed, Enter as
  // "\n", Tab as "\t"; the keysym names of other keys (modifiers aside) in
  // Keys().
  std::u32string Read();
  const std::vector<std::string>& Keys() const { return keys_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::u32string text_;
  std::vector<std::string> keys_;
};

}  // namespace kwtest
