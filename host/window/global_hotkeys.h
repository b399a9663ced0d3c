#pragma once
// The desktop program's global hotkeys, as the "Global Hotkey" settings list
// them: keys that reach the program from any window, to bring the main
// window up or to super-paste its selected object into the window that has
// the keyboard focus. They work through the X server; Wayland lets no
// program catch other windows' keys or type into them, which the user is
// told once.
#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <string>

namespace platform::x11 {
class HotkeyGrabber;
class XTestTyper;
}  // namespace platform::x11

namespace host {

class Library;
class MainWindow;
struct PastePlan;

inline constexpr char kHotkeySection[] = "Global Hotkey";

// Where the hotkeys would be grabbed.
struct HotkeyDisplay {
  bool wayland = false;  // a Wayland session: neither grabbing nor typing is possible
  std::string x11;       // the X display's name; "" for none
};
// The session the application runs in: Wayland when Qt draws there or
// $WAYLAND_DISPLAY names a compositor, else the X display of $DISPLAY.
HotkeyDisplay CurrentHotkeyDisplay();

// What the user is told where global hotkeys cannot work.
QString HotkeysUnavailableText();

class GlobalHotkeys : public QObject {
  Q_OBJECT
 public:
  // Registers again whenever the window's options dialog closes.
  GlobalHotkeys(const Library& lib, MainWindow& window, HotkeyDisplay display);
  ~GlobalHotkeys() override;

  // Gives up the keys held and grabs those of the settings, when "enabled"
  // is set; what fails is shown in a message.
  void Register();
  // How many hotkeys are grabbed now.
  int Count() const { return static_cast<int>(actions_.size()); }

  // The hotkeys' actions.
  void ActivateWindow();
  // Types the selected object's template; nothing when no object is
  // selected or the database is locked or closed.
  void SuperPaste();

 private:
  void Pressed(int slot);
  void Play(const PastePlan& plan);
  void TellOnce(const QString& text);

  const Library& lib_;
  MainWindow& window_;
  HotkeyDisplay display_;
  std::unique_ptr<platform::x11::HotkeyGrabber> grabber_;
  std::unique_ptr<platform::x11::XTestTyper> typer_;
  std::map<int, int> actions_;  // slot -> action of the hotkeys grabbed
  bool told_ = false;           // the reason they cannot work was shown
};

}  // namespace host
