#pragma once
// The three pages of a contact object: CTemplateContactPg1 ("General":
// subject, name, personal data, addresses, home page, comments; loads
// during its set-up), CTemplateContactPg2 ("Communication": phones, e-mail
// addresses, messenger ids) and CTemplateContactPg3 ("Contact's Details":
// default user id and password, password question and answer), both
// loading on first focus. Each caption shows the field's name as stored.
#include <QString>
#include <map>
#include <vector>

#include "core/editor/contact_page_data.h"
#include "core/editor/template_page.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class CXTHyperLinkEx;

namespace platform {
class CheckedDatePicker;
}

namespace keyward {

// One caption with its edit box.
struct ContactBoxRow {
  int fieldId;
  int captionId;
  int boxId;
  const char* caption;  // shown until the field's stored name replaces it
};

class CTemplateContactPg1 : public CTemplatePage {
  Q_OBJECT

 public:
  explicit CTemplateContactPg1(QWidget* parent = nullptr);

  void Initialise() override;
  void SaveObject(int isNew) override;

 protected:
  bool LoadsOnFirstFocus() const override { return false; }
  void SetControlsTextAndLoadObject() override;

 private:
  void OnEnChangeHomePage();
  void OnBnClickedFullName();
  void OnDateChanged(int fieldId);

  ContactPageValues loaded_;
  std::map<int, std::optional<std::time_t>> editedDates_;
  // What the controls showed right after loading, by field id.
  std::map<int, QString> shown_;
  QString shownFullName_;

  std::map<int, QLabel*> captions_;  // by field id
  std::map<int, QLineEdit*> boxes_;  // the one-line text fields
  std::map<int, platform::CheckedDatePicker*> pickers_;
  CXTHyperLinkEx* homePageCaption_;
  QComboBox* gender_;
  QPlainTextEdit* comments_;
  QLineEdit* fullName_;
  QPushButton* fullNameButton_;
};

// A page of caption and edit box rows, one per text field.
class CContactBoxesPage : public CTemplatePage {
  Q_OBJECT

 public:
  void Initialise() override;
  void SaveObject(int isNew) override;

 protected:
  CContactBoxesPage(ContactPage page, int pageId, const std::vector<ContactBoxRow>& rows, QWidget* parent);
  void SetControlsTextAndLoadObject() override;

 private:
  ContactPage page_;
  ContactPageValues loaded_;
  std::map<int, QString> shown_;     // what the boxes showed right after loading
  std::map<int, QLabel*> captions_;  // by field id
  std::map<int, QLineEdit*> boxes_;
};

class CTemplateContactPg2 : public CContactBoxesPage {
  Q_OBJECT

 public:
  explicit CTemplateContactPg2(QWidget* parent = nullptr);
};

class CTemplateContactPg3 : public CContactBoxesPage {
  Q_OBJECT

 public:
  explicit CTemplateContactPg3(QWidget* parent = nullptr);
};

}  // namespace keyward
