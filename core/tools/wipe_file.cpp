/*
 * Runs the file wipe as the user meets it. RunWipeFile asks for a path in Qt's own file dialog.
 * WipeNamedFile checks that the path exists, asks for confirmation when told to, and reports a
 * failure. WipeFileSecurely settles the pass count and calls WipeAndDeleteFile, handing it a
 * WipeProgressWindow unless noProgress. The window gets PassDone after each pass and KeepGoing
 * inside long passes; both process pending events so that Cancel and Esc are seen, and a false
 * return from either stops the wipe.
 */
#include "core/tools/wipe_file.h"

#include <QApplication>
#include <QFileDialog>
#include <QProgressDialog>
#include <filesystem>

#include "core/frame/constants.h"
#include "core/resources/strings.h"
#include "core/tools/wipe.h"
#include "platform/gui/file_filter.h"
#include "platform/gui/modal.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace keyward {
namespace {

// Ids of the texts fetched through LoadString and LoadStringWith.
enum StringId {
  kAllFilesFilter = 32964,
  kChooseFileTitle = 32997,
  kConfirmWipe = 32999,
  kWipeFailed = 33000,
  kWipeRunning = 33001,
  kProgressTitle = 33002,
  kFileMissing = 33003,
  kCancelText = 33004,
};

// The progress window: modeless, shown at once, one step per pass.
class WipeProgressWindow : public WipeProgress {
 public:
  // The range 0 to passes lets each PassDone(pass) move the bar one step; with 0 passes the range
  // is 0 to 0.
  explicit WipeProgressWindow(int passes)
      : window_(platform::DecodeText(LoadString(kWipeRunning)), platform::DecodeText(LoadString(kCancelText)),
                0, passes) {
    window_.setWindowTitle(platform::DecodeText(LoadString(kProgressTitle)));
    window_.setWindowModality(Qt::NonModal);
    // Without these, reaching the last pass would let Qt reset and hide the window before PassDone
    // reads wasCanceled.
    window_.setAutoReset(false);
    window_.setAutoClose(false);
    // Shows the window at once instead of after Qt's default delay.
    window_.setMinimumDuration(0);
    window_.setValue(0);
    window_.show();
    // Paints the window before the first pass starts writing.
    QCoreApplication::processEvents();
  }

  bool PassDone(int pass) override {
    window_.setValue(pass);
    return KeepGoing();
  }

  // Esc and Cancel are seen while pending events are processed.
  bool KeepGoing() override {
    QCoreApplication::processEvents();
    return !window_.wasCanceled();
  }

 private:
  QProgressDialog window_;
};

// The file the user picked, or "" when the dialog was cancelled.
std::string ChooseFile() {
  QFileDialog dialog(nullptr, platform::DecodeText(LoadString(kChooseFileTitle)));
  dialog.setObjectName(QStringLiteral("WipeFileDialog"));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The file need not exist: a missing one gets its own message.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilters(platform::NameFiltersOf(LoadString(kAllFilesFilter)));
  // A rejected dialog gives "", which RunWipeFile treats as nothing chosen.
  if (platform::RunModal(dialog) != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? std::string() : platform::EncodeText(files.front());
}

}  // namespace

bool WipeFileSecurely(const std::string& path, bool noProgress, int passCount) {
  // -1 takes the count from the settings file, which is 3 when the value is missing or out of
  // range.
  const int passes = passCount == -1 ? WipeCountSetting() : passCount;
  // No progress object means the wipe runs to its end and cannot be cancelled.
  if (noProgress) return WipeAndDeleteFile(path, passes);
  WipeProgressWindow progress(passes);
  return WipeAndDeleteFile(path, passes, &progress);
}

bool WipeNamedFile(const std::string& path, bool confirm, bool noProgress) {
  std::error_code error;
  // symlink_status does not follow links, so a dangling link counts as existing. WipeAndDeleteFile
  // then refuses it because it is not a regular file, and the failure message follows. The
  // error_code overload turns a failed lookup into "missing" instead of an exception.
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
    // The missing-file message names only the file, while the confirm and failure messages show
    // the whole path.
    const std::string name = std::filesystem::path(path).filename().string();
    platform::MessageBox(LoadStringWith(kFileMissing, name), kProductName,
                         platform::MB_OK | platform::MB_ICONINFORMATION);
    return false;
  }
  if (confirm && platform::MessageBox(LoadStringWith(kConfirmWipe, path), kProductName,
                                      platform::MB_YESNO | platform::MB_ICONWARNING) != platform::IDYES) {
    return false;
  }
  if (WipeFileSecurely(path, noProgress, -1)) return true;
  platform::MessageBox(LoadStringWith(kWipeFailed, path), kProductName,
                       platform::MB_OK | platform::MB_ICONINFORMATION);
  return false;
}

void RunWipeFile() {
  const std::string path = ChooseFile();
  // An empty path is a cancelled dialog, so nothing is wiped or reported.
  if (!path.empty()) WipeNamedFile(path, true, false);
}

}  // namespace keyward
