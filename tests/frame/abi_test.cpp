// The library as its callers see it: loaded by path, exports found by name
// and by ordinal.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "keyward/keyward.h"

namespace {

class LoadedLibrary : public testing::Test {
 protected:
  void SetUp() override {
    // RTLD_NOW resolves every symbol at load, so an unresolved symbol fails here. RTLD_NODELETE
    // keeps the library mapped after dlclose, so its static state carries over between tests.
    handle_ = dlopen(KW_BIN_DIR "/libkeyward.so", RTLD_NOW | RTLD_NODELETE);
    ASSERT_NE(handle_, nullptr) << dlerror();
  }
  void TearDown() override {
    if (handle_) dlclose(handle_);
  }
  template <typename F>
  F Find(const char* name) {
    // Casts dlsym's result to the function pointer type F; it is null when the name is not
    // exported.
    return reinterpret_cast<F>(dlsym(handle_, name));
  }

  void* handle_ = nullptr;
};

TEST_F(LoadedLibrary, OrdinalsMatchNames) {
  auto byOrdinal = Find<decltype(&KwExportByOrdinal)>("KwExportByOrdinal");
  ASSERT_NE(byOrdinal, nullptr);
  // Ordinals 0, 22 and 28 resolve to nothing.
  EXPECT_EQ(byOrdinal(22), nullptr);
  EXPECT_EQ(byOrdinal(0), nullptr);
  EXPECT_EQ(byOrdinal(28), nullptr);
  // Each listed ordinal must give the very address of the export with that name.
  EXPECT_EQ(reinterpret_cast<void*>(byOrdinal(1)), dlsym(handle_, "RunPasswordGenerator"));
  EXPECT_EQ(reinterpret_cast<void*>(byOrdinal(3)), dlsym(handle_, "GetFolderPathEx"));
  EXPECT_EQ(reinterpret_cast<void*>(byOrdinal(6)), dlsym(handle_, "RunDBPropertiesDlg"));
  EXPECT_EQ(reinterpret_cast<void*>(byOrdinal(15)), dlsym(handle_, "RunChooseIconDlg"));
  EXPECT_EQ(reinterpret_cast<void*>(byOrdinal(18)), dlsym(handle_, "WipeFile"));
  EXPECT_EQ(reinterpret_cast<void*>(byOrdinal(19)), dlsym(handle_, "RunSuperPasteDlg"));
  EXPECT_EQ(reinterpret_cast<void*>(byOrdinal(26)), dlsym(handle_, "GetSecureKeyboard"));
  EXPECT_EQ(reinterpret_cast<void*>(byOrdinal(5)), dlsym(handle_, "RunAboutDlg"));
  EXPECT_EQ(reinterpret_cast<void*>(byOrdinal(13)), dlsym(handle_, "GetAppVersion"));
  EXPECT_EQ(reinterpret_cast<void*>(byOrdinal(14)), dlsym(handle_, "OpenHelpFile"));
  EXPECT_EQ(reinterpret_cast<void*>(byOrdinal(17)), dlsym(handle_, "SendEmail"));
}

TEST_F(LoadedLibrary, GetFolderPathExThroughStrings) {
  auto make = Find<decltype(&KwStringNew)>("KwStringNew");
  auto get = Find<decltype(&KwStringGet)>("KwStringGet");
  auto release = Find<decltype(&KwStringFree)>("KwStringFree");
  auto folder = Find<KwGetFolderPathExFn>("GetFolderPathEx");
  ASSERT_TRUE(make && get && release && folder);

  // The string starts with old text, so an overwrite can be seen.
  KwString* path = make("old value");
  folder(28, path);
  // Folder 28 yields XDG_CONFIG_HOME with a trailing slash. The expectation needs that variable
  // set in the test environment.
  EXPECT_EQ(std::string(get(path)), std::string(std::getenv("XDG_CONFIG_HOME")) + "/");
  folder(12345, path);
  // An unknown folder number empties the string rather than leaving the old value.
  EXPECT_EQ(std::string(get(path)), "");
  folder(28, nullptr);  // a missing out argument is skipped
  release(path);
  // Releasing null is accepted.
  release(nullptr);
}

// The host hands this path to the dialog exports: it is the file the
// library's own settings store uses, under the settings home.
TEST_F(LoadedLibrary, SettingsFilePathLiesUnderTheSettingsHome) {
  auto make = Find<decltype(&KwStringNew)>("KwStringNew");
  auto get = Find<decltype(&KwStringGet)>("KwStringGet");
  auto release = Find<decltype(&KwStringFree)>("KwStringFree");
  auto settingsFile = Find<KwGetSettingsFilePathFn>("KwGetSettingsFilePath");
  ASSERT_TRUE(make && get && release && settingsFile);

  KwString* path = make("old value");
  // Overwrites the old text with the settings file's full path.
  settingsFile(path);
  EXPECT_EQ(std::string(get(path)),
            std::string(std::getenv("XDG_CONFIG_HOME")) + "/Zorvik Software/Password Manager/Keyward.ini");
  settingsFile(nullptr);  // a missing out argument is skipped
  release(path);
}

TEST_F(LoadedLibrary, StringsCopyTheirText) {
  auto make = Find<decltype(&KwStringNew)>("KwStringNew");
  auto set = Find<decltype(&KwStringSet)>("KwStringSet");
  auto get = Find<decltype(&KwStringGet)>("KwStringGet");
  auto length = Find<decltype(&KwStringLength)>("KwStringLength");
  auto release = Find<decltype(&KwStringFree)>("KwStringFree");
  std::string text = "caf\xC3\xA9 \xB9";
  KwString* s = make(text.c_str());
  // Changing the source after creation leaves the stored text as it was, showing that KwStringNew
  // copies.
  text[0] = 'X';
  EXPECT_STREQ(get(s), "caf\xC3\xA9 \xB9");
  // Length counts bytes, not characters: 3 + 2 + 1 + 1 = 7.
  EXPECT_EQ(length(s), 7u);
  set(s, nullptr);
  // Setting null leaves an empty string.
  EXPECT_STREQ(get(s), "");
  KwString* empty = make(nullptr);
  // Creating from null gives an empty string of length 0.
  EXPECT_EQ(length(empty), 0u);
  release(s);
  release(empty);
}

TEST_F(LoadedLibrary, ImageStripsAndTheChooserWithoutAGui) {
  auto load = Find<KwImageListLoadFn>("KwImageListLoad");
  auto count = Find<KwImageListCountFn>("KwImageListCount");
  auto release = Find<KwImageListFreeFn>("KwImageListFree");
  auto choose = Find<KwRunChooseIconDlgFn>("RunChooseIconDlg");
  ASSERT_TRUE(load && count && release && choose);
  KwImageList* folders = load("BitmapStructureIco");
  EXPECT_GE(count(folders), 14);
  // An unknown name or a null name loads nothing, and counting a null list gives 0.
  EXPECT_EQ(load("NoSuchBitmap"), nullptr);
  EXPECT_EQ(load(nullptr), nullptr);
  EXPECT_EQ(count(nullptr), 0);
  KwImageList* icons = load("BitmapAccountsIco");
  EXPECT_EQ(count(icons), 196);
  KwImageList* users = load("BitmapUsersIco");
  EXPECT_GT(count(users), 0);

  // Where no GUI can start, the chooser answers Cancel instead of blocking.
  std::vector<std::pair<const char*, std::string>> saved;
  // The three display variables are saved and unset, so Qt finds no platform to start. Only those
  // that were set are restored afterwards.
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
    if (const char* value = std::getenv(name)) saved.emplace_back(name, value);
    unsetenv(name);
  }
  int icon = 17;
  int confirmed = -1;
  choose(&icon, icons, 0, &confirmed);
  // The chosen icon stays 17, and confirmed changes from -1 to 0.
  EXPECT_EQ(icon, 17);
  EXPECT_EQ(confirmed, 0);
  for (const auto& [name, value] : saved) setenv(name, value.c_str(), 1);

  release(icons);
  release(folders);
  release(users);
  // Each list is released once; releasing null is accepted.
  release(nullptr);
}

}  // namespace
