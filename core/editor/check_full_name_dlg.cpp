/*
 * Builds and runs the full-name check dialog. The constructor lays out a title combo box and three
 * name boxes, fills the combo box with the title strings, then loads the field captions and the
 * stored title through LoadFullNameDialog and splits the caller's full name into the boxes.
 * Accepting runs done, which calls SaveObject: the title is written at once when the session has
 * the edit right, and the boxes are joined back into fullName_. RunCheckFullName hands fullName_
 * to the caller only after OK.
 */
#include "core/editor/check_full_name_dlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/db/field_ids.h"
#include "core/frame/app.h"
#include "core/frame/session.h"
#include "core/logon/rights.h"
#include "core/resources/ids.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"
#include "platform/gui/modal.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace keyward {
namespace {

// Reads the current session on every call, so the constructor and SaveObject each see the rights
// as they are at that moment.
bool CanEdit() { return CurrentSession().rights[kRightEdit] != 0; }

QString Decode(const std::string& text) { return platform::DecodeText(text); }

}  // namespace

CCheckFullNameDlg::CCheckFullNameDlg(int objectId, const std::string& fullName, QWidget* parent)
    : QDialog(parent), objectId_(objectId), fullName_(fullName) {
  setObjectName(QString::number(ids::kFullNameDialog));
  setWindowTitle(tr("Check Full Name"));

  auto* group = new QGroupBox(tr("Name Details"), this);
  auto caption = [group](const QString& text, int id) {
    auto* label = new QLabel(text, group);
    label->setObjectName(QString::number(id));
    return label;
  };
  auto box = [group](int id) {
    auto* edit = new QLineEdit(group);
    edit->setObjectName(QString::number(id));
    // At least 28 widths of an 'x' in the box's own font, so the width follows the font size
    // rather than a pixel count.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 28);
    return edit;
  };
  titleCaption_ = caption(tr("Title"), ids::kFullNameTitleCaption);
  title_ = new QComboBox(group);
  title_->setObjectName(QString::number(ids::kFullNameTitle));
  // Wide enough for a stored title that is not among the list's own.
  title_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  firstCaption_ = caption(tr("First"), 2059);
  first_ = box(ids::kFullNameFirst);
  middleCaption_ = caption(tr("Middle"), 2060);
  middle_ = box(ids::kFullNameMiddle);
  lastCaption_ = caption(tr("Last"), 2061);
  last_ = box(ids::kFullNameLast);
  titleCaption_->setBuddy(title_);
  firstCaption_->setBuddy(first_);
  middleCaption_->setBuddy(middle_);
  lastCaption_->setBuddy(last_);

  auto* grid = new QGridLayout(group);
  grid->addWidget(titleCaption_, 0, 0);
  grid->addWidget(title_, 0, 1, Qt::AlignLeft);
  grid->addWidget(firstCaption_, 1, 0);
  grid->addWidget(first_, 1, 1);
  grid->addWidget(middleCaption_, 2, 0);
  grid->addWidget(middle_, 2, 1);
  grid->addWidget(lastCaption_, 3, 0);
  grid->addWidget(last_, 3, 1);
  grid->setColumnStretch(1, 1);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(ids::kOk));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(ids::kCancel));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addStretch(1);
  layout->addWidget(buttons);

  // The list must be filled and sorted before SetControlsTextAndLoadObject runs, because that
  // method searches it for the stored title; index -1 leaves no title shown for an object without
  // one.
  for (int id = kStrFirstTitle; id <= kStrLastTitle; ++id) title_->addItem(Decode(LoadString(id)));
  title_->model()->sort(0);
  title_->setCurrentIndex(-1);
  SetControlsTextAndLoadObject();
  if (!CanEdit()) {
    for (QWidget* control : std::initializer_list<QWidget*>{title_, first_, middle_, last_})
      control->setEnabled(false);
  }
}

void CCheckFullNameDlg::SetControlsTextAndLoadObject() {
  // Its result is not used here; a caption whose field the object lacks keeps its translated
  // default text.
  LoadFullNameDialog(objectId_, loaded_);
  const std::pair<int, QLabel*> captions[] = {{kFieldTitle, titleCaption_},
                                              {kFieldFirstName, firstCaption_},
                                              {kFieldMiddleName, middleCaption_},
                                              {kFieldLastName, lastCaption_}};
  for (const auto& [fieldId, label] : captions) {
    if (const auto name = loaded_.fieldNames.find(fieldId); name != loaded_.fieldNames.end())
      label->setText(Decode(name->second));
  }
  // A stored title the list lacks joins it, so that OK keeps it.
  const QString title = Decode(loaded_.title);
  if (!title.isEmpty()) {
    // Whole-string, case-sensitive match: a stored "dr" is not matched by a listed "Dr" and joins
    // the list as its own item, after the sorted ones.
    int index = title_->findText(title, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (index < 0) {
      title_->addItem(title);
      index = title_->count() - 1;
    }
    title_->setCurrentIndex(index);
  }
  // The names come from the full name the caller passed, not from the
  // stored fields: the page may hold an edited one.
  const FullName name = SplitFullName(fullName_);
  // A full name of no words or more than three words leaves all three boxes empty.
  first_->setText(Decode(name.first));
  middle_->setText(Decode(name.middle));
  last_->setText(Decode(name.last));
}

void CCheckFullNameDlg::SaveObject() {
  // With no current item, currentText is empty, so an empty title is stored.
  const std::string title = platform::EncodeText(title_->currentText());
  // Without the edit right nothing can have changed, and nothing is written.
  if (CanEdit()) SaveFullNameTitle(objectId_, title);
  // Rebuilt from the boxes, so runs of blanks collapse to one: "Ann  Lee" comes back as "Ann Lee",
  // and an empty middle box adds nothing.
  fullName_ = JoinFullName({platform::EncodeText(first_->text()), platform::EncodeText(middle_->text()),
                            platform::EncodeText(last_->text())});
}

void CCheckFullNameDlg::done(int result) {
  // Saving happens before the base class closes the dialog, so FullNameText already holds the
  // joined name when RunModal returns.
  if (result == QDialog::Accepted) SaveObject();
  QDialog::done(result);
}

int RunCheckFullName(int objectId, std::string& fullName, QWidget* parent) {
  // Without a GUI the dialog never opens, and fullName is left as it was.
  if (!CPasswordManagerDLLApp::Instance().EnsureGui()) return platform::IDCANCEL;
  CCheckFullNameDlg dialog(objectId, fullName, parent);
  if (platform::RunModal(dialog) != QDialog::Accepted) return platform::IDCANCEL;
  // Copied back only after OK, so Cancel leaves the caller's string untouched.
  fullName = dialog.FullNameText();
  return platform::IDOK;
}

}  // namespace keyward
