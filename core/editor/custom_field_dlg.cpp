/*
 * Edits one custom field of an object: its name, its value, and whether it is a URL, hidden, or a
 * one-time code secret. The setters must be called before RunCustomFieldDlg, which runs
 * OnInitDialog to fill the controls and then shows the dialog modally. The constructor wires the
 * kind check boxes so that checking URL clears the others and a one-time code forces the value to
 * be hidden. accept() writes to the database and, on success, keeps the outcome in fieldId_,
 * name_, value_ and type_. value_ is wiped whenever it is replaced and when the dialog is
 * destroyed.
 */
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
#include "core/totp/one_time_code.h"
#include "core/webforms/webforms_list.h"
#include "platform/gui/modal.h"
#include "platform/msgbox.h"
#include "platform/secure_memory.h"
#include "platform/text.h"

namespace keyward {
namespace {

// A nonzero kRightEdit entry in the current session's rights; checked on each use.
bool CanEdit() { return CurrentSession().rights[kRightEdit] != 0; }

void ShowNotice(int stringId) {
  // Loads the message by string id and shows it with an information icon and an OK button.
  platform::MessageBox(LoadString(stringId), kProductName, platform::MB_OK | platform::MB_ICONINFORMATION);
}

}  // namespace

CCustomFieldDlg::CCustomFieldDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QString::number(ids::kCustomFieldDialog));
  setWindowTitle(platform::DecodeText(LoadString(kStrNewFieldCaption)));

  nameBox_ = new QComboBox(this);
  nameBox_->setObjectName(QString::number(ids::kCustomFieldName));
  nameBox_->setEditable(true);
  // The list is editable, but NoInsert keeps a typed name from becoming a list item.
  nameBox_->setInsertPolicy(QComboBox::NoInsert);
  valueBox_ = new CMenuEdit(this);
  valueBox_->setObjectName(QString::number(ids::kCustomFieldValue));
  showValue_ = new QCheckBox(tr("&Show"), this);
  showValue_->setObjectName(QString::number(ids::kCustomFieldShowValue));
  // The Show box appears only while the value is hidden; OnHideToggled shows and hides it.
  showValue_->setVisible(false);
  urlBox_ = new QCheckBox(tr("&URL"), this);
  urlBox_->setObjectName(QString::number(ids::kCustomFieldUrl));
  hideBox_ = new QCheckBox(tr("&Hide value"), this);
  hideBox_->setObjectName(QString::number(ids::kCustomFieldHide));
  hideBox_->setToolTip(tr("The value shows as dots in the list and is never shown by the search."));
  otpBox_ = new QCheckBox(tr("One-&time code (TOTP)"), this);
  otpBox_->setObjectName(QString::number(ids::kCustomFieldOneTimeCode));
  otpBox_->setToolTip(
      tr("The value is the secret a site gives for one-time codes: an otpauth:// "
         "address or its Base32 text. The list shows the current code."));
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
  auto* kindRow = new QHBoxLayout;
  kindRow->addWidget(hideBox_);
  kindRow->addWidget(urlBox_);
  kindRow->addWidget(otpBox_);
  kindRow->addStretch(1);
  auto* layout = new QGridLayout(this);
  layout->addWidget(nameCaption, 0, 0);
  layout->addWidget(nameBox_, 0, 1);
  layout->addWidget(valueCaption, 1, 0);
  layout->addLayout(valueRow, 1, 1);
  layout->addLayout(kindRow, 2, 1);
  layout->setRowStretch(3, 1);
  layout->addWidget(buttons, 4, 0, 1, 2);
  layout->setColumnStretch(1, 1);
  setMinimumWidth(340);

  connect(buttons, &QDialogButtonBox::accepted, this, &CCustomFieldDlg::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // activated fires only when the user picks an item from the list, not when the text is set in
  // code.
  connect(nameBox_, &QComboBox::activated, this, &CCustomFieldDlg::OnCbnSelchangeCfNameTxt);
  // A typed name may be a new one: its kind is the user's again.
  connect(nameBox_->lineEdit(), &QLineEdit::textEdited, this, [this] { SetKindFixed(!CanEdit()); });
  // A checked Show box unmasks the value, and clearing it masks the value again.
  connect(showValue_, &QCheckBox::toggled, this, [this](bool shown) { ShowMaskedValue(!shown); });
  connect(valueBox_, &QLineEdit::textChanged, this, &CCustomFieldDlg::OnValueChanged);
  // A field is a URL, a hidden value or a one-time code, one at a time; a
  // one-time code is always hidden.
  connect(urlBox_, &QCheckBox::toggled, this, [this](bool checked) {
    // Clearing URL changes nothing else. Checking it clears both the one-time code and hide boxes.
    if (!checked) return;
    otpBox_->setChecked(false);
    hideBox_->setChecked(false);
  });
  connect(hideBox_, &QCheckBox::toggled, this, &CCustomFieldDlg::OnHideToggled);
  connect(otpBox_, &QCheckBox::toggled, this, &CCustomFieldDlg::OnOneTimeCodeToggled);
}

