// Global hotkeys and typing into other windows, on an X server of the
// test's own (Xvfb): presses are made and typed text is read back by other
// clients of that server, as the user's keyboard and another program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "platform/x11/hotkey_grabber.h"
#include "platform/x11/virtual_keys.h"
#include "platform/x11/xtest_typer.h"
#include "tests/support/x11_server.h"

namespace {

using platform::TypedKey;
using platform::x11::HotkeyGrabber;
using platform::x11::XTestTyper;
namespace flags = platform::x11;

// Runs the event loop until the condition holds (a while at most): a press
// reaches the grabber through the X server.
template <typename Condition>
bool Eventually(Condition condition) {
  // qWaitFor keeps processing events and checking the condition until it holds or 10000 ms pass.
  return QTest::qWaitFor(condition, 10000);
}

// Windows-style virtual-key codes as Grab takes them: letters are their ASCII capitals, and 0x74
// is VK_F5.
constexpr int kKeyA = 'A', kKeyB = 'B', kKeyK = 'K', kKeyF5 = 0x74;

class X11 : public testing::Test {
 protected:
  void SetUp() override {
    // Without Xvfb the tests are skipped rather than failed.
    if (!kwtest::XvfbServer::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    server_ = std::make_unique<kwtest::XvfbServer>();
    ASSERT_FALSE(server_->Display().empty()) << "Xvfb did not start";
    // The Keyboard helper is another client of the same server and stands in for the user's keys.
    keyboard_ = std::make_unique<kwtest::Keyboard>(Display());
  }
  void TearDown() override {
    // The keyboard client goes before the server it is connected to.
    keyboard_.reset();
    server_.reset();
  }

  const std::string& Display() const { return server_->Display(); }
  kwtest::Keyboard& Keyboard() { return *keyboard_; }

 private:
  std::unique_ptr<kwtest::XvfbServer> server_;
  std::unique_ptr<kwtest::Keyboard> keyboard_;
};

TEST_F(X11, AGrabbedHotkeyCallsBackWithItsIdWhateverCapsAndNumLock) {
  std::vector<int> pressed;
  // The callback runs from the event loop as grabbed presses arrive, so ids are collected in
  // pressed and waited for with Eventually.
  HotkeyGrabber grabber([&pressed](int id) { pressed.push_back(id); }, Display());
  // Problem() gives the reason when the connection failed.
  ASSERT_TRUE(grabber.Connected()) << grabber.Problem();
  // Grab returns an empty string on success and a message otherwise.
  ASSERT_EQ(grabber.Grab(7, kKeyA, flags::kHotkeyControl | flags::kHotkeyShift), "");
  ASSERT_EQ(grabber.Grab(9, kKeyF5, 0), "");

  Keyboard().Chord({"Control_L", "Shift_L", "a"});
  EXPECT_TRUE(Eventually([&] { return pressed == std::vector<int>({7}); })) << pressed.size();
  // Caps Lock and Num Lock are toggled on between the two presses, and the hotkey must still fire
  // in those lock states.
  Keyboard().Chord({"Caps_Lock"});
  Keyboard().Chord({"Num_Lock"});
  Keyboard().Chord({"Control_L", "Shift_L", "a"});
  EXPECT_TRUE(Eventually([&] { return pressed == std::vector<int>({7, 7}); })) << pressed.size();
  // Other modifiers make another key; F5 comes after it, so it was read.
  Keyboard().Chord({"Control_L", "a"});
  Keyboard().Chord({"F5"});
  EXPECT_TRUE(Eventually([&] { return pressed == std::vector<int>({7, 7, 9}); })) << pressed.size();
}

TEST_F(X11, AHeldHotkeyIsOnePress) {
  std::vector<int> pressed;
  HotkeyGrabber grabber([&pressed](int id) { pressed.push_back(id); }, Display());
  ASSERT_EQ(grabber.Grab(1, kKeyF5, 0), "");
  // What auto-repeat sends while the key is held: presses without releases.
  Keyboard().Press("F5");
  Keyboard().Press("F5");
  Keyboard().Press("F5");
  Keyboard().Release("F5");
  Keyboard().Chord({"F5"});
  // The three repeated presses count once and the full chord once more, giving two callbacks.
  EXPECT_TRUE(Eventually([&] { return pressed == std::vector<int>({1, 1}); })) << pressed.size();
}

TEST_F(X11, AHotkeyAnotherProgramHoldsIsReportedAndTheOthersWork) {
  // Another client takes Ctrl+Alt+K first.
  ASSERT_TRUE(Keyboard().GrabElsewhere("k", kwtest::Keyboard::kControl | kwtest::Keyboard::kAlt));
  std::vector<int> pressed;
  {
    HotkeyGrabber grabber([&pressed](int id) { pressed.push_back(id); }, Display());
    // The conflict comes back as a message for that one key; the grabber stays usable.
    EXPECT_EQ(grabber.Grab(1, kKeyK, flags::kHotkeyControl | flags::kHotkeyAlt),
              "The hotkey Ctrl+Alt+K is in use by another program.");
    EXPECT_EQ(grabber.Grab(2, kKeyB, flags::kHotkeyControl), "");
    Keyboard().Chord({"Control_L", "b"});
    // Ctrl+B still fires after the failed grab.
    EXPECT_TRUE(Eventually([&] { return pressed == std::vector<int>({2}); })) << pressed.size();
  }
  // Given back on destruction: another program may take it now.
  EXPECT_TRUE(Keyboard().GrabElsewhere("b", kwtest::Keyboard::kControl));
}

TEST_F(X11, UngrabAllGivesTheKeysBack) {
  std::vector<int> pressed;
  HotkeyGrabber grabber([&pressed](int id) { pressed.push_back(id); }, Display());
  ASSERT_EQ(grabber.Grab(1, kKeyB, flags::kHotkeyControl), "");
  // Once ungrabbed, another client can take Ctrl+B, and no callback has run.
  grabber.UngrabAll();
  EXPECT_TRUE(Keyboard().GrabElsewhere("b", kwtest::Keyboard::kControl));
  EXPECT_TRUE(pressed.empty());
}

TEST(X11Display, AMissingDisplayIsAProblemNotACrash) {
  // Display :65000 is one no server is expected to serve.
  HotkeyGrabber grabber([](int) {}, ":65000");
  EXPECT_FALSE(grabber.Connected());
  EXPECT_EQ(grabber.Problem(), "The X display \":65000\" could not be opened.");
  // Grab on an unconnected grabber returns the connection problem.
  EXPECT_EQ(grabber.Grab(1, kKeyA, 0), grabber.Problem());
  XTestTyper typer(":65000");
  EXPECT_FALSE(typer.Connected());
  // TypeText's count is 0 when everything was typed; here it is 2, one for each character of "ab".
  EXPECT_EQ(typer.TypeText(U"ab"), 2);
}

TEST(X11Display, HotkeyNamesReadAsTheOptionsShowThem) {
  EXPECT_EQ(flags::HotkeyName(kKeyA, flags::kHotkeyControl | flags::kHotkeyShift), "Ctrl+Shift+A");
  // kHotkeyExtended adds nothing to the name, and 0x21 reads as Page Up.
  EXPECT_EQ(flags::HotkeyName(0x21, flags::kHotkeyAlt | flags::kHotkeyExtended), "Alt+Page Up");
  EXPECT_EQ(flags::HotkeyName(0x7B, 0), "F12");
  // An unknown code has no name and no keysym.
  EXPECT_EQ(flags::HotkeyName(0x07, 0), "");
  EXPECT_EQ(flags::KeysymOfVirtualKey(0x07), 0u);
}

TEST_F(X11, TypesCaseSymbolsAndCharactersTheKeyboardLacksIntoTheFocusedWindow) {
  // A window of the test's own records the text and key names it receives, read back through Read
  // and Keys.
  kwtest::TypedTextWindow target(Display());
  // Free key codes are counted first, since characters the keymap lacks are typed through borrowed
  // codes.
  const int freeBefore = Keyboard().FreeKeycodes();
  XTestTyper typer(Display());
  ASSERT_TRUE(typer.Connected()) << typer.Problem();
  const std::u32string text = U"Hello, World! ~|{}<>\"'\\ @#$%^&*()_+-=[];:,./? 0123456789 éÉ€Жж";
  // The text mixes shifted symbols with letters the default keymap lacks, and 0 means none were
  // left untyped.
  EXPECT_EQ(typer.TypeText(text), 0);
  typer.PressKey(TypedKey::Tab);
  // The "\r\n" pair arrives as a single newline.
  EXPECT_EQ(typer.TypeText(U"line\r\nnext"), 0);
  typer.PressKey(TypedKey::Enter);
  EXPECT_EQ(target.Read(), text + U"\tline\nnext\n");
  // The borrowed key codes are given back.
  EXPECT_LT(Keyboard().FreeKeycodes(), freeBefore);
  typer.RestoreKeyboard();
  EXPECT_EQ(Keyboard().FreeKeycodes(), freeBefore);
}

TEST_F(X11, CapsLockChangesNothingOfTheTypedText) {
  kwtest::TypedTextWindow target(Display());
  // Caps Lock is on before the typer is made.
  Keyboard().Chord({"Caps_Lock"});
  XTestTyper typer(Display());
  // Letters keep their case with the lock on.
  EXPECT_EQ(typer.TypeText(U"aB1!éÉ"), 0);
  // Pressed from a template, the lock goes off again.
  typer.PressKey(TypedKey::CapsLock);
  EXPECT_EQ(typer.TypeText(U"cD"), 0);
  EXPECT_EQ(target.Read(), U"aB1!éÉcD");
}

TEST_F(X11, NamedKeysPressTheirKeys) {
  kwtest::TypedTextWindow target(Display());
  XTestTyper typer(Display());
  const std::vector<std::pair<TypedKey, std::string>> keys = {
      {TypedKey::Backspace, "BackSpace"},
      {TypedKey::Escape, "Escape"},
      {TypedKey::Insert, "Insert"},
      {TypedKey::Delete, "Delete"},
      {TypedKey::Home, "Home"},
      {TypedKey::End, "End"},
      {TypedKey::PageUp, "Prior"},
      {TypedKey::PageDown, "Next"},
      {TypedKey::Up, "Up"},
      {TypedKey::Down, "Down"},
      {TypedKey::Right, "Right"},
      {TypedKey::Left, "Left"},
      {TypedKey::F1, "F1"},
      {TypedKey::F12, "F12"},
      {TypedKey::PrintScreen, "Print"},
      {TypedKey::ScrollLock, "Scroll_Lock"},
      {TypedKey::Break, "Break"},
  };
  std::vector<std::string> expected;
  // Each named key is pressed in turn and expected under its X keysym name.
  for (const auto& [key, name] : keys) {
    typer.PressKey(key);
    expected.push_back(name);
  }
  target.Read();
  EXPECT_EQ(target.Keys(), expected);
}

TEST_F(X11, PausesAfterEachKeyForTheDelay) {
  kwtest::TypedTextWindow target(Display());
  XTestTyper typer(Display());
  std::vector<int> pauses;
  // SetPause replaces the wait after each key with a recorder, so the pauses are counted without
  // real waiting.
  typer.SetPause([&pauses](int ms) { pauses.push_back(ms); });
  typer.TypeText(U"ab");
  // With no delay set, no pause is taken.
  EXPECT_TRUE(pauses.empty());
  typer.SetDelay(25);
  typer.TypeText(U"cD");
  typer.PressKey(TypedKey::Tab);
  // Three 25 ms pauses, one after each of c, D and Tab; the shift needed for D adds none.
  EXPECT_EQ(pauses, std::vector<int>({25, 25, 25}));
  EXPECT_EQ(target.Read(), U"abcD\t");
}

TEST_F(X11, TypingWaitsUntilTheHotkeysKeysAreReleased) {
  XTestTyper typer(Display());
  // Ctrl and Shift are held, as if the hotkey that started the typing were still down.
  Keyboard().Press("Control_L");
  Keyboard().Press("Shift_L");
  int pauses = 0;
  // The user lets go while the typer waits.
  typer.SetPause([&](int) {
    // Both keys are let go during the second pause.
    if (++pauses == 2) {
      Keyboard().Release("Shift_L");
      Keyboard().Release("Control_L");
    }
  });
  // WaitForReleasedKeys pauses between checks and returns true once no key is held.
  EXPECT_TRUE(typer.WaitForReleasedKeys(1000));
  EXPECT_EQ(pauses, 2);
  // Held for good: it gives up after the time given.
  Keyboard().Press("Control_L");
  pauses = 0;
  typer.SetPause([&](int) { ++pauses; });
  // With Control held throughout, it gives up within the 30 ms, after three pauses, and returns
  // false.
  EXPECT_FALSE(typer.WaitForReleasedKeys(30));
  EXPECT_EQ(pauses, 3);
  Keyboard().Release("Control_L");
}

}  // namespace
