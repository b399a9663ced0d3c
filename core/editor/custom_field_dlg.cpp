#include "core/editor/custom_field_dlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "core/db/object_fields.h"
#include "core/editor/custom_fields_data.h"
#include "core/frame/constants.h"
#include "core/frame/session.h"
#include "core/logon/menu_edit.h"
#include "core/logon/rights.h"
#include "core/resources/ids.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"
#include "core/webforms/webforms_list.h"
#include "platform/gui/modal.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace keyward {
namespace {

bool CanEdit() { return CurrentSession().rights[kRightEdit] != 0; }

void ShowNotice(int stringId) {
  platform::MessageBox(LoadString(stringId), kProductName, platform::MB_OK | platform::MB_ICONINFORMATION);
}

}  // namespace

CCustomFieldDlg::CCustomFieldDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(ids::kCustomFieldDialog));
  setWindowTitle(platform::DecodeText(LoadString(kStrNewFieldCaption)));

  nameBox_ = new QComboBox(this);
  nameBox_->setObjectName(QString::number(ids::kCustomFieldName));
  nameBox_->setEditable(true);
  nameBox_->setInsertPolicy(QComboBox::NoInsert);
  valueBox_ = new CMenuEdit(this);
  valueBox_->setObjectName(QString::number(ids::kCustomFieldValue));
  showValue_ = new QCheckBox(tr("&Show"), this);
  showValue_->setObjectName(QString::number(ids::kCustomFieldShowValue));
  showValue_->setVisible(false);
  urlBox_ = new QCheckBox(tr("&URL"), this);
  urlBox_->setObjectName(QString::number(ids::kCustomFieldUrl));
  auto* nameCaption = new QLabel(tr("&Name"), this);
  nameCaption->setBuddy(nameBox_);
  auto* valueCaption = new QLabel(tr("&Value"), this);
  valueCaption->setBuddy(valueBox_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(ids::kOk));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(ids::kCancel));

  // The "Show" box takes room only when it shows.
  auto* valueRow = new QHBoxLayout;
  valueRow->addWidget(valueBox_, 1);
  valueRow->addWidget(showValue_);
  auto* layout = new QGridLayout(this);
  layout->addWidget(nameCaption, 0, 0);
  layout->addWidget(nameBox_, 0, 1);
  layout->addWidget(valueCaption, 1, 0);
  layout->addLayout(valueRow, 1, 1);
  layout->addWidget(urlBox_, 2, 1);
  layout->setRowStretch(3, 1);
  layout->addWidget(buttons, 4, 0, 1, 2);
  layout->setColumnStretch(1, 1);
  setMinimumWidth(340);

  connect(buttons, &QDialogButtonBox::accepted, this, &CCustomFieldDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(nameBox_, &QComboBox::activated, this, &CCustomFieldDlg::OnCbnSelchangeCfNameTxt);
  // A typed name may be a new one: its URL flag is the user's again.
  connect(nameBox_->lineEdit(), &QLineEdit::textEdited, this, [this] { urlBox_->setEnabled(CanEdit()); });
  connect(showValue_, &QCheckBox::toggled, this, [this](bool shown) { ShowMaskedValue(!shown); });
}

void CCustomFieldDlg::OnInitDialog() {
  if (!CanEdit()) {
    urlBox_->setEnabled(false);
    nameBox_->setEnabled(false);
    valueBox_->setReadOnly(true);
  }
  if (isNew_) {
    std::vector<QString> names;
    for (const std::string& name : ListAvailableFieldNames(objectId_))
      names.push_back(platform::DecodeText(name));
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return CompareListTexts(a, b) < 0; });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const QString& name : names) nameBox_->addItem(name);
    nameBox_->setCurrentIndex(-1);
    nameBox_->setEditText(QString());
    setWindowTitle(platform::DecodeText(LoadString(kStrNewFieldCaption)));
    return;
  }
  urlBox_->setEnabled(false);
  nameBox_->setEnabled(false);
  setWindowTitle(platform::DecodeText(LoadString(kStrEditFieldCaption)));
  CustomFieldRow row;
  if (!ReadObjectCustomField(objectId_, fieldId_, row)) return;
  name_ = row.name;
  value_ = row.value;
  type_ = row.type;
  nameBox_->setEditText(platform::DecodeText(row.name));
  valueBox_->setText(platform::DecodeText(row.value));
  urlBox_->setChecked(row.type == kFieldTypeUrl);
  // A captured password shows masked until the user asks to see it.
  if (IsSecretField(row.fieldId, row.type)) {
    showValue_->setVisible(true);
    ShowMaskedValue(true);
  }
}

void CCustomFieldDlg::ShowMaskedValue(bool masked) {
  valueBox_->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void CCustomFieldDlg::OnCbnSelchangeCfNameTxt(int index) {
  if (index < 0) return;
  const FieldTypeLookup lookup =
      LookUpCustomFieldType(platform::EncodeText(nameBox_->itemText(index)), TypeLookupCaller::Dialog);
  if (!lookup.ok) return;
  if (!lookup.found) {
    urlBox_->setEnabled(CanEdit());
    return;
  }
  // An existing field keeps the URL flag of its definition.
  urlBox_->setChecked(lookup.type == kFieldTypeUrl);
  urlBox_->setEnabled(false);
}

void CCustomFieldDlg::accept() {
  const QString name = nameBox_->currentText();
  if (name.trimmed().isEmpty()) {
    ShowNotice(kStrFieldNameMissing);
    nameBox_->setFocus();
    return;
  }
  // Without the edit right nothing could change: nothing is written.
  if (!CanEdit()) return QDialog::accept();
  const std::string value = platform::EncodeText(valueBox_->text());
  CustomFieldSave saved;
  if (isNew_) {
    int fieldId = -1;
    std::string type;
    saved = AddCustomField(objectId_, platform::EncodeText(name), value, urlBox_->isChecked(), fieldId, type);
    if (saved == CustomFieldSave::Saved) {
      fieldId_ = fieldId;
      name_ = platform::EncodeText(name);
      type_ = type;
    }
  } else {
    saved = SetCustomFieldValue(objectId_, fieldId_, value);
  }
  switch (saved) {
    case CustomFieldSave::Saved:
      value_ = value;
      return QDialog::accept();
    case CustomFieldSave::NameTaken:
      ShowNotice(kStrFieldNameTaken);
      nameBox_->setFocus();
      return;
    case CustomFieldSave::Constraint:
      return;  // stays open, as it is
    case CustomFieldSave::Failed:
      // Reported; the dialog closes, and the page shows nothing that was not
      // stored.
      return reject();
  }
}

int RunCustomFieldDlg(CCustomFieldDlg& dialog) {
  dialog.OnInitDialog();
  return platform::RunModal(dialog);
}

}  // namespace keyward
