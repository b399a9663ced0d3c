/*
 * Builds and runs the Details page. The constructor makes the controls and wires them, Initialise
 * sets defaults and disables editing without the edit right, and SetControlsTextAndLoadObject
 * reads the object through LoadDetails. Two DetailsSettings copies are kept: loaded_ as read, and
 * edited_, which each control handler updates at once. SaveObject hands both to SaveDetails, so
 * only differences reach the database. The expiry picker and the days box mirror each other, and a
 * bookmark choice is stored as soon as it is picked instead of at save time.
 */
#include "core/editor/details_page.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/db/field_ids.h"
#include "core/editor/choose_icon_dlg.h"
#include "core/editor/details_data.h"
#include "core/frame/constants.h"
#include "core/frame/session.h"
#include "core/logon/rights.h"
#include "core/resources/ids.h"
#include "core/resources/pictures.h"
#include "core/tools/super_paste_dlg.h"
#include "platform/gui/color_picker.h"
#include "platform/gui/date_picker.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace keyward {
namespace {

// The range matches the days box validator; ValidateObject shows this text.
constexpr char kDaysRefused[] = "Please enter a whole number of days from -99999 to 99999.";

QString Decode(const std::string& text) { return platform::DecodeText(text); }

// Whole days from today to the date (each taken at its local calendar day).
int DaysUntil(const QDateTime& local) { return static_cast<int>(QDate::currentDate().daysTo(local.date())); }

QLabel* Caption(const char* text, int id, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::number(id));
  return label;
}

QLineEdit* ReadOnlyBox(int id, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::number(id));
  box->setReadOnly(true);
  // Wide enough for a date and time in the form of the sample text, so the history values are not
  // cut off.
  box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00 ")));
  return box;
}

}  // namespace

CTemplatePgDetails::CTemplatePgDetails(QWidget* parent) : CTemplatePage(parent) {
  setObjectName(QString::number(ids::kDetailsPage));

  expiryCaption_ = Caption("Expired", 1130, this);
  expiryPicker_ = new platform::CheckedDatePicker(this);
  expiryPicker_->setObjectName(QString::number(ids::kDetailsExpiry));
  days_ = new QLineEdit(QStringLiteral("0"), this);
  days_->setObjectName(QString::number(ids::kDetailsDays));
  // The validator, owned by the box, blocks typing outside -99999 to 99999. It still lets partial
  // text such as "" or "-" stand, and ValidateObject refuses that later.
  days_->setValidator(new QIntValidator(-99999, 99999, days_));
  days_->setMaximumWidth(70);

  iconButton_ = new QToolButton(this);
  iconButton_->setObjectName(QString::number(ids::kDetailsIcon));
  iconButton_->setIconSize(QSize(16, 16));
  iconButton_->setMinimumWidth(36);
  auto* iconCaption = Caption("Select &Icon", 1219, this);
  iconCaption->setBuddy(iconButton_);
  rowColorPicker_ = new platform::ColorPicker(this);
  rowColorPicker_->setObjectName(QString::number(ids::kDetailsRowColor));
  auto* rowCaption = Caption("Select &Row Color", 1220, this);
  rowCaption->setBuddy(rowColorPicker_);
  fontColorPicker_ = new platform::ColorPicker(this);
  fontColorPicker_->setObjectName(QString::number(ids::kDetailsFontColor));
  auto* fontCaption = Caption("Select &Font Color", 1222, this);
  fontCaption->setBuddy(fontColorPicker_);

  superPasteGroup_ = new QGroupBox(tr("Super&Paste"), this);
  superPasteGroup_->setObjectName(QString::number(ids::kDetailsSuperPasteGroup));
  superPasteBox_ = new QLineEdit(superPasteGroup_);
  superPasteBox_->setObjectName(QString::number(ids::kDetailsSuperPaste));
  superPasteEdit_ = new QPushButton(tr("Edit..."), superPasteGroup_);
  superPasteEdit_->setObjectName(QString::number(ids::kDetailsSuperPasteEdit));
  auto* superPasteLayout = new QHBoxLayout(superPasteGroup_);
  superPasteLayout->addWidget(superPasteBox_, 1);
  superPasteLayout->addWidget(superPasteEdit_);

  auto* bookmarkGroup = new QGroupBox(tr("&At choice of a bookmark"), this);
  bookmarkGroup->setObjectName(QString::number(ids::kDetailsBookmarkGroup));
  bookmark_ = new QComboBox(bookmarkGroup);
  bookmark_->setObjectName(QString::number(ids::kDetailsBookmark));
  auto* bookmarkLayout = new QHBoxLayout(bookmarkGroup);
  bookmarkLayout->addWidget(bookmark_, 1);

  const struct {
    const char* caption;
    int captionId, boxId;
  } history[4] = {{"Created", 1133, ids::kDetailsCreated},
                  {"Autor", 1134, 1138},
                  {"Modified", 1135, 1053},
                  {"Modified Autor", 1136, 1059}};
  // Order is created, author, modified, modifying user, which is the order
  // SetControlsTextAndLoadObject indexes with fieldId - 3.
  for (int i = 0; i < 4; ++i) {
    historyCaptions_[i] = Caption(history[i].caption, history[i].captionId, this);
    history_[i] = ReadOnlyBox(history[i].boxId, this);
  }

  auto* expiryRow = new QHBoxLayout;
  expiryRow->addWidget(expiryCaption_);
  expiryRow->addWidget(expiryPicker_, 1);
  expiryRow->addWidget(Caption("in", 1131, this));
  expiryRow->addWidget(days_);
  expiryRow->addWidget(Caption("days", 1132, this));

  auto* looks = new QGridLayout;
  looks->addWidget(iconCaption, 0, 0);
  looks->addWidget(iconButton_, 0, 1, Qt::AlignLeft);
  looks->addWidget(rowCaption, 1, 0);
  looks->addWidget(rowColorPicker_, 1, 1, Qt::AlignLeft);
  looks->addWidget(fontCaption, 2, 0);
  looks->addWidget(fontColorPicker_, 2, 1, Qt::AlignLeft);
  looks->setColumnStretch(2, 1);

  // Created | author on the first row, modified | modifying user on the second.
  auto* historyGrid = new QGridLayout;
  for (int i = 0; i < 4; ++i) {
    // Two pairs per row: i = 3 lands on row 1, caption in column 2 and box in column 3.
    historyGrid->addWidget(historyCaptions_[i], i / 2, (i % 2) * 2);
    historyGrid->addWidget(history_[i], i / 2, (i % 2) * 2 + 1);
  }
  historyGrid->setColumnStretch(1, 1);
  historyGrid->setColumnStretch(3, 1);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(expiryRow);
  layout->addLayout(looks);
  layout->addWidget(superPasteGroup_);
  layout->addWidget(bookmarkGroup);
  layout->addStretch(1);
  layout->addLayout(historyGrid);

  connect(days_, &QLineEdit::textEdited, this, &CTemplatePgDetails::OnEnChangeDays);
  connect(expiryPicker_, &platform::CheckedDatePicker::Changed, this, &CTemplatePgDetails::OnExpiryChanged);
  connect(iconButton_, &QToolButton::clicked, this, &CTemplatePgDetails::OnBnClickedIcon);
  // Colour choices go straight into edited_; nothing is read back from the pickers at save.
  connect(rowColorPicker_, &platform::ColorPicker::ColorChosen, this,
          [this](int c) { edited_.rowColor = c; });
  connect(fontColorPicker_, &platform::ColorPicker::ColorChosen, this,
          [this](int c) { edited_.fontColor = c; });
  // The text is stored encoded, in the same form Decode turns back for display.
  connect(superPasteBox_, &QLineEdit::textEdited, this,
          [this](const QString& text) { edited_.superPaste = platform::EncodeText(text); });
  connect(superPasteEdit_, &QPushButton::clicked, this, &CTemplatePgDetails::OnBnClickedEditSuperPaste);
  // activated fires only on the user's choice, so clearing and filling the combo never stores an
  // action.
  connect(bookmark_, &QComboBox::activated, this, &CTemplatePgDetails::OnCbnSelchangeDetailCbo);
}

