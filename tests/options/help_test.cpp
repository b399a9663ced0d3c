// Help by context number: the page beside the library, a missing page, and
// the hook that replaces both.
#include <gtest/gtest.h>

#include <QUrl>
#include <filesystem>

#include "core/frame/library.h"
#include "core/options/help.h"
#include "tests/support/message_boxes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"

namespace {

// Contexts no real page uses; each test its own, since they may run at once.
constexpr int kContext = 987654;
// No page for this context is ever written.
constexpr int kMissingContext = 987653;

// The help folder beside the library is made only if it is missing, and removed only if this test
// made it. The page is deleted before the assertions, so a failure leaves nothing behind. The page
// is expected to open through a single shell request for its local file URL.
TEST(Help, OpensThePageBesideTheLibrary) {
  const std::filesystem::path folder = keyward::LibraryFolder() + "help";
  const bool madeFolder = std::filesystem::create_directory(folder);
  const std::string page = (folder / (std::to_string(kContext) + ".html")).string();
  kwtest::WriteFileBytes(page, "<html></html>");
  kwtest::MessageBoxRecorder boxes;
  kwtest::ShellRecorder shell;
  keyward::ShowHelpContext(kContext);
  std::filesystem::remove(page);
  if (madeFolder) std::filesystem::remove(folder);

  ASSERT_EQ(shell.requests.size(), 1u);
  EXPECT_EQ(shell.requests[0].url, QUrl::fromLocalFile(QString::fromStdString(page)));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST(Help, MissingHelpIsReported) {
  const std::string folder = keyward::LibraryFolder() + "no-help-here/";
  // Points help at a folder that does not exist; {} restores the default afterwards. The message
  // names the folder, not the page.
  keyward::SetHelpFolder(folder);
  kwtest::MessageBoxRecorder boxes;
  kwtest::ShellRecorder shell;
  keyward::ShowHelpContext(kMissingContext);
  keyward::SetHelpFolder({});
  EXPECT_TRUE(shell.requests.empty());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "The help file " + folder + " could not be found.");
  EXPECT_EQ(boxes.shown[0].caption, "Zorvik Password Manager");
}

TEST(Help, HookAnswersInstead) {
  kwtest::MessageBoxRecorder boxes;
  kwtest::ShellRecorder shell;
  std::vector<int> asked;
  keyward::SetHelpHook([&](int context) { asked.push_back(context); });
  keyward::ShowHelpContext(kContext);
  // SetHelpHook returns the previous hook, which here is the one set above, so it cannot be null.
  EXPECT_NE(keyward::SetHelpHook(nullptr), nullptr);
  EXPECT_EQ(asked, std::vector<int>({kContext}));
  EXPECT_TRUE(boxes.shown.empty());
  EXPECT_TRUE(shell.requests.empty());
}

}  // namespace
