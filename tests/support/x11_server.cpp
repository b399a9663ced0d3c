/*
 * Runs a private Xvfb server and drives it through Xlib. XvfbServer forks the server and learns
 * its display number over a pipe. Keyboard fakes key events with XTEST and can grab keys as a
 * rival client would. TypedTextWindow takes the focus and turns the key presses it receives into
 * text. Each client opens its own connection to the name the server reported, so the server must
 * be running before any client is made.
 */
#include "tests/support/x11_server.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>

namespace kwtest {
namespace {

// Longest wait for each byte of the display number before the constructor gives up.
constexpr int kStartTimeoutMs = 30000;

Display* OpenDisplay(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) throw std::runtime_error("cannot open X display " + name);
  return display;
}

// Uses the server's current key map, so a symbol no key carries throws just like an unknown name.
KeyCode KeycodeOf(Display* display, const std::string& key) {
  const KeySym keysym = XStringToKeysym(key.c_str());
  const KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
  if (keycode == 0) throw std::runtime_error("no key " + key);
  return keycode;
}

}  // namespace

bool XvfbServer::Installed() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // Empty PATH entries are skipped; an unset PATH gives false.
    if (!folder.empty() && access((folder + "/Xvfb").c_str(), X_OK) == 0) return true;
  }
  return false;
}

XvfbServer::XvfbServer() {
  int fds[2];
  if (pipe(fds) != 0) return;
  // Close-on-exec keeps the read end out of any program this process starts.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  pid_ = fork();
  if (pid_ == 0) {
    setpgid(0, 0);
    close(fds[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
    }
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "640x480x24",
           static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit skips the parent's exit handlers and stream buffers.
    _exit(127);
  }
  // With the parent's write end closed, read sees end of file if the server dies before writing.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  // Set on both sides so the group exists whichever process runs first; the destructor signals the
  // whole group.
  setpgid(pid_, pid_);
  // The server writes its display number and a line feed once it listens.
  std::string number;
  pollfd wait{fds[0], POLLIN, 0};
  // Stops at the line feed, end of file, an error or 30 s of silence; bytes "1", "2", "\n" give
  // ":12".
  while (poll(&wait, 1, kStartTimeoutMs) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

XvfbServer::~XvfbServer() {
  if (pid_ <= 0) return;
  kill(-pid_, SIGTERM);
  int status = 0;
  // Reaps the server so no zombie is left.
  waitpid(pid_, &status, 0);
}

struct Keyboard::Impl {
  Display* display;
};

Keyboard::Keyboard(const std::string& display) : impl_(new Impl{OpenDisplay(display)}) {}

Keyboard::~Keyboard() { XCloseDisplay(impl_->display); }

void Keyboard::Press(const std::string& key) {
  XTestFakeKeyEvent(impl_->display, KeycodeOf(impl_->display, key), True, CurrentTime);
  // XSync waits for the server, so the event has arrived before returning.
  XSync(impl_->display, False);
}

void Keyboard::Release(const std::string& key) {
  XTestFakeKeyEvent(impl_->display, KeycodeOf(impl_->display, key), False, CurrentTime);
  XSync(impl_->display, False);
}

// {"Control_L", "a"} presses Control_L then a, and releases a then Control_L.
void Keyboard::Chord(const std::vector<std::string>& keys) {
  for (const auto& key : keys) Press(key);
  for (auto key = keys.rbegin(); key != keys.rend(); ++key) Release(*key);
}

int Keyboard::FreeKeycodes() {
  int minKeycode = 0, maxKeycode = 0, perKeycode = 0;
  XDisplayKeycodes(impl_->display, &minKeycode, &maxKeycode);
  KeySym* keysyms = XGetKeyboardMapping(impl_->display, static_cast<KeyCode>(minKeycode),
                                        maxKeycode - minKeycode + 1, &perKeycode);
  int free = 0;
  // The map is flat: perKeycode keysyms per code; a code counts only when every level is NoSymbol.
  for (int code = 0; code <= maxKeycode - minKeycode; ++code) {
    bool none = true;
    for (int level = 0; level < perKeycode; ++level)
      none = none && keysyms[code * perKeycode + level] == NoSymbol;
    free += none ? 1 : 0;
  }
  XFree(keysyms);
  return free;
}

namespace {
// Set by NoteRefusal, which X calls for any error while GrabElsewhere has it installed.
bool grabRefused = false;
int NoteRefusal(Display*, XErrorEvent*) {
  grabRefused = true;
  return 0;
}
}  // namespace

bool Keyboard::GrabElsewhere(const std::string& key, unsigned modifiers) {
  grabRefused = false;
  // Earlier errors are drained first so they are not taken for a refusal.
  XSync(impl_->display, False);
  const XErrorHandler previous = XSetErrorHandler(NoteRefusal);
  XGrabKey(impl_->display, KeycodeOf(impl_->display, key), modifiers, DefaultRootWindow(impl_->display),
           False, GrabModeAsync, GrabModeAsync);
  // Makes the server answer the grab while NoteRefusal is still the handler.
  XSync(impl_->display, False);
  XSetErrorHandler(previous);
  return !grabRefused;
}

struct TypedTextWindow::Impl {
  Display* display;
  Window window;
};

TypedTextWindow::TypedTextWindow(const std::string& display) : impl_(new Impl{OpenDisplay(display), 0}) {
  Display* d = impl_->display;
  impl_->window = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 200, 100, 0, 0, 0);
  XSelectInput(d, impl_->window, KeyPressMask);
  XMapWindow(d, impl_->window);
  // The window must be mapped before it can take the focus.
  XSync(d, False);
  // No window manager: the focus is given by hand.
  XSetInputFocus(d, impl_->window, RevertToParent, CurrentTime);
  XSync(d, False);
}

TypedTextWindow::~TypedTextWindow() {
  XDestroyWindow(impl_->display, impl_->window);
  XCloseDisplay(impl_->display);
}

std::u32string TypedTextWindow::Read() {
  Display* d = impl_->display;
  // Sync first so every event sent so far is queued; only queued events are read, with no waiting.
  XSync(d, False);
  while (XPending(d) > 0) {
    XEvent event;
    XNextEvent(d, &event);
    if (event.type == MappingNotify) {
      // The typer borrows key codes for characters the keyboard lacks.
      XRefreshKeyboardMapping(&event.xmapping);
      continue;
    }
    if (event.type != KeyPress) continue;
    char bytes[16];
    KeySym keysym = NoSymbol;
    XLookupString(&event.xkey, bytes, sizeof bytes, &keysym, nullptr);
    if (keysym == XK_Return) {
      text_ += U'\n';
    } else if (keysym == XK_Tab) {
      text_ += U'\t';
    } else if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
      text_ += static_cast<char32_t>(keysym);
    } else if ((keysym & 0xFF000000) == 0x01000000) {
      text_ += static_cast<char32_t>(keysym & 0x00FFFFFF);
    } else if (!IsModifierKey(keysym)) {
      const char* name = XKeysymToString(keysym);
      keys_.push_back(name != nullptr ? name : "?");
    }
  }
  // text_ keeps growing, so each call returns everything typed since the window was made.
  return text_;
}

}  // namespace kwtest
