/*
 * Decides whether hotkeys can work in this session and, on an X display, grabs the keys the
 * settings list and acts on them. Register runs again each time the options dialog closes: it
 * gives up every grab and reads the slots in order, and each slot it grabs gets its action in
 * actions_. Pressed, called back by the grabber, looks the action up there. One action brings the
 * main window forward. The other reads the selected object's fields, plans the typing from its
 * SuperPaste template and has Play type it through an XTest typer made on first use; the text read
 * and typed is handed to Wipe or zero-filled afterwards.
 */
#include "host/window/global_hotkeys.h"

#include <QGuiApplication>
#include <QStatusBar>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <cstdlib>

#include "host/library.h"
#include "host/password_input.h"
#include "host/super_paste_plan.h"
#include "host/window/main_window.h"
#include "host/window/object_list.h"
#include "host/window/view_support.h"
#include "platform/msgbox.h"
#include "platform/x11/hotkey_grabber.h"
#include "platform/x11/xtest_typer.h"

namespace host {
namespace {

// Settings slots run from 1 to kSlots; Register reads no slot beyond it.
constexpr int kSlots = 10;
// The values stored under "hotkeyN"; a 0 there ends the list of slots.
enum HotkeyAction { kActionNone = 0, kActionActivate = 1, kActionSuperPaste = 2 };
// The field that holds an object's template.
constexpr char kSuperPasteField[] = "SuperPaste";
// How long the hotkey's keys may stay held before typing gives up.
constexpr int kKeysReleaseTimeoutMs = 3000;
// How long the target window gets to read the typed keys before the key
// codes borrowed for characters the keyboard lacks are given back.
constexpr int kBorrowedKeysLifetimeMs = 2000;

// Builds a per-slot settings key: SlotKey("wparam", 3) gives "wparam3".
std::string SlotKey(const char* name, int slot) { return name + std::to_string(slot); }

}  // namespace

HotkeyDisplay CurrentHotkeyDisplay() {
  HotkeyDisplay display;
  // Under Xwayland the X server sees neither the keys nor the windows of
  // the session's own programs: a grab there would seem to work and not.
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // An empty $WAYLAND_DISPLAY counts as unset, and x11 stays "" under Wayland, so Register tells
  // the reason instead of grabbing.
  display.wayland = QGuiApplication::platformName() == QStringLiteral("wayland") ||
                    (wayland != nullptr && *wayland != '\0');
  const char* x11 = std::getenv("DISPLAY");
  if (!display.wayland && x11 != nullptr) display.x11 = x11;
  return display;
}

QString HotkeysUnavailableText() {
  return QObject::tr(
      "Global hotkeys and SuperPaste cannot work on Wayland: there a program can neither catch keys "
      "pressed in other programs' windows nor type into them. They work in an X11 session.");
}

GlobalHotkeys::GlobalHotkeys(const Library& lib, MainWindow& window, HotkeyDisplay display)
    : QObject(&window), lib_(lib), window_(window), display_(std::move(display)) {
  connect(&window_, &MainWindow::optionsClosed, this, &GlobalHotkeys::Register);
}

GlobalHotkeys::~GlobalHotkeys() = default;

void GlobalHotkeys::TellOnce(const QString& text) {
  // told_ is never reset, so at most one such message shows in the object's life, however often
  // Register runs.
  if (told_) return;
  told_ = true;
  ShowWindowMessage(text, platform::MB_OK | platform::MB_ICONINFORMATION);
}

void GlobalHotkeys::Register() {
  if (grabber_ != nullptr) grabber_->UngrabAll();
  actions_.clear();
  // When disabled, the grabs were already given up above, so Count() is 0.
  if (ReadIntSetting(lib_, kHotkeySection, "enabled", 0) == 0) return;
  if (display_.wayland || display_.x11.empty()) {
    TellOnce(HotkeysUnavailableText());
    return;
  }
  // Made once and kept across registrations; its callback calls Pressed on this object.
  if (grabber_ == nullptr)
    grabber_ =
        std::make_unique<platform::x11::HotkeyGrabber>([this](int slot) { Pressed(slot); }, display_.x11);
  if (!grabber_->Connected()) {
    TellOnce(QString::fromStdString(grabber_->Problem()));
    return;
  }
  QStringList problems;
  for (int slot = 1; slot <= kSlots; ++slot) {
    const int action = ReadIntSetting(lib_, kHotkeySection, SlotKey("hotkey", slot).c_str(), kActionNone);
    // Example: hotkey1=1, hotkey2=5, hotkey3=0, hotkey4=2 grabs slot 1, skips slot 2's unknown
    // action and never reads slot 4.
    if (action == kActionNone) break;
    if (action != kActionActivate && action != kActionSuperPaste) continue;
    const int key = ReadIntSetting(lib_, kHotkeySection, SlotKey("wparam", slot).c_str(), 0);
    const int flags = ReadIntSetting(lib_, kHotkeySection, SlotKey("lparam", slot).c_str(), 0);
    // An empty problem means the key was grabbed. Only then does the slot get an action, so
    // presses on slots that failed are ignored.
    const std::string problem = grabber_->Grab(slot, key, flags);
    if (problem.empty()) {
      actions_[slot] = action;
    } else {
      problems << QString::fromStdString(problem);
    }
  }
  // One message lists every slot that failed, one per line.
  if (!problems.isEmpty()) ShowWindowMessage(problems.join(QLatin1Char('\n')), platform::MB_ICONWARNING);
}

void GlobalHotkeys::Pressed(int slot) {
  const auto action = actions_.find(slot);
  if (action == actions_.end()) return;
  if (action->second == kActionActivate) {
    ActivateWindow();
  } else {
    SuperPaste();
  }
}

void GlobalHotkeys::ActivateWindow() {
  if (window_.isMinimized()) {
    window_.showNormal();
  } else {
    window_.show();
  }
  window_.raise();
  window_.activateWindow();
  // A locked window then tries to log on again.
  if (window_.IsLocked()) window_.Unlock();
}

void GlobalHotkeys::SuperPaste() {
  const DatabaseSession& session = window_.Session();
  const int objectId = window_.Objects().CurrentObject();
  // Nothing happens with no database open or no object selected; a failed read or an error the
  // library reported also ends it here.
  if (!session.IsOpen() || objectId == 0) return;
  OutString lines(lib_);
  lib_.ForgetReportedErrors();
  if (lib_.Find<KwListObjectFieldsFn>("KwListObjectFields")(session.path.c_str(), session.userKey.c_str(),
                                                            objectId, 1, lines.get()) != 1 ||
      lib_.ReportedAnError())
    return;
  std::string text = lines.str();
  FieldValues fields;
  // Only records of exactly two fields, a name and a value, are kept.
  for (auto& record : SplitRecords(text)) {
    if (record.size() == 2) fields.emplace_back(std::move(record[0]), std::move(record[1]));
  }
  Wipe(text);
  // The first field named SuperPaste holds the template.
  const auto pasteTemplate = std::find_if(fields.begin(), fields.end(),
                                          [](const auto& field) { return field.first == kSuperPasteField; });
  if (pasteTemplate == fields.end() || pasteTemplate->second.empty()) {
    window_.statusBar()->showMessage(tr("This object has no SuperPaste template."), 5000);
  } else {
    PastePlan plan = PlanSuperPaste(pasteTemplate->second, fields);
    Play(plan);
    // The plan's texts are wiped just as the field values are below.
    for (PasteStep& step : plan.steps) Wipe(step.text);
  }
  for (auto& field : fields) Wipe(field.second);
}

void GlobalHotkeys::Play(const PastePlan& plan) {
  // Made on first use. A typer that could not connect is dropped below, so the next paste tries
  // again.
  if (typer_ == nullptr) typer_ = std::make_unique<platform::x11::XTestTyper>(display_.x11);
  if (!typer_->Connected()) {
    ShowWindowMessage(QString::fromStdString(typer_->Problem()), platform::MB_ICONWARNING);
    typer_.reset();
    return;
  }
  // The hotkey's own keys would reach the target together with the text.
  if (!typer_->WaitForReleasedKeys(kKeysReleaseTimeoutMs)) {
    window_.statusBar()->showMessage(tr("SuperPaste typed nothing: keys were still held down."), 5000);
    return;
  }
  typer_->SetDelay(plan.delayMs);
  int missed = 0;
  for (const PasteStep& step : plan.steps) {
    if (step.kind == PasteStep::Kind::Key) {
      typer_->PressKey(step.key);
    } else {
      const QList<uint> characters = DecodeField(step.text).toUcs4();
      std::u32string typed(characters.begin(), characters.end());
      // TypeText returns how many characters it could not type; they are totalled for one status
      // message.
      missed += typer_->TypeText(typed);
      std::fill(typed.begin(), typed.end(), U'\0');
    }
  }
  if (missed > 0)
    window_.statusBar()->showMessage(tr("SuperPaste could not type %1 characters.").arg(missed), 5000);
  // The timer is parented to this object, so it does not fire once the object is gone.
  QTimer::singleShot(kBorrowedKeysLifetimeMs, this, [this] {
    if (typer_ != nullptr) typer_->RestoreKeyboard();
  });
}

}  // namespace host
