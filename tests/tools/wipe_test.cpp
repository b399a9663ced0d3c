// The wipe routine on real files: every pass reaches the whole file before
// the file goes; files it must not or cannot write stay as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QPushButton>
#include <filesystem>
#include <map>
#include <set>

#include "core/frame/settings.h"
#include "core/tools/wipe.h"
#include "core/tools/wipe_file.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using kwtest::ReadFileBytes;
using kwtest::WriteFileBytes;

// 0xFF never comes out of a pass (values 0 to 254): a byte still 0xFF was
// not overwritten.
const std::string kOriginal(5000, '\xFF');

// Every byte the same value below 255.
bool OnePassValue(const std::string& bytes) {
  // An empty file counts as one value.
  if (bytes.empty()) return true;
  const auto first = static_cast<unsigned char>(bytes.front());
  // The first < 255 check rules out a byte still holding its original 0xFF.
  return first < 255 && bytes.find_first_not_of(bytes.front()) == std::string::npos;
}

class Wipe : public testing::Test {
 protected:
  void SetUp() override {
    // Records each pass number and the file's bytes on disk right after that pass, then runs the
    // test's own step, if any.
    keyward::SetWipePassHook([this](const std::string& path, int pass) {
      passes.push_back(pass);
      onDisk.push_back(ReadFileBytes(path));
      if (afterPass) afterPass(pass);
    });
    RemoveSettings();
  }
  void TearDown() override {
    keyward::SetWipePassHook(nullptr);
    RemoveSettings();
  }
  static void RemoveSettings() {
    std::error_code ignored;
    fs::remove(keyward::GetIniFilePath(), ignored);
  }
  static void SetWipeCount(const std::string& value) {
    // The settings file is selected before writing, so the value goes to the same file that
    // RemoveSettings deletes.
    keyward::SetSettingsFile(keyward::GetIniFilePath());
    keyward::WriteSettingString("Options", "wipecount", value);
  }

  kwtest::TempDir dir;
  std::vector<int> passes;
  std::vector<std::string> onDisk;  // the file's bytes after each pass
  std::function<void(int)> afterPass;
};