CCustomFieldDlg::~CCustomFieldDlg() { platform::WipeString(value_); }

void CCustomFieldDlg::SetKindFixed(bool fixed) {
  urlBox_->setEnabled(!fixed);
  otpBox_->setEnabled(!fixed);
  // The hide box also stays disabled while a one-time code is checked, because such a value is
  // always hidden.
  hideBox_->setEnabled(!fixed && !otpBox_->isChecked());
}

void CCustomFieldDlg::OnHideToggled(bool hidden) {
  // Hiding clears URL and reveals Show. Unhiding also clears Show, so the value is unmasked
  // (ShowMaskedValue(false)). Hiding with Show clear masks it.
  if (hidden) urlBox_->setChecked(false);
  showValue_->setVisible(hidden);
  if (!hidden) showValue_->setChecked(false);
  ShowMaskedValue(hidden && !showValue_->isChecked());
}

void CCustomFieldDlg::OnValueChanged(const QString& text) {
  // Only a new field can switch to a one-time code from its value. Once the box is checked,
  // further typing is ignored.
  if (!isNew_ || otpBox_->isChecked()) return;
  // Only the start is looked at: the secret itself is not copied out.
  if (LooksLikeOtpAddress(text.left(16).toStdString())) otpBox_->setChecked(true);
}

void CCustomFieldDlg::OnOneTimeCodeToggled(bool checked) {
  // A one-time code always clears URL. The hide box is tied to it only for new fields; an existing
  // field's hide state comes from OnInitDialog.
  if (checked) urlBox_->setChecked(false);
  if (!isNew_) return;
  // A secret being entered shows masked, as a stored one does.
  hideBox_->setChecked(checked);
  // On unchecking, the hide box becomes usable again only with the edit right.
  hideBox_->setEnabled(!checked && CanEdit());
}

void CCustomFieldDlg::OnInitDialog() {
  // Without the edit right the kind, name and value are locked, but the field is still loaded
  // below for reading.
  if (!CanEdit()) {
    SetKindFixed(true);
    nameBox_->setEnabled(false);
    valueBox_->setReadOnly(true);
  }
  if (isNew_) {
    // Names are decoded and sorted with CompareListTexts. std::unique then drops only adjacent,
    // exactly equal QStrings.
    std::vector<QString> names;
    for (const std::string& name : ListAvailableFieldNames(objectId_))
      names.push_back(platform::DecodeText(name));
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return CompareListTexts(a, b) < 0; });
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const QString& name : names) nameBox_->addItem(name);
    // Nothing is preselected and the edit text is empty, so the user picks or types a name.
    nameBox_->setCurrentIndex(-1);
    nameBox_->setEditText(QString());
    setWindowTitle(platform::DecodeText(LoadString(kStrNewFieldCaption)));
    return;
  }
  // An existing field's name and kind cannot change here; only its value and hide state can.
  SetKindFixed(true);
  nameBox_->setEnabled(false);
  setWindowTitle(platform::DecodeText(LoadString(kStrEditFieldCaption)));
  CustomFieldRow row;
  // If the field cannot be read, the controls stay empty and the members keep their earlier
  // values.
  if (!ReadObjectCustomField(objectId_, fieldId_, row)) return;
  name_ = row.name;
  value_ = row.value;
  type_ = row.type;
  nameBox_->setEditText(platform::DecodeText(row.name));
  valueBox_->setText(platform::DecodeText(row.value));
  // The local copy of the secret is wiped once it is in the box and in value_.
  platform::WipeString(row.value);
  // Setting these boxes runs their toggled handlers. The one-time code clears URL, and with isNew_
  // false the hide box is left alone. Checking hide masks the value.
  urlBox_->setChecked(row.type == kFieldTypeUrl);
  otpBox_->setChecked(row.type == kFieldTypeOneTimeCode);
  // A hidden value shows masked until the user asks to see it.
  hideBox_->setChecked(IsSecretField(row.fieldId, row.type));
  // Hiding and showing again is the user's for text, URL and hidden fields
  // (web form inputs keep the type their page gave).
  hideBox_->setEnabled(CanEdit() && !row.web && row.type != kFieldTypeOneTimeCode);
}