void CTemplatePgDetails::Initialise() {
  icons_ = LoadImageStrip(ImageStrip::ObjectIcons);
  // An empty picker with the days box at "0" is what an object without an expiry date keeps
  // showing after the load.
  expiryPicker_->SetNull();
  rowColorPicker_->SetColor(edited_.rowColor);
  fontColorPicker_->SetColor(edited_.fontColor);
  // Without the edit right every editable control is disabled; the history boxes are read-only
  // anyway.
  if (CurrentSession().rights[kRightEdit] == 0) {
    for (QWidget* control :
         std::initializer_list<QWidget*>{expiryPicker_, days_, iconButton_, rowColorPicker_, fontColorPicker_,
                                         superPasteBox_, superPasteEdit_, bookmark_}) {
      control->setEnabled(false);
    }
  }
  ShowIcon();
  CTemplatePage::Initialise();
}

void CTemplatePgDetails::SetControlsTextAndLoadObject() {
  DetailsValues values;
  // Seeding with edited_ keeps the defaults for anything LoadDetails does not read: no database
  // path, a failed load, or no expiry row.
  values.settings = edited_;
  LoadDetails(ObjectId(), values);
  for (const auto& [fieldId, name] : values.fieldNames) {
    const QString caption = Decode(name);
    switch (fieldId) {
      case kFieldCreated:
      case kFieldAuthor:
      case kFieldModified:
      case kFieldModifiedBy:
        // Fields 3 to 6 are created, author, modified and modifying user, so fieldId - 3 gives
        // index 0 to 3 in the constructor's order; for example, field 5 sets historyCaptions_[2].
        historyCaptions_[fieldId - 3]->setText(caption);
        break;
      case kFieldExpiry:
        expiryCaption_->setText(caption);
        break;
      case kFieldSuperPaste:
        superPasteGroup_->setTitle(caption);
        break;
    }
  }
  history_[0]->setText(Decode(values.created));
  history_[1]->setText(Decode(values.author));
  history_[2]->setText(Decode(values.modified));
  history_[3]->setText(Decode(values.modifiedBy));
  // With both copies equal, a save writes nothing unless a handler changes edited_ afterwards.
  edited_ = loaded_ = values.settings;
  if (edited_.expiry) {
    const QDateTime local = QDateTime::fromSecsSinceEpoch(*edited_.expiry).toLocalTime();
    expiryPicker_->SetValue(local);
    // The day count compares calendar days only. An expiry on the 13th viewed on the 10th shows 3,
    // whatever the time of day.
    days_->setText(QString::number(DaysUntil(local)));
  }
  superPasteBox_->setText(Decode(edited_.superPaste));
  ShowIcon();
  rowColorPicker_->SetColor(edited_.rowColor);
  fontColorPicker_->SetColor(edited_.fontColor);
  FillBookmarkActionComboBox();
}

