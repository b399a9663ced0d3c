// Test entry point. Each test process gets its own home and settings folder,
// so no test ever writes into the real home; dialogs run on Qt's offscreen
// platform unless QT_QPA_PLATFORM names another.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#ifdef KW_TEST_GUI
#include <QApplication>
#endif

namespace {

bool OnlyListing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
  }
  return false;
}

std::string MakeProcessHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kwtest-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  std::filesystem::create_directories(pattern + "/.config");
  std::filesystem::create_directories(pattern + "/runtime");
  std::filesystem::permissions(pattern + "/runtime", std::filesystem::perms::owner_all);
  return pattern;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (OnlyListing(argc, argv)) return RUN_ALL_TESTS();

  const std::string home = MakeProcessHome();
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home + "/runtime").c_str(), 0);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

  int result;
  {
#ifdef KW_TEST_GUI
    QApplication app(argc, argv);
#endif
    result = RUN_ALL_TESTS();
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return result;
}