void CCustomFieldDlg::ShowMaskedValue(bool masked) {
  valueBox_->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void CCustomFieldDlg::OnCbnSelchangeCfNameTxt(int index) {
  // A negative index means no item and is ignored.
  if (index < 0) return;
  const FieldTypeLookup lookup =
      LookUpCustomFieldType(platform::EncodeText(nameBox_->itemText(index)), TypeLookupCaller::Dialog);
  // A failed lookup leaves the kind boxes as they are. An unknown name is a new field, whose kind
  // editors may choose.
  if (!lookup.ok) return;
  if (!lookup.found) {
    SetKindFixed(!CanEdit());
    return;
  }
  // An existing field keeps the kind of its definition.
  urlBox_->setChecked(lookup.type == kFieldTypeUrl);
  otpBox_->setChecked(lookup.type == kFieldTypeOneTimeCode);
  // Password and one-time code definitions both show as hidden.
  hideBox_->setChecked(lookup.type == kFieldTypePassword || lookup.type == kFieldTypeOneTimeCode);
  SetKindFixed(true);
}

void CCustomFieldDlg::accept() {
  const QString name = nameBox_->currentText();
  // currentText() is the typed or chosen name. A name of only whitespace counts as missing and
  // keeps the dialog open.
  if (name.trimmed().isEmpty()) {
    ShowNotice(kStrFieldNameMissing);
    nameBox_->setFocus();
    return;
  }
  // Without the edit right nothing could change: nothing is written.
  if (!CanEdit()) return QDialog::accept();
  std::string value = platform::EncodeText(valueBox_->text());
  CustomFieldSave saved;
  if (isNew_) {
    // An otpauth:// address is a secret whatever the boxes say: never a
    // text field that shows it.
    const CustomFieldKind kind = otpBox_->isChecked() || LooksLikeOtpAddress(value)
                                     ? CustomFieldKind::OneTimeCode
                                 : urlBox_->isChecked()  ? CustomFieldKind::Url
                                 : hideBox_->isChecked() ? CustomFieldKind::Secret
                                                         : CustomFieldKind::Text;
    int fieldId = -1;
    std::string type;
    saved = AddCustomField(objectId_, platform::EncodeText(name), value, kind, fieldId, type);
    // The new field's id, name and type reach the members only when the write succeeded.
    if (saved == CustomFieldSave::Saved) {
      fieldId_ = fieldId;
      name_ = platform::EncodeText(name);
      type_ = type;
    }
  } else {
    saved = CustomFieldSave::Saved;
    // The hide state is written only when the box is usable and differs from the stored type. The
    // value is written only if that step succeeded.
    if (hideBox_->isEnabled() && hideBox_->isChecked() != IsSecretField(fieldId_, type_)) {
      std::string type;
      saved = SetCustomFieldHidden(objectId_, fieldId_, hideBox_->isChecked(), type);
      if (saved == CustomFieldSave::Saved) type_ = type;
    }
    if (saved == CustomFieldSave::Saved) saved = SetCustomFieldValue(objectId_, fieldId_, value);
  }
  if (saved == CustomFieldSave::Saved) {
    // value_ is replaced only after a successful save, and its old contents are wiped first.
    platform::WipeString(value_);
    value_ = value;
  }
  // The encoded local copy is wiped on every outcome.
  platform::WipeString(value);
  switch (saved) {
    case CustomFieldSave::Saved:
      return QDialog::accept();
    case CustomFieldSave::NameTaken:
      ShowNotice(kStrFieldNameTaken);
      nameBox_->setFocus();
      return;
    case CustomFieldSave::UnusableSecret:
      // Told why; the value stays to be corrected.
      valueBox_->setFocus();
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
  // OnInitDialog reads the members set by the setters, so those calls must come before this one.
  dialog.OnInitDialog();
  return platform::RunModal(dialog);
}

}  // namespace keyward
