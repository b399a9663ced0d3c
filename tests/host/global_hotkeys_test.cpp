// The desktop window's global hotkeys on an X server of the test's own
// (Xvfb): the test presses the keys through XTEST, as the user would, and
// reads what super paste typed in a window of its own that has the focus.
#include "host/window/global_hotkeys.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <cstdlib>
#include <memory>

#include "core/db/field_ids.h"
#include "core/db/objects.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "host/library.h"
#include "host/window/folder_tree.h"
#include "host/window/main_window.h"
#include "host/window/object_list.h"
#include "host/window/settings.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"
#include "tests/support/x11_server.h"

namespace {

using host::GlobalHotkeys;
using host::MainWindow;

// One Library for the whole test process, built on first use. Settings writes and every window
// share it.
const host::Library& Lib() {
  static const host::Library library;
  return library;
}

// One hotkey setting: the action number, the key code and the modifier flags. A value-initialised
// Slot is all zeros, and an all-zero Slot is an empty slot.
struct Slot {
  int action, virtualKey, flags;
};

// Writes all ten slots every time, padding with empty slots. Slots left over from an earlier call
// are therefore cleared, and a list ends where this one ends.
void WriteHotkeys(bool enabled, const std::vector<Slot>& list) {
  const host::Library& lib = Lib();
  // Only the enabled flag is asserted; the results of the slot writes are not checked.
  ASSERT_TRUE(host::WriteSetting(lib, host::kHotkeySection, "enabled", enabled ? "1" : "0"));
  for (int slot = 1; slot <= 10; ++slot) {
    const Slot value = slot <= static_cast<int>(list.size()) ? list[static_cast<size_t>(slot - 1)] : Slot{};
    const std::string n = std::to_string(slot);
    host::WriteSetting(lib, host::kHotkeySection, ("hotkey" + n).c_str(), std::to_string(value.action));
    host::WriteSetting(lib, host::kHotkeySection, ("wparam" + n).c_str(), std::to_string(value.virtualKey));
    host::WriteSetting(lib, host::kHotkeySection, ("lparam" + n).c_str(), std::to_string(value.flags));
  }
}

constexpr int kActivate = 1, kSuperPaste = 2;
constexpr int kShift = 1, kCtrl = 2;
// The key codes are the uppercase characters, and the modifiers are combined by OR.
const Slot kCtrlShiftA{kActivate, 'A', kCtrl | kShift};
const Slot kCtrlShiftV{kSuperPaste, 'V', kCtrl | kShift};

// A login whose template types its user name, Tab, its password and Enter.
struct LoginDatabase {
  std::string path;
  int objectId = 0;

  explicit LoginDatabase(const kwtest::TempDir& dir, const std::string& pasteTemplate)
      : path(kwtest::CopyOfImage(dir, "Hotkeys.zorvik")) {
    keyward::db::Database db(path);
    // The 2 matches the folder that OpenWindow selects, so the login shows up in that folder's
    // list.
    objectId = keyward::db::InsertObject(db, keyward::kTemplateLogin, 2, 1, "");
    const std::pair<int, std::string> values[] = {{keyward::kFieldSubject, "Mailbox"},
                                                  {keyward::kFieldUserName, "Ann.Lee"},
                                                  {keyward::kFieldPassword, "Pw-9!x"},
                                                  {keyward::kFieldSuperPaste, pasteTemplate}};
    for (const auto& [field, value] : values) {
      // INSERT OR IGNORE makes sure a row exists for each field before WriteFieldValue fills it,
      // and leaves any row that is already there.
      db.Execute("INSERT OR IGNORE INTO object_data (field_id, object_id) VALUES (?, ?)", {field, objectId});
      keyward::db::WriteFieldValue(db, value, objectId, field, "");
    }
  }
};

class GlobalHotkeysTest : public testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own Xvfb server, plus a keyboard connected to it for sending key presses.
    if (!kwtest::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    server_ = std::make_unique<kwtest::XvfbServer>();
    ASSERT_FALSE(server_->Display().empty()) << "Xvfb did not start";
    keyboard_ = std::make_unique<kwtest::Keyboard>(server_->Display());
  }
  void TearDown() override {
    // The keyboard is connected to the server's display, so it goes before the server.
    keyboard_.reset();
    server_.reset();
  }

