#pragma once
// CCustomFieldDlg ("New Field" / "Edit Field"): the name, value and kind
// (text, URL, hidden value or one-time code secret) of one custom field of
// an object.
// Adding offers the names of custom fields the object does not have yet, or
// takes a new one; a value pasted or typed as an otpauth:// address makes a
// one-time code field. Editing changes the value, and whether it is hidden. It writes the
// database itself before it closes with OK; a one-time code secret that
// cannot be used is refused with the reason, and the dialog stays open.
// Without the edit right the value is read-only and OK writes nothing.
#include <QDialog>
#include <string>

class QCheckBox;
class QComboBox;

namespace keyward {

class CMenuEdit;

class CCustomFieldDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CCustomFieldDlg(QWidget* parent = nullptr);
  ~CCustomFieldDlg() override;

  // Set before the dialog runs.
  void SetObjectId(int objectId) { objectId_ = objectId; }
  void SetNew(bool isNew) { isNew_ = isNew; }
  void SetFieldId(int fieldId) { fieldId_ = fieldId; }

  // Reads the controls' contents from the database; RunCustomFieldDlg()
  // calls it before the dialog shows.
  void OnInitDialog();

  // After OK: the field and what it holds now.
  int FieldId() const { return fieldId_; }
  const std::string& Name() const { return name_; }
  const std::string& Value() const { return value_; }
  const std::string& Type() const { return type_; }

  // OK: refuses an empty or taken name (the dialog stays open), else writes.
  void accept() override;

 private:
  void OnCbnSelchangeCfNameTxt(int index);
  void OnValueChanged(const QString& text);
  void OnOneTimeCodeToggled(bool checked);
  void OnHideToggled(bool hidden);
  void ShowMaskedValue(bool masked);
  void SetKindFixed(bool fixed);

  int objectId_ = -1;
  int fieldId_ = -1;
  bool isNew_ = false;
  std::string name_, value_, type_;

  QComboBox* nameBox_;
  CMenuEdit* valueBox_;
  QCheckBox* urlBox_;
  QCheckBox* otpBox_;
  QCheckBox* hideBox_;
  QCheckBox* showValue_;
};

// Sets the dialog up and runs it modally; the dialog's result.
int RunCustomFieldDlg(CCustomFieldDlg& dialog);

}  // namespace keyward