void CTemplatePgDetails::FillBookmarkActionComboBox() {
  bookmark_->clear();
  const BookmarkActions actions = ListBookmarkActions(ObjectId());
  for (const auto& entry : actions.entries) bookmark_->addItem(Decode(entry.text), entry.action);
  // findData gives -1 when there is no bookmark or its action is not listed, which leaves no entry
  // selected.
  bookmark_->setCurrentIndex(bookmark_->findData(actions.current));
}

void CTemplatePgDetails::OnCbnSelchangeDetailCbo(int index) {
  if (ObjectId() == -1) return;
  // The item data is the action number stored by addItem when the list was filled.
  if (!ChooseBookmarkAction(ObjectId(), bookmark_->itemData(index).toInt())) {
    bookmark_->setCurrentIndex(-1);  // nothing stored, nothing shown
  }
}

void CTemplatePgDetails::OnEnChangeDays(const QString& text) {
  bool number = false;
  const int days = text.toInt(&number);
  if (!number) return;  // refused at OK; the date stays as it was
  // Zero days means no expiry date, and the picker is emptied to match.
  if (days == 0) {
    edited_.expiry.reset();
    expiryPicker_->SetNull();
  } else {
    // Any other number counts from now and keeps the current time of day. Typing 30 at 14:00 sets
    // the expiry 30 days ahead at 14:00; a negative number sets a date already past.
    const QDateTime expiry = QDateTime::currentDateTime().addDays(days);
    edited_.expiry = expiry.toSecsSinceEpoch();
    expiryPicker_->SetValue(expiry);
  }
}

void CTemplatePgDetails::OnExpiryChanged() {
  if (expiryPicker_->IsNull()) {
    edited_.expiry.reset();
    return;  // the days stay as they are
  }
  // A picked date recomputes the days box, so the two controls agree again.
  const QDateTime expiry = expiryPicker_->Value();
  edited_.expiry = expiry.toSecsSinceEpoch();
  days_->setText(QString::number(DaysUntil(expiry)));
}

bool CTemplatePgDetails::ValidateObject() {
  // A page that was never loaded has nothing to check; SaveObject skips it too.
  if (!Loaded()) return true;
  // validate takes a modifiable string and position, hence the copies.
  QString text = days_->text();
  int position = 0;
  // Only a whole number in range is Acceptable; an empty box or a lone "-" is Intermediate and
  // refused.
  if (days_->validator()->validate(text, position) == QValidator::Acceptable) return true;
  platform::MessageBox(kDaysRefused, kProductName, platform::MB_OK | platform::MB_ICONWARNING);
  days_->setFocus();
  days_->selectAll();
  return false;
}

void CTemplatePgDetails::OnBnClickedIcon() {
  // RunChooseIcon edits edited_.icon in place, and the button is redrawn only when it reports a
  // choice.
  if (RunChooseIcon(edited_.icon, &icons_, false, this)) ShowIcon();
}

void CTemplatePgDetails::OnBnClickedEditSuperPaste() {
  std::string text = edited_.superPaste;
  // The dialog edits a copy; the text is taken only when it returns 1, so any other result leaves
  // edited_ and the box unchanged.
  if (RunSuperPaste(text, ObjectId(), CurrentSession().databasePath, this) == 1) {
    edited_.superPaste = text;
    superPasteBox_->setText(Decode(text));
  }
}

void CTemplatePgDetails::ShowIcon() {
  // An icon of -1 means no icon, shown as the text "No" instead of an image.
  if (edited_.icon == -1) {
    iconButton_->setIcon(QIcon());
    iconButton_->setText(tr("No"));
  } else {
    iconButton_->setText(QString());
    iconButton_->setIcon(icons_.Icon(edited_.icon));
  }
}

void CTemplatePgDetails::SaveObject(int /*isNew*/) {
  if (!Loaded()) return;
  // SetChanged is called only when SaveDetails reports that it wrote something.
  if (SaveDetails(ObjectId(), loaded_, edited_)) SetChanged();
}

}  // namespace keyward
