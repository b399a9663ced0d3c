// The WipeFile command: file dialog, confirmation, wipe and its messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QProgressDialog>
#include <filesystem>

#include "core/frame/settings.h"
#include "core/tools/wipe.h"
#include "core/tools/wipe_file.h"
#include "platform/gui/modal.h"
#include "tests/support/message_boxes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::IDNO;
using platform::IDYES;

// Content for checking that a file was left unchanged.
const std::string kOriginal(3000, 'x');

class WipeFileCommand : public testing::Test {
 protected:
  void SetUp() override {
    std::error_code ignored;
    // Without a settings file the pass count is the default, which
    // ConfirmedFileIsWipedWithTheSettingsPasses expects to be 3.
    fs::remove(keyward::GetIniFilePath(), ignored);
    // Called once per pass; cancelling the progress dialog from here stops the wipe. Passes are
    // numbered from 1, so a cancelAtPass of 0 never matches.
    keyward::SetWipePassHook([this](const std::string&, int pass) {
      ++passes;
      if (cancelAtPass == pass) {
        for (QWidget* w : QApplication::topLevelWidgets()) {
          if (auto* p = qobject_cast<QProgressDialog*>(w)) p->cancel();
        }
      }
    });
  }
  void TearDown() override {
    platform::SetRunModalHook(nullptr);
    keyward::SetWipePassHook(nullptr);
  }

  // The user picks `path` in the file dialog (or cancels it when empty).
  void Choose(const std::string& path) {
    platform::SetRunModalHook([this, path](QDialog& d) {
      // The reference cast throws if some other kind of dialog comes up, which fails the test.
      auto& files = dynamic_cast<QFileDialog&>(d);
      // The dialog's settings are recorded before the branch, so a cancelled dialog is captured
      // too.
      dialogTitle = files.windowTitle();
      dialogFilters = files.nameFilters();
      dialogMode = files.fileMode();
      if (path.empty()) return static_cast<int>(QDialog::Rejected);
      files.selectFile(QString::fromStdString(path));
      return static_cast<int>(QDialog::Accepted);
    });
  }

  kwtest::TempDir dir;
  kwtest::MessageBoxRecorder boxes;
  int passes = 0;
  int cancelAtPass = 0;
  QString dialogTitle;
  QStringList dialogFilters;
  QFileDialog::FileMode dialogMode = QFileDialog::ExistingFile;
};

TEST_F(WipeFileCommand, ConfirmedFileIsWipedWithTheSettingsPasses) {
  const std::string path = dir.File("notes.txt");
  kwtest::WriteFileBytes(path, kOriginal);
  Choose(path);
  boxes.Answer(IDYES);
  keyward::RunWipeFile();
  EXPECT_EQ(dialogTitle, "Select a File to Securely Delete");
  EXPECT_EQ(dialogFilters, QStringList{"All Files (*)"});
  // AnyFile lets the user pick a name that does not exist, which MissingFileIsNamed relies on.
  EXPECT_EQ(dialogMode, QFileDialog::AnyFile);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "Do you really want to wipe file: '" + path + "'? \nA wiped file can not be retrieved!");
  EXPECT_EQ(boxes.shown[0].caption, "Zorvik Password Manager");
  EXPECT_EQ(boxes.shown[0].style, platform::MB_YESNO | platform::MB_ICONWARNING);
  // Three passes, the default when no settings file exists.
  EXPECT_EQ(passes, 3);
  EXPECT_FALSE(fs::exists(path));
}

TEST_F(WipeFileCommand, NoOrCancelLeaveTheFile) {
  const std::string path = dir.File("keep.txt");
  kwtest::WriteFileBytes(path, kOriginal);
  Choose(path);
  // Answering No stops before any pass runs.
  boxes.Answer(IDNO);
  keyward::RunWipeFile();
  EXPECT_EQ(boxes.shown.size(), 1u);
  Choose("");
  keyward::RunWipeFile();
  EXPECT_EQ(boxes.shown.size(), 1u);  // no box after a cancelled file dialog
  EXPECT_EQ(passes, 0);
  EXPECT_EQ(kwtest::ReadFileBytes(path), kOriginal);
}

TEST_F(WipeFileCommand, MissingFileIsNamed) {
  Choose(dir.File("gone.txt"));
  keyward::RunWipeFile();
  ASSERT_EQ(boxes.shown.size(), 1u);
  // The message names the file alone, not its full path.
  EXPECT_EQ(boxes.shown[0].text, "The file 'gone.txt' does not exist!");
  EXPECT_EQ(boxes.shown[0].style, platform::MB_OK | platform::MB_ICONINFORMATION);
  EXPECT_FALSE(fs::exists(dir.File("gone.txt")));
}

TEST_F(WipeFileCommand, FailuresAreReported) {
  const std::string folder = dir.File("a folder");
  fs::create_directory(folder);
  const std::string cancelled = dir.File("cancelled.txt");
  kwtest::WriteFileBytes(cancelled, kOriginal);
  for (const std::string& path : {folder, cancelled}) {
    SCOPED_TRACE(path);
    boxes.shown.clear();
    // The folder runs uncancelled; the file is cancelled at its second pass.
    cancelAtPass = path == cancelled ? 2 : 0;
    Choose(path);
    boxes.Answer(IDYES);
    keyward::RunWipeFile();
    // Box 0 is the confirmation, box 1 the error.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "An error occurred while wiping file " + path + "!");
    EXPECT_EQ(boxes.shown[1].style, platform::MB_OK | platform::MB_ICONINFORMATION);
    EXPECT_TRUE(fs::exists(path));
  }
  // 0 passes for the folder plus 2 for the cancelled file.
  EXPECT_EQ(passes, 2);  // the cancelled wipe stopped after its second pass
}

}  // namespace
