#pragma once
// CChooseIconDlg ("Icons"): picks one picture of an image list as an
// object's icon, or no icon (-1). The caller owns the image list and the
// icon index; the dialog only returns the choice.
#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace platform {
class ImageList;
}

class CChooseIconDlg : public QDialog {
  Q_OBJECT

 public:
  // The window placement is remembered under this name.
  static constexpr char kPlacementName[] = "CChooseIconDlgZorvik";

  // images may be null (nothing offered).
  CChooseIconDlg(int iconIndex, const platform::ImageList* images, bool noIconDisabled,
                 QWidget* parent = nullptr);

  // The choice; valid after the dialog closed with OK.
  int IconIndex() const { return iconIndex_; }

  // The last three pictures of a list are never offered.
  static int OfferedCount(int imageCount) { return imageCount > 3 ? imageCount - 3 : 0; }

  void done(int result) override;

 private:
  void OnInitDialog(const platform::ImageList* images, bool noIconDisabled);
  void OnOK();
  void OnBnClickedNoIcon();
  void OnNMDblclkIconList(QListWidgetItem* item);

  int iconIndex_;
  QListWidget* list_ = nullptr;
  QPushButton* noIcon_ = nullptr;
};

namespace keyward {

// Runs the chooser modally. On OK (or "No Icon", or a double click) writes the
// choice to iconIndex and returns true; otherwise leaves it and returns
// false.
bool RunChooseIcon(int& iconIndex, const platform::ImageList* images, bool noIconDisabled,
                   QWidget* parent = nullptr);

}  // namespace keyward