  // Not a Wayland session, on this test's own X display.
  host::HotkeyDisplay X11() const { return {false, server_->Display()}; }
  kwtest::Keyboard& Keyboard() { return *keyboard_; }

  // The window on the database with the login selected.
  std::unique_ptr<MainWindow> OpenWindow(const LoginDatabase& database) {
    auto window = std::make_unique<MainWindow>(Lib());
    window->show();
    EXPECT_TRUE(window->OpenDatabaseAs(QString::fromStdString(database.path), "", 1));
    window->Folders().SelectFolder(2);
    auto& list = window->Objects();
    // Walks the top-level items, making each one current, and stops at the first one whose object
    // is the login.
    for (int i = 0; i < list.topLevelItemCount() && list.CurrentObject() != database.objectId; ++i)
      list.setCurrentItem(list.topLevelItem(i));
    EXPECT_EQ(list.CurrentObject(), database.objectId);
    return window;
  }

  std::unique_ptr<kwtest::XvfbServer> server_;
  std::unique_ptr<kwtest::Keyboard> keyboard_;
};

TEST_F(GlobalHotkeysTest, SuperPasteTypesTheSelectedObjectIntoTheWindowWithTheFocus) {
  kwtest::TempDir dir;
  LoginDatabase database(dir, "{DELAY=1}<User Name>{TAB}<Password>{ENTER}");
  // Activate on Ctrl+Shift+A in slot 1, super paste on Ctrl+Shift+V in slot 2, so Count is 2.
  WriteHotkeys(true, {kCtrlShiftA, kCtrlShiftV});
  auto window = OpenWindow(database);
  GlobalHotkeys hotkeys(Lib(), *window, X11());
  hotkeys.Register();
  EXPECT_EQ(hotkeys.Count(), 2);
  kwtest::TypedTextWindow target(server_->Display());
  Keyboard().Chord({"Control_L", "Shift_L", "v"});
  // Typing goes through the X server without blocking, hence the wait of up to 10 s. The second
  // check confirms nothing more arrived after the match.
  EXPECT_TRUE(QTest::qWaitFor([&] { return target.Read() == U"Ann.Lee\tPw-9!x\n"; }, 10000));
  EXPECT_EQ(target.Read(), U"Ann.Lee\tPw-9!x\n");

  // Nothing selected, or locked: nothing is typed.
  window->Objects().setCurrentItem(nullptr);
  // Called directly, without a key press: with no object selected, the target's text must stay the
  // same.
  hotkeys.SuperPaste();
  EXPECT_EQ(target.Read(), U"Ann.Lee\tPw-9!x\n");
  window->Objects().setCurrentItem(window->Objects().topLevelItem(0));
  window->Lock();
  hotkeys.SuperPaste();
  EXPECT_EQ(target.Read(), U"Ann.Lee\tPw-9!x\n");
}

TEST_F(GlobalHotkeysTest, TheActivateHotkeyBringsTheWindowBack) {
  kwtest::TempDir dir;
  LoginDatabase database(dir, "");
  // Slot order is swapped against the previous test, so the action comes from the setting and not
  // from the slot number.
  WriteHotkeys(true, {kCtrlShiftV, kCtrlShiftA});
  auto window = OpenWindow(database);
  GlobalHotkeys hotkeys(Lib(), *window, X11());
  hotkeys.Register();
  window->hide();
  Keyboard().Chord({"Control_L", "Shift_L", "a"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return window->isVisible(); }, 10000));
}

