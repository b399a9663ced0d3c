#pragma once
// CTemplatePgDetails: the "Details" page of the object editor: expiry date,
// icon, row and font colours, super-paste template, the current user's
// bookmark action and the read-only history. Loads on first focus and saves
// everything it changed in one transaction.
#include "core/editor/details_data.h"
#include "core/editor/template_page.h"
#include "platform/gui/image_list.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace platform {
class CheckedDatePicker;
class ColorPicker;
}  // namespace platform

namespace keyward {

class CTemplatePgDetails : public CTemplatePage {
  Q_OBJECT

 public:
  explicit CTemplatePgDetails(QWidget* parent = nullptr);

  void Initialise() override;
  // Refuses a days box that holds no whole number in range.
  bool ValidateObject() override;
  void SaveObject(int isNew) override;

 protected:
  void SetControlsTextAndLoadObject() override;

 private:
  void FillBookmarkActionComboBox();
  void OnCbnSelchangeDetailCbo(int index);
  void OnEnChangeDays(const QString& text);
  void OnExpiryChanged();
  void OnBnClickedIcon();
  void OnBnClickedEditSuperPaste();
  void ShowIcon();

  DetailsSettings loaded_, edited_;
  platform::ImageList icons_;

  QLabel* expiryCaption_;
  platform::CheckedDatePicker* expiryPicker_;
  QLineEdit* days_;
  QToolButton* iconButton_;
  platform::ColorPicker* rowColorPicker_;
  platform::ColorPicker* fontColorPicker_;
  QGroupBox* superPasteGroup_;
  QLineEdit* superPasteBox_;
  QPushButton* superPasteEdit_;
  QComboBox* bookmark_;
  QLabel* historyCaptions_[4];
  QLineEdit* history_[4];
};

}  // namespace keyward
