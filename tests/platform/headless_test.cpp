// Where no GUI can start, boxes print and answer their default and dialogs
// are refused, instead of aborting the process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gui/application.h"
#include "platform/msgbox.h"

namespace {

TEST(Headless, BoxesPrintAndNoApplicationIsMade) {
  EXPECT_EXIT(
      {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) unsetenv(name);
        platform::InstallQtMessageBoxes();
        const bool gui = platform::EnsureGuiApplication();
        const int answer = platform::MessageBox("Question?", "Caption", platform::MB_YESNO);
        std::exit(gui ? 100 : answer);
      },
      testing::ExitedWithCode(platform::IDYES), "Caption: Question\\?");
}

}  // namespace
