// The About box, help by context number and the e-mail hand-off, through
// their exports (compiled in, so that the modal, help and shell hooks reach
// them).
#include <gtest/gtest.h>

#include <QDate>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "core/frame/constants.h"
#include "core/options/about_dlg.h"
#include "core/options/help.h"
#include "core/options/hyperlink.h"
#include "core/resources/ids.h"
#include "keyward/keyward.h"
#include "keyward_version.h"
#include "platform/gui/modal.h"
#include "tests/support/message_boxes.h"
#include "tests/support/widgets.h"

namespace {

namespace ids = keyward::ids;
using keyward::FileVersion;

// Returns "(missing)" when no QLabel has that id, so an absent control fails the comparison with a
// readable value rather than a null dereference.
QString LabelText(const QDialog& d, int id) {
  const QLabel* label = kwtest::Control<QLabel>(d, id);
  return label ? label->text() : QStringLiteral("(missing)");
}

TEST(AboutBox, ShowsNamesVersionsLinkAndNotice) {
  // The constructor takes the program version, the toolbar version and the notice year: third
  // field 7 shows as "Build: 7", the toolbar's third field 0 gives no build part, and 2031 appears
  // in the notice.
  keyward::CAboutDlg d(FileVersion{3, 0, 7, 0}, FileVersion{3, 0, 0, 0}, 2031);
  kwtest::RenderIfAsked(d, QStringLiteral("about"));
  EXPECT_EQ(d.objectName(), QString::number(ids::kAboutDialog));
  EXPECT_EQ(d.windowTitle(), "About Zorvik Password Manager");
  EXPECT_EQ(LabelText(d, ids::kAboutProductName), "Zorvik Password Manager");
  EXPECT_EQ(LabelText(d, ids::kAboutToolbarName), "Browser Toolbar");
  EXPECT_EQ(LabelText(d, ids::kAboutProgramVersion), "Version 3.0  Build: 7");
  EXPECT_EQ(LabelText(d, ids::kAboutToolbarVersion), "Version 3.0");
  EXPECT_EQ(LabelText(d, ids::kAboutNotice), "Copyright \u00a9 2031 Zorvik Software. All rights reserved.");
  // Both name labels must be bold at 18 pixels.
  for (int id : {ids::kAboutProductName, ids::kAboutToolbarName}) {
    const QFont font = kwtest::Control<QLabel>(d, id)->font();
    EXPECT_TRUE(font.bold()) << id;
    EXPECT_EQ(font.pixelSize(), 18) << id;
  }
  const auto* link = kwtest::Control<CXTHyperLinkEx>(d, ids::kAboutWebSite);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetURL(), "https://www.zorvik-software.example/");
  EXPECT_EQ(d.palette().color(QPalette::Window), QColor(Qt::white));
  // OK is the only button.
  const auto buttons = d.findChildren<QPushButton*>();
  ASSERT_EQ(buttons.size(), 1);
  EXPECT_EQ(buttons[0]->objectName(), QString::number(ids::kOk));
}

TEST(AboutBox, EnterPressesOkAndLeavesTheLinkAlone) {
  keyward::CAboutDlg d(FileVersion{3, 0, 7, 0}, FileVersion{3, 0, 0, 0}, 2031);
  kwtest::ShellRecorder shell;
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  const auto* ok = kwtest::Control<QPushButton>(d, ids::kOk);
  // OK must be the default button and hold the focus, so Return goes to it and not to the link.
  EXPECT_TRUE(ok->isDefault());
  EXPECT_EQ(d.focusWidget(), ok);
  QTest::keyClick(d.focusWidget(), Qt::Key_Return);
  // An empty ShellRecorder shows no URL was opened; Accepted and hidden show that OK closed the
  // dialog.
  EXPECT_TRUE(shell.requests.empty());
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_FALSE(d.isVisible());
}

TEST(AboutBox, UnreadableVersion) {
  // No version reads as "Version unknown"; a zero third field leaves out the build part.
  EXPECT_EQ(keyward::AboutVersionText(std::nullopt), "Version unknown");
  EXPECT_EQ(keyward::AboutVersionText(FileVersion{3, 0, 0, 0}), "Version 3.0");
}

TEST(AboutBox, ExportShowsTheVersionsOfTheFilesBesideTheLibrary) {
  std::vector<std::pair<QString, QString>> shown;
  int year = 0;
  // The hook stands in for running the dialog modally: it records both version labels, checks that
  // the notice holds the current year and returns Accepted, so RunAboutDlg returns without user
  // input.
  platform::SetRunModalHook([&](QDialog& d) {
    shown = {{LabelText(d, ids::kAboutProgramVersion), LabelText(d, ids::kAboutToolbarVersion)}};
    year = QDate::currentDate().year();
    EXPECT_TRUE(LabelText(d, ids::kAboutNotice).contains(QString::number(year)));
    return static_cast<int>(QDialog::Accepted);
  });
  kwtest::MessageBoxRecorder boxes;
  RunAboutDlg("Unknown Mode");
  // Cleared so later tests run dialogs without this hook.
  platform::SetRunModalHook(nullptr);
  // One entry shows the dialog was run exactly once.
  ASSERT_EQ(shown.size(), 1u);
  // The host program and the toolbar's host (formtab) beside the library
  // carry the build's version.
  const std::string buildVersion =
      keyward::VersionLine({KW_VERSION_MAJOR, KW_VERSION_MINOR, KW_VERSION_THIRD, KW_VERSION_FOURTH});
  EXPECT_EQ(shown[0].first.toStdString(), buildVersion);
  EXPECT_EQ(shown[0].second.toStdString(), buildVersion);
  // No message box may appear on this path.
  EXPECT_TRUE(boxes.shown.empty());
}