TEST_F(GlobalHotkeysTest, RegistersTheListedSlotsAgainWhenTheOptionsClose) {
  kwtest::TempDir dir;
  LoginDatabase database(dir, "");
  auto window = OpenWindow(database);
  // Off: nothing is grabbed.
  WriteHotkeys(false, {kCtrlShiftA, kCtrlShiftV});
  GlobalHotkeys hotkeys(Lib(), *window, X11());
  hotkeys.Register();
  EXPECT_EQ(hotkeys.Count(), 0);
  EXPECT_TRUE(kwtest::Keyboard(server_->Display())
                  .GrabElsewhere("a", kwtest::Keyboard::kControl | kwtest::Keyboard::kShift));
  // The list ends at the first empty slot.
  kwtest::MessageBoxRecorder boxes;
  // The empty second slot ends the list, so Ctrl+Shift+A in slot 3 is never registered.
  WriteHotkeys(true, {kCtrlShiftV, Slot{}, kCtrlShiftA});
  // Emitting optionsClosed makes the hotkeys read the settings and register again.
  emit window->optionsClosed();
  EXPECT_EQ(hotkeys.Count(), 1);
  // The options dialog, cancelled: the settings are read again all the same.
  WriteHotkeys(true, {kCtrlShiftV, kCtrlShiftA});
  QTimer closer;
  // Every 20 ms, rejects whatever modal dialog is up, so the options dialog closes as cancelled.
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
  closer.start(20);
  window->Actions().options->trigger();
  EXPECT_EQ(hotkeys.Count(), 2);
  // Registering its own keys again must not report them as taken.
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(GlobalHotkeysTest, AHotkeyInUseElsewhereIsReported) {
  kwtest::TempDir dir;
  LoginDatabase database(dir, "");
  auto window = OpenWindow(database);
  // Another client holds Ctrl+Shift+V first, so only Ctrl+Shift+A registers and the conflict is
  // reported once, in the text below.
  ASSERT_TRUE(Keyboard().GrabElsewhere("v", kwtest::Keyboard::kControl | kwtest::Keyboard::kShift));
  WriteHotkeys(true, {kCtrlShiftA, kCtrlShiftV});
  kwtest::MessageBoxRecorder boxes;
  GlobalHotkeys hotkeys(Lib(), *window, X11());
  hotkeys.Register();
  EXPECT_EQ(hotkeys.Count(), 1);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "The hotkey Ctrl+Shift+V is in use by another program.");
}

TEST(GlobalHotkeysWayland, SaysOnceThatTheyCannotWorkThere) {
  MainWindow window(Lib());
  kwtest::MessageBoxRecorder boxes;
  WriteHotkeys(false, {kCtrlShiftA});
  // A Wayland session with no X display: nothing can be grabbed.
  GlobalHotkeys hotkeys(Lib(), window, {true, ""});
  hotkeys.Register();
  EXPECT_TRUE(boxes.shown.empty());  // off: no word
  WriteHotkeys(true, {kCtrlShiftA});
  // Two Register calls with hotkeys on still give just one message.
  hotkeys.Register();
  hotkeys.Register();
  EXPECT_EQ(hotkeys.Count(), 0);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(QString::fromStdString(boxes.shown[0].text), host::HotkeysUnavailableText());
  EXPECT_EQ(boxes.shown[0].caption, "Zorvik Password Manager");
}

TEST(GlobalHotkeysWayland, AWaylandSessionIsToldFromAnXDisplay) {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Both variables are saved, and restored at the end only if they were set, so a variable that
  // was unset before stays unset.
  const std::string savedWayland = wayland != nullptr ? wayland : "";
  const char* x11 = std::getenv("DISPLAY");
  const std::string savedX11 = x11 != nullptr ? x11 : "";
  setenv("DISPLAY", ":7", 1);
  unsetenv("WAYLAND_DISPLAY");
  host::HotkeyDisplay display = host::CurrentHotkeyDisplay();
  EXPECT_FALSE(display.wayland);
  EXPECT_EQ(display.x11, ":7");
  // Xwayland: an X display inside a Wayland session.
  setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  display = host::CurrentHotkeyDisplay();
  EXPECT_TRUE(display.wayland);
  EXPECT_EQ(display.x11, "");
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(host::CurrentHotkeyDisplay().x11, "");
  if (!savedWayland.empty()) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
  if (!savedX11.empty()) setenv("DISPLAY", savedX11.c_str(), 1);
}

// The message as the user sees it (KW_RENDER_DIR: saved as a picture).
TEST(GlobalHotkeysWayland, RendersItsMessage) {
  MainWindow window(Lib());
  WriteHotkeys(true, {kCtrlShiftA});
  GlobalHotkeys hotkeys(Lib(), window, {true, ""});
  QString shown;
  // A zero-delay timer runs inside the message box's own event loop once Register shows it. It
  // reads the text, saves a picture if asked, and accepts.
  QTimer::singleShot(0, [&shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    shown = box->text();
    kwtest::RenderIfAsked(*box, QStringLiteral("hotkeys_wayland_message"));
    box->accept();
  });
  // Never a hang: whatever is still up goes.
  QTimer::singleShot(10000, [] {
    if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
  });
  hotkeys.Register();
  EXPECT_EQ(shown, host::HotkeysUnavailableText());
}

}  // namespace