TEST_F(Wipe, EveryPassOverwritesTheWholeFileThenItIsDeleted) {
  const std::string path = dir.File("secret.txt");
  WriteFileBytes(path, kOriginal);
  EXPECT_TRUE(keyward::WipeFileSecurely(path, true, 3));
  EXPECT_EQ(passes, (std::vector<int>{1, 2, 3}));
  // Each pass leaves all 5000 bytes set to one value below 255, and the size does not change.
  for (const std::string& bytes : onDisk) {
    EXPECT_EQ(bytes.size(), 5000u);
    EXPECT_TRUE(OnePassValue(bytes));
  }
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(Wipe, PassCountComesFromTheSetting) {
  const struct {
    const char* stored;  // nullptr: no setting
    int passes;
  } cases[] = {{nullptr, 3}, {"0", 0}, {"5", 5}, {"100", 100}, {"-2", 3}, {"250", 3}, {"7x", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "missing");
    RemoveSettings();
    if (c.stored) SetWipeCount(c.stored);
    EXPECT_EQ(keyward::WipeCountSetting(), c.passes);
  }
  SetWipeCount("0");
  const std::string path = dir.File("zero.txt");
  WriteFileBytes(path, kOriginal);
  // With -1 the count comes from the setting, 0 here.
  EXPECT_TRUE(keyward::WipeFileSecurely(path, true, -1));
  EXPECT_TRUE(passes.empty());  // deleted without being overwritten
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(Wipe, EmptyFileIsDeleted) {
  const std::string path = dir.File("empty");
  WriteFileBytes(path, "");
  EXPECT_TRUE(keyward::WipeAndDeleteFile(path, 2));
  // Both passes still run on an empty file, and each leaves it empty.
  EXPECT_EQ(onDisk, (std::vector<std::string>{"", ""}));
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(Wipe, OnlyRegularFilesAreWiped) {
  const std::string target = dir.File("target");
  WriteFileBytes(target, kOriginal);
  const std::string link = dir.File("link");
  fs::create_symlink(target, link);
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string folder = dir.File("folder");
  fs::create_directory(folder);
  // A link, a fifo, a folder and a missing path are all refused before any pass runs.
  for (const std::string& path : {link, fifo, folder, dir.File("missing")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(keyward::WipeAndDeleteFile(path, 3));
  }
  EXPECT_TRUE(passes.empty());
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(fifo));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::exists(dir.File("missing")));  // never created
  // Nothing was written through the link to its target.
  EXPECT_EQ(ReadFileBytes(target), kOriginal);
}

// Root may write any file: the checks run in a child that is not root.
void DropRoot() {
  // Exit code 90 marks a failed drop and differs from the 0 and 1 that the checks use.
  if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::exit(90);
}

TEST_F(Wipe, ReadOnlyFileIsLeftUntouched) {
  const std::string path = dir.File("readonly.txt");
  WriteFileBytes(path, kOriginal);
  // The file is read-only to every user, so a child that is not root cannot write it.
  chmod(dir.path().c_str(), 0755);
  chmod(path.c_str(), 0444);
  // The child exits 0 only when the wipe reports failure.
  EXPECT_EXIT(
      {
        DropRoot();
        std::exit(keyward::WipeAndDeleteFile(path, 3) ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadFileBytes(path), kOriginal);
}

TEST_F(Wipe, FailedDeletionLeavesTheFileOverwritten) {
  const std::string path = dir.File("kept.txt");
  WriteFileBytes(path, kOriginal);
  chmod(path.c_str(), 0666);
  chmod(dir.path().c_str(), 0555);  // no new or removed names in the folder
  EXPECT_EXIT(
      {
        DropRoot();
        std::exit(keyward::WipeAndDeleteFile(path, 1) ? 1 : 0);
      },
      testing::ExitedWithCode(0), "");
  // Write access to the folder is given back, so the file and folder can still be deleted
  // afterwards.
  chmod(dir.path().c_str(), 0700);
  const std::string left = ReadFileBytes(path);
  EXPECT_EQ(left.size(), 5000u);
  // One pass ran in full before the deletion failed.
  EXPECT_TRUE(OnePassValue(left));
}

// Returns the first top-level progress dialog, or nullptr when none is open.
QProgressDialog* ProgressWindow() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (auto* p = qobject_cast<QProgressDialog*>(w)) return p;
  }
  return nullptr;
}

TEST_F(Wipe, ProgressWindowStepsOncePerPass) {
  const std::string path = dir.File("progress.txt");
  WriteFileBytes(path, kOriginal);
  std::vector<int> shownValues;
  afterPass = [&](int) {
    QProgressDialog* window = ProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Progress");
    EXPECT_EQ(window->labelText(), "The file is being wiped, please wait...");
    EXPECT_EQ(window->maximum(), 3);
    EXPECT_TRUE(window->isVisible());
    shownValues.push_back(window->value());
  };
  EXPECT_TRUE(keyward::WipeFileSecurely(path, false, 3));
  // The value is read in the hook before the window steps, so pass n still shows n-1.
  EXPECT_EQ(shownValues, (std::vector<int>{0, 1, 2}));  // stepped after each pass
  // The window is closed once the wipe ends.
  EXPECT_EQ(ProgressWindow(), nullptr);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(Wipe, EscOrCancelStopsAfterThePass) {
  const std::map<std::string, std::function<void(QProgressDialog*)>> ways = {
      {"Esc",
       [](QProgressDialog* w) {
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(w, &press);
       }},
      {"Cancel", [](QProgressDialog* w) { w->findChild<QPushButton*>()->click(); }},
  };
  for (const auto& [name, cancel] : ways) {
    SCOPED_TRACE(name);
    passes.clear();
    const std::string path = dir.File(name);
    WriteFileBytes(path, kOriginal);
    // cancel is captured by copy.
    afterPass = [&, cancel = cancel](int pass) {
      if (pass == 1) cancel(ProgressWindow());
    };
    // A cancelled wipe returns false and leaves the file in place.
    EXPECT_FALSE(keyward::WipeFileSecurely(path, false, 3));
    // Only the pass during which the cancel arrived ran.
    EXPECT_EQ(passes, (std::vector<int>{1}));
    EXPECT_TRUE(OnePassValue(ReadFileBytes(path)));  // stays, overwritten once
    EXPECT_EQ(ProgressWindow(), nullptr);
  }
}

}  // namespace