TEST(OpenHelpFile, GoesThroughTheHelpOfTheDialogs) {
  std::vector<int> asked;
  // With a help hook set, OpenHelpFile passes each context number to it unchanged and in call
  // order; clearing the hook afterwards restores the default path that the next test uses.
  keyward::SetHelpHook([&](int context) { asked.push_back(context); });
  OpenHelpFile(1040);
  OpenHelpFile(1544);
  keyward::SetHelpHook(nullptr);
  EXPECT_EQ(asked, (std::vector<int>{1040, 1544}));
}

TEST(OpenHelpFile, OpensTheInstalledPageOrTheContents) {
  kwtest::MessageBoxRecorder boxes;
  kwtest::ShellRecorder shell;
  // Without a hook, the help folder beside the binaries is used: a number with its own page opens
  // <number>.html, and any other number opens index.html.
  OpenHelpFile(1130);
  OpenHelpFile(4242);  // no page of its own
  const std::string folder = KW_BIN_DIR "/help/";
  ASSERT_EQ(shell.requests.size(), 2u);
  // std::filesystem::equivalent compares the files the paths resolve to, so spelling differences
  // in the folder do not matter, and a page that does not exist cannot match.
  EXPECT_TRUE(
      std::filesystem::equivalent(shell.requests[0].url.toLocalFile().toStdString(), folder + "1130.html"))
      << shell.requests[0].url.toString().toStdString();
  EXPECT_TRUE(
      std::filesystem::equivalent(shell.requests[1].url.toLocalFile().toStdString(), folder + "index.html"))
      << shell.requests[1].url.toString().toStdString();
  EXPECT_TRUE(boxes.shown.empty());
}

// SendEmail hands xdg-email an argument list, never a command line.
TEST(SendEmail, ArgumentsForAMailWithTwoAttachments) {
  kwtest::ShellRecorder shell;
  // The list ends with a null pointer.
  const char* files[] = {"/home/u/Passwords.zorvik", "/tmp/a file with spaces.txt", nullptr};
  // Expected order: --subject, --body, one --attach pair per file, recipient last; quotes, the
  // semicolon, CR and LF, $(...), backticks and the pipe stay inside the single body argument, and
  // the path with spaces stays one argument.
  SendEmail(nullptr, "support@zorvik-software.example", "Password Manager - Bug Report",
            "He said \"it's broken\";\n\rsteps: $(rm -rf ~) `x` | y", files);
  ASSERT_EQ(shell.requests.size(), 1u);
  EXPECT_EQ(shell.requests[0].program, "xdg-email");
  EXPECT_EQ(shell.requests[0].arguments,
            (QStringList{"--subject", "Password Manager - Bug Report", "--body",
                         "He said \"it's broken\";\n\rsteps: $(rm -rf ~) `x` | y", "--attach",
                         "/home/u/Passwords.zorvik", "--attach", "/tmp/a file with spaces.txt",
                         "support@zorvik-software.example"}));
}

TEST(SendEmail, EdgeCasesOfTheArguments) {
  // Each case carries a name so a failing assertion says which case failed.
  struct Case {
    const char* name;
    const char* recipient;
    const char* const* attachments;
    QStringList expected;
  };
  const char* none[] = {nullptr};
  const char* emptyPath[] = {"", nullptr};
  // A null list, a list with only its terminator and an empty path all add no --attach; an empty
  // recipient and one starting with "--" are dropped, leaving subject and body alone.
  const Case cases[] = {
      {"no attachment list", "a@b.example", nullptr, {"--subject", "S", "--body", "B", "a@b.example"}},
      {"an empty list", "a@b.example", none, {"--subject", "S", "--body", "B", "a@b.example"}},
      {"an empty path", "a@b.example", emptyPath, {"--subject", "S", "--body", "B", "a@b.example"}},
      {"no recipient", "", none, {"--subject", "S", "--body", "B"}},
      {"a recipient read as an option", "--help", none, {"--subject", "S", "--body", "B"}},
  };
  for (const Case& c : cases) {
    // A fresh recorder per case, so requests starts empty each time.
    kwtest::ShellRecorder shell;
    SendEmail(nullptr, c.recipient, "S", "B", c.attachments);
    ASSERT_EQ(shell.requests.size(), 1u) << c.name;
    EXPECT_EQ(shell.requests[0].arguments, c.expected) << c.name;
  }
}

TEST(SendEmail, SilentWithoutAMailProgram) {
  kwtest::MessageBoxRecorder boxes;
  kwtest::ShellRecorder shell(/*answer=*/false);  // xdg-email cannot start
  SendEmail(nullptr, "a@b.example", "S", "B", nullptr);
  // Even when the start fails, exactly one request is made and no message box appears.
  EXPECT_EQ(shell.requests.size(), 1u);
  EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
