/*
 * Checks that NameFiltersOf turns a bar-separated filter string into Qt name filters, so `*.*`
 * becomes `*`, semicolons become spaces, and an empty string gives no filters.
 */
#include <gtest/gtest.h>

#include "platform/gui/file_filter.h"

namespace {

TEST(FileFilter, WindowsFiltersBecomeQtFilters) {
  const struct {
    const char* windows;
    QStringList qt;
  } cases[] = {
      {"All Files (*.*)|*.*||", {"All Files (*)"}},
      {"Password files (*.zorvik)|*.zorvik|All Files (*.*)|*.*||",
       {"Password files (*.zorvik)", "All Files (*)"}},
      {"Pictures|*.png;*.bmp||", {"Pictures (*.png *.bmp)"}},
      {"", {}},
  };
  // SCOPED_TRACE adds the input string to any failure, so a failing row can be told apart from the
  // others.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.windows);
    EXPECT_EQ(platform::NameFiltersOf(c.windows), c.qt);
  }
}

}  // namespace
