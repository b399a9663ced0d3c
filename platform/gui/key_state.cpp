#include "platform/gui/key_state.h"

#include <dlfcn.h>

#include <QGuiApplication>

namespace platform {
namespace {

std::function<std::optional<bool>()>& Probe() {
  static std::function<std::optional<bool>()> probe;
  return probe;
}

// XKB's indicator state of the core keyboard, through libX11 loaded at run
// time so that the library needs no X11 headers or link.
std::optional<bool> ReadX11CapsLock() {
#if QT_CONFIG(xcb)
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (x11 == nullptr || x11->display() == nullptr) return std::nullopt;
  static void* libX11 = dlopen("libX11.so.6", RTLD_NOW | RTLD_NODELETE);
  if (libX11 == nullptr) return std::nullopt;
  using GetIndicatorState = int (*)(void* display, unsigned int device, unsigned int* state);
  static auto getState = reinterpret_cast<GetIndicatorState>(dlsym(libX11, "XkbGetIndicatorState"));
  if (getState == nullptr) return std::nullopt;
  constexpr unsigned int kCoreKeyboard = 0x0100;
  unsigned int state = 0;
  if (getState(x11->display(), kCoreKeyboard, &state) != 0) return std::nullopt;
  return (state & 1u) != 0;
#else
  return std::nullopt;
#endif
}

}  // namespace

std::optional<bool> CapsLockOn() { return Probe() ? Probe()() : ReadX11CapsLock(); }

void SetCapsLockProbe(std::function<std::optional<bool>()> probe) { Probe() = std::move(probe); }

}  // namespace platform
