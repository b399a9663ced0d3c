#pragma once
// CAboutDlg ("About Zorvik Password Manager"): the banner, the product and
// toolbar names with the versions their files carry, the web site link and
// the maker's notice, on white; OK closes it.
#include <QDialog>
#include <optional>
#include <string>

#include "core/options/app_version.h"

namespace keyward {

class CAboutDlg : public QDialog {
  Q_OBJECT

 public:
  // The versions shown: of the host program and of the toolbar; nothing
  // when a file is missing or carries no version. year: of the notice.
  CAboutDlg(const std::optional<FileVersion>& programVersion,
            const std::optional<FileVersion>& toolbarVersion, int year, QWidget* parent = nullptr);
};

// The text of a version label: VersionLine(), or what stands for a version
// that could not be read.
std::string AboutVersionText(const std::optional<FileVersion>& version);

// Runs the About box with the versions of the files in the library's folder
// and the current local year.
void RunAbout(QWidget* parent = nullptr);

}  // namespace keyward
