#pragma once
// CTemplatePgDetails: the "Details" page of the object editor: expiry date,
// icon, row and font colours, super-paste template, the current user's
// bookmark action and the read-only history. Loads on first focus and saves
// everything it changed in one transaction.
#include <QDateTime>
#include <string>

#include "core/db/sqlite.h"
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
  void SaveObject(int isNew) override;

  // 1 when the object has a value row for the field.
  int CheckField(int objectId, int fieldId, db::Database& db);

  // Bookmark actions.
  enum BookmarkAction { kOpen = 1, kCopySubject, kCopyUserName, kCopyPassword, kRunUrl, kRunUrl2, kGoTo };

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

  // Expiry date: null, or a local date and time.
  bool expiryNull_ = true, loadedExpiryNull_ = true;
  QDateTime expiry_, loadedExpiry_;
  int icon_ = 0, loadedIcon_ = 0;
  int rowColor_ = 16777215, loadedRowColor_ = 16777215;
  int fontColor_ = 0, loadedFontColor_ = 0;
  std::string superPaste_, loadedSuperPaste_;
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
