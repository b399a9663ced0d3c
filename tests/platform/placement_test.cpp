/*
 * Checks that a dialog's geometry saved under a name comes back on another dialog restored under
 * that name, and that an unknown name restores nothing.
 */
#include <gtest/gtest.h>

#include <QDialog>

#include "platform/gui/placement.h"

namespace {

TEST(Placement, SavedGeometryComesBack) {
  QDialog first;
  EXPECT_FALSE(platform::RestorePlacement(&first, "CTestDlgZorvik"));
  first.setGeometry(40, 50, 333, 222);
  platform::SavePlacement(&first, "CTestDlgZorvik");
  QDialog second;
  ASSERT_TRUE(platform::RestorePlacement(&second, "CTestDlgZorvik"));
  EXPECT_EQ(second.size(), QSize(333, 222));
  QDialog other;
  EXPECT_FALSE(platform::RestorePlacement(&other, "COtherDlgZorvik"));
}

}  // namespace
