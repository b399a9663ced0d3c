#pragma once
// CTemplatePgFields: the "Fields" page of the object editor for templates
// without pages of their own. One row per field of the object's template
// (subject first, comments last), captioned with the field's stored name,
// with a control by the field's type: a masked box with "Show" and
// "Generate" for secrets, a date picker that can be empty, a box with a
// link that opens the address, several lines for notes and data, one line
// for the rest. Loads during its set-up; without the edit right the boxes
// are read-only and nothing is written.
#include <QDateTime>
#include <QString>
#include <map>
#include <vector>

#include "core/editor/fields_page_data.h"
#include "core/editor/template_page.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class CXTHyperLinkEx;

namespace platform {
class CheckedDatePicker;
}

namespace keyward {

class CTemplatePgFields : public CTemplatePage {
  Q_OBJECT

 public:
  explicit CTemplatePgFields(QWidget* parent = nullptr);

  void SaveObject(int isNew) override;

 protected:
  bool LoadsOnFirstFocus() const override { return false; }
  void SetControlsTextAndLoadObject() override;

 private:
  // The controls of one field's row; those its kind lacks are null.
  struct Row {
    FieldsPageField field{};
    QLabel* caption = nullptr;
    QLineEdit* line = nullptr;
    QPlainTextEdit* text = nullptr;
    platform::CheckedDatePicker* picker = nullptr;
    QCheckBox* show = nullptr;
    QPushButton* generate = nullptr;
    CXTHyperLinkEx* link = nullptr;
    // What the control showed right after loading.
    QString shown;
    bool shownNull = true;
    QDateTime shownDate;
  };

  void AddRow(const FieldsPageField& field, int row, bool canEdit);
  void OnGenerate(QLineEdit* box);
  // The row's value to save: the loaded bytes while the control still
  // shows what it showed after loading.
  std::string EditedValue(const Row& row) const;

  QGridLayout* layout_;
  FieldsPageValues loaded_;
  std::vector<Row> rows_;
};

}  // namespace keyward
