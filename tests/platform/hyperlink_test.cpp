/*
 * Tests the hyperlink widget with a ShellRecorder in place, which records each open request
 * instead of starting a program. A left click or Space opens the target and marks the link
 * visited, and marking it visited changes its text colour. A right click, other keys, or a release
 * outside the widget open nothing. A bare host name opens as an http URL, and a path to an
 * existing file opens as a local file. The last test uses no recorder, so it checks that a program
 * that cannot start gives false.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "platform/gui/hyperlink.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"

namespace {

TEST(HyperLink, ClickOpensTheTargetWithItsDefaultProgram) {
  kwtest::ShellRecorder shell;
  CXTHyperLink link(QStringLiteral("Home page"), QStringLiteral("www.example.com"));
  EXPECT_EQ(link.toolTip(), "www.example.com");
  EXPECT_TRUE(link.font().underline());
  const QColor unvisited = link.palette().color(QPalette::WindowText);
  kwtest::RenderIfAsked(link, QStringLiteral("hyperlink_unvisited"));

  QTest::mouseClick(&link, Qt::LeftButton);
  ASSERT_EQ(shell.requests.size(), 1u);
  // An empty program means the URL is handed to its default handler rather than to a named
  // program.
  EXPECT_TRUE(shell.requests[0].program.isEmpty());
  EXPECT_EQ(shell.requests[0].url, QUrl("http://www.example.com"));
  EXPECT_TRUE(link.IsVisited());
  // The colour read before the click must differ from the colour after it, so the visited state is
  // visible.
  EXPECT_NE(link.palette().color(QPalette::WindowText), unvisited);

  // The keyboard opens it too; other buttons and keys do not.
  QTest::keyClick(&link, Qt::Key_Space);
  QTest::mouseClick(&link, Qt::RightButton);
  QTest::keyClick(&link, Qt::Key_A);
  // Space made the second request; the right click and the A key added none.
  EXPECT_EQ(shell.requests.size(), 2u);
}

TEST(HyperLink, ExistingFileOpensAsAFile) {
  kwtest::TempDir dir;
  const std::string path = dir.File("notes.txt");
  kwtest::WriteFileBytes(path, "x");
  kwtest::ShellRecorder shell;
  CXTHyperLink link(QStringLiteral("Notes"), QString::fromStdString(path));
  QTest::mouseClick(&link, Qt::LeftButton);
  ASSERT_EQ(shell.requests.size(), 1u);
  EXPECT_EQ(shell.requests[0].url, QUrl::fromLocalFile(QString::fromStdString(path)));
}

TEST(HyperLink, ReleaseOutsideIsNoClick) {
  kwtest::ShellRecorder shell;
  CXTHyperLink link(QStringLiteral("Link"), QStringLiteral("www.example.com"));
  // The widget is resized to 80 wide so that the release at x=200 lies outside it; a press inside
  // followed by a release outside is no click.
  link.resize(80, 20);
  QTest::mousePress(&link, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(&link, Qt::LeftButton, {}, QPoint(200, 5));
  EXPECT_TRUE(shell.requests.empty());
  EXPECT_FALSE(link.IsVisited());
}

TEST(Shell, ProgramThatCannotStartReportsFalse) {
  // No hook: the real start, of a program that is not there.
  EXPECT_FALSE(platform::StartProgram(QStringLiteral("/nonexistent/kw-browser"), {QStringLiteral("x")}));
  // An empty program name and an empty Execute request fail up front, just as a missing binary
  // does.
  EXPECT_FALSE(platform::StartProgram(QString(), {}));
  EXPECT_FALSE(platform::Execute({}));
}

}  // namespace
