/*
 * Checks how a link target becomes a shell request. PlanLinkOpening takes the target, a browser
 * mode, a custom program path and the toolbar browser's path, and returns one of three things: a
 * program with arguments, a URL for the default handler, or an empty request, which means nothing
 * opens. ExpectRequest compares all three fields of the request. The OpenLink fixture then drives
 * the link widget and OpenLinkTarget, which read brwmode and brwpath from the program's settings
 * file, so the fixture deletes that file before and after each test.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTest>
#include <filesystem>

#include "core/frame/settings.h"
#include "core/options/hyperlink.h"
#include "tests/support/message_boxes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"

namespace {

using namespace keyward;

// Used as the toolbar browser's path in the cases below.
const char kChromium[] = "/usr/bin/chromium";

// All three fields empty means nothing is opened.
struct Expected {
  QString program;  // empty: opened with the default program (url), or nothing
  QStringList arguments;
  QUrl url;
};

void ExpectRequest(const platform::ShellRequest& got, const Expected& want, const std::string& label) {
  EXPECT_EQ(got.program, want.program) << label;
  EXPECT_EQ(got.arguments, want.arguments) << label;
  EXPECT_EQ(got.url, want.url) << label;
}

TEST(LinkOpening, EachBrowserMode) {
  const QUrl web("http://www.example.com");
  const QStringList args{"www.example.com"};
  const struct {
    int mode;
    const char* path;
    const char* toolbarBrowser;
    Expected want;
  } cases[] = {
      {1, "", kChromium, {{}, {}, web}},
      {2, "", kChromium, {kChromium, args, {}}},
      {2, "", "", {{}, {}, web}},  // no toolbar browser: as mode 1
      {3, "/opt/other/browser", kChromium, {"/opt/other/browser", args, {}}},
      {3, "", kChromium, {}},  // mode 3 without a program: nothing
      {0, "/opt/other/browser", kChromium, {{}, {}, web}},
      {4, "/opt/other/browser", kChromium, {{}, {}, web}},
      {-1, "", kChromium, {{}, {}, web}},
  };
  for (const auto& c : cases) {
    ExpectRequest(PlanLinkOpening("www.example.com", c.mode, c.path, c.toolbarBrowser), c.want,
                  "mode " + std::to_string(c.mode) + " path " + c.path);
  }
  ExpectRequest(PlanLinkOpening("mailto:someone@example.com", 1, "", ""),
                {{}, {}, QUrl("mailto:someone@example.com")}, "mail link");
}

// A target that exists on disk, a file whose name has a space or a folder, opens as a local file
// URL in modes 1 to 3, ignoring the browser settings.
TEST(LinkOpening, ExistingFileOpensWhateverTheMode) {
  kwtest::TempDir dir;
  const std::string file = dir.File("read me.txt");
  kwtest::WriteFileBytes(file, "x");
  for (int mode : {1, 2, 3}) {
    ExpectRequest(PlanLinkOpening(file, mode, "/opt/other/browser", kChromium),
                  {{}, {}, QUrl::fromLocalFile(QString::fromStdString(file))},
                  "file, mode " + std::to_string(mode));
    ExpectRequest(PlanLinkOpening(dir.path(), mode, "/opt/other/browser", kChromium),
                  {{}, {}, QUrl::fromLocalFile(QString::fromStdString(dir.path()))}, "folder");
  }
}

// Blank targets give an empty request in every mode. Targets starting with '-' give none in the
// program modes, and in mode 1 the resulting URL must not begin with '-'.
TEST(LinkOpening, BlankTargetsAndOptionLikeTargetsOpenNothing) {
  for (const char* target : {"", " ", "\t"}) {
    for (int mode : {1, 2, 3}) ExpectRequest(PlanLinkOpening(target, mode, "/opt/b", kChromium), {}, "blank");
  }
  // A browser would read these as options, never as an address.
  for (const char* target : {"--renderer-cmd-prefix=/bin/sh", "-new-instance"}) {
    for (int mode : {2, 3}) ExpectRequest(PlanLinkOpening(target, mode, "/opt/b", kChromium), {}, target);
    const QUrl url = PlanLinkOpening(target, 1, "", "").url;
    EXPECT_FALSE(url.toString().startsWith('-')) << target;
  }
}

// OpenLinkTarget and the label read the program's own settings file.
class OpenLink : public testing::Test {
 protected:
  void SetUp() override { std::filesystem::remove(GetIniFilePath()); }
  void TearDown() override { std::filesystem::remove(GetIniFilePath()); }
  void Settings(int mode, const std::string& path) {
    SetSettingsFile(GetIniFilePath());
    WriteSettingInt("Options", "brwmode", mode);
    WriteSettingString("Options", "brwpath", path);
  }
};

// The settings are changed between clicks, and each click follows the current ones. Unlike the
// planned cases above, the program here is given the full URL string as its argument.
TEST_F(OpenLink, ReadsTheSettingsAtEveryClick) {
  kwtest::ShellRecorder shell;
  CXTHyperLinkEx link(QStringLiteral("Home page"), QStringLiteral("https://www.example.com/a?b=c"));
  QTest::mouseClick(&link, Qt::LeftButton);  // no settings: the default browser
  Settings(3, "/opt/other/browser");
  QTest::mouseClick(&link, Qt::LeftButton);
  Settings(2, "");
  QTest::mouseClick(&link, Qt::LeftButton);
  ASSERT_EQ(shell.requests.size(), 3u);
  const QUrl url("https://www.example.com/a?b=c");
  ExpectRequest(shell.requests[0], {{}, {}, url}, "default");
  ExpectRequest(shell.requests[1], {"/opt/other/browser", {url.toString()}, {}}, "custom");
  // The toolbar's browser where this machine has it, else the default one.
  const bool chromium = QFileInfo(QString::fromLatin1(kChromium)).isExecutable();
  // Mode 2 with an empty custom path falls back to the toolbar browser when that file is
  // executable on this machine, and to the default handler when it is not.
  ExpectRequest(shell.requests[2],
                chromium ? Expected{kChromium, {url.toString()}, {}} : Expected{{}, {}, url},
                "toolbar browser");
  kwtest::RenderIfAsked(link, QStringLiteral("hyperlink"));
}

TEST_F(OpenLink, BrowserThatCannotStartLeavesTheClickWithoutEffect) {
  kwtest::MessageBoxRecorder boxes;
  // Mode 3 with no program path: OpenLinkTarget makes no request at all.
  Settings(3, "");
  {
    kwtest::ShellRecorder shell;
    OpenLinkTarget("www.example.com");
    EXPECT_TRUE(shell.requests.empty());
  }
  // No hook: the real start of a program that is not there fails quietly.
  Settings(3, "/nonexistent/kw-browser");
  // Without a ShellRecorder the program is really started; a missing program must show no message
  // box.
  OpenLinkTarget("www.example.com");
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
