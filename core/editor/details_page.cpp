#include "core/editor/details_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/db/dates.h"
#include "core/db/keys.h"
#include "core/db/names.h"
#include "core/db/objects.h"
#include "core/db/report.h"
#include "core/editor/choose_icon_dlg.h"
#include "core/frame/session.h"
#include "core/logon/rights.h"
#include "core/resources/pictures.h"
#include "core/resources/strings.h"
#include "core/tools/super_paste_dlg.h"
#include "platform/gui/color_picker.h"
#include "platform/gui/date_picker.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace keyward {
namespace {

constexpr char kLoadSuffix[] = "CTemplatePgDetails::SetControlsTextAndLoadObject";

QString Decode(const std::string& text) { return platform::DecodeText(text); }

// Whole days from today to the date (each taken at its local calendar day).
int DaysUntil(const QDateTime& local) { return static_cast<int>(QDate::currentDate().daysTo(local.date())); }

QDateTime LocalFromStored(const std::string& stored, bool& ok) {
  std::time_t when = 0;
  ok = ParseStoredDate(stored, when);
  return QDateTime::fromSecsSinceEpoch(when).toLocalTime();
}

QLabel* Caption(const char* text, int id, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::number(id));
  return label;
}

QLineEdit* ReadOnlyBox(int id, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::number(id));
  box->setReadOnly(true);
  box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00 ")));
  return box;
}

}  // namespace

CTemplatePgDetails::CTemplatePgDetails(QWidget* parent) : CTemplatePage(parent) {
  setObjectName("2039");

  expiryCaption_ = Caption("Expired", 1130, this);
  expiryPicker_ = new platform::CheckedDatePicker(this);
  expiryPicker_->setObjectName("1128");
  days_ = new QLineEdit(QStringLiteral("0"), this);
  days_->setObjectName("1129");
  days_->setValidator(new QIntValidator(-99999, 99999, days_));
  days_->setMaximumWidth(70);

  iconButton_ = new QToolButton(this);
  iconButton_->setObjectName("1221");
  iconButton_->setIconSize(QSize(16, 16));
  iconButton_->setMinimumWidth(36);
  auto* iconCaption = Caption("Select &Icon", 1219, this);
  iconCaption->setBuddy(iconButton_);
  rowColorPicker_ = new platform::ColorPicker(this);
  rowColorPicker_->setObjectName("308");
  auto* rowCaption = Caption("Select &Row Color", 1220, this);
  rowCaption->setBuddy(rowColorPicker_);
  fontColorPicker_ = new platform::ColorPicker(this);
  fontColorPicker_->setObjectName("309");
  auto* fontCaption = Caption("Select &Font Color", 1222, this);
  fontCaption->setBuddy(fontColorPicker_);

  superPasteGroup_ = new QGroupBox(tr("Super&Paste"), this);
  superPasteGroup_->setObjectName("1259");
  superPasteBox_ = new QLineEdit(superPasteGroup_);
  superPasteBox_->setObjectName("1258");
  superPasteEdit_ = new QPushButton(tr("Edit..."), superPasteGroup_);
  superPasteEdit_->setObjectName("1257");
  auto* superPasteLayout = new QHBoxLayout(superPasteGroup_);
  superPasteLayout->addWidget(superPasteBox_, 1);
  superPasteLayout->addWidget(superPasteEdit_);

  auto* bookmarkGroup = new QGroupBox(tr("&At choice of a bookmark"), this);
  bookmarkGroup->setObjectName("2039");
  bookmark_ = new QComboBox(bookmarkGroup);
  bookmark_->setObjectName("1087");
  auto* bookmarkLayout = new QHBoxLayout(bookmarkGroup);
  bookmarkLayout->addWidget(bookmark_, 1);

  const struct {
    const char* caption;
    int captionId, boxId;
  } history[4] = {{"Created", 1133, 1137}, {"Autor", 1134, 1138}, {"Modified", 1135, 1053},
                  {"Modified Autor", 1136, 1059}};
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
  connect(rowColorPicker_, &platform::ColorPicker::ColorChosen, this, [this](int c) { rowColor_ = c; });
  connect(fontColorPicker_, &platform::ColorPicker::ColorChosen, this, [this](int c) { fontColor_ = c; });
  connect(superPasteBox_, &QLineEdit::textEdited, this,
          [this](const QString& text) { superPaste_ = platform::EncodeText(text); });
  connect(superPasteEdit_, &QPushButton::clicked, this, &CTemplatePgDetails::OnBnClickedEditSuperPaste);
  connect(bookmark_, &QComboBox::activated, this, &CTemplatePgDetails::OnCbnSelchangeDetailCbo);
}

void CTemplatePgDetails::Initialise() {
  icons_ = LoadImageStrip(ImageStrip::ObjectIcons);
  expiryPicker_->SetNull();
  rowColorPicker_->SetColor(rowColor_);
  fontColorPicker_->SetColor(fontColor_);
  if (CurrentSession().rights[kRightEdit] == 0) {
    for (QWidget* control : std::initializer_list<QWidget*>{expiryPicker_, days_, iconButton_, rowColorPicker_,
                                                           fontColorPicker_, superPasteBox_, superPasteEdit_,
                                                           bookmark_}) {
      control->setEnabled(false);
    }
  }
  ShowIcon();
  CTemplatePage::Initialise();
}

void CTemplatePgDetails::SetControlsTextAndLoadObject() {
  const Session& session = CurrentSession();
  if (!session.databasePath.empty()) {
    try {
      db::Database db(session.databasePath);
      const auto rows = db::ReadNamedFieldValues(
          db,
          "Select field.name, object_data.object_id, object_data.value, field.is_encrypted, field.field_id From "
          "field Inner Join object_data On object_data.field_id = field.field_id Where object_data.object_id = ? "
          "and object_data.field_id IN(8,3,5,4,6,101);",
          ObjectId(), session.userKey);
      for (const auto& row : rows) {
        const QString name = Decode(row.name);
        const std::string& value = row.value;
        switch (row.fieldId) {
          case 3:
            historyCaptions_[0]->setText(name);
            history_[0]->setText(Decode(StoredDateToLocalText(value, 1)));
            break;
          case 4:
            historyCaptions_[1]->setText(name);
            history_[1]->setText(Decode(GetUserNameByID(value, db)));
            break;
          case 5:
            historyCaptions_[2]->setText(name);
            history_[2]->setText(Decode(StoredDateToLocalText(value, 1)));
            break;
          case 6:
            historyCaptions_[3]->setText(name);
            history_[3]->setText(Decode(GetUserNameByID(value, db)));
            break;
          case 8: {
            expiryCaption_->setText(name);
            bool ok = false;
            const QDateTime local = LocalFromStored(value, ok);
            expiryNull_ = value.empty() || !ok;
            if (!expiryNull_) {
              expiry_ = local;
              expiryPicker_->SetValue(local);
              days_->setText(QString::number(DaysUntil(local)));
            }
            loadedExpiry_ = expiry_;
            loadedExpiryNull_ = expiryNull_;
            break;
          }
          case 101:
            superPasteGroup_->setTitle(name);
            superPaste_ = loadedSuperPaste_ = value;
            superPasteBox_->setText(Decode(value));
            break;
        }
      }
      icon_ = loadedIcon_ = GetObjectParamInt(ObjectId(), "icon", db);
      rowColor_ = loadedRowColor_ = GetObjectParamInt(ObjectId(), "color", db);
      fontColor_ = loadedFontColor_ = GetObjectParamInt(ObjectId(), "custom_1", db);
    } catch (const db::DbException& e) {
      ReportDbError(ReportForm::ErrorNumero, e, kLoadSuffix);
    }
  }
  ShowIcon();
  rowColorPicker_->SetColor(rowColor_);
  fontColorPicker_->SetColor(fontColor_);
  FillBookmarkActionComboBox();
}

int CTemplatePgDetails::CheckField(int objectId, int fieldId, db::Database& db) {
  try {
    return db.ScalarInt("SELECT count(*) FROM object_data WHERE field_id = ? and object_id = ?;",
                        {fieldId, objectId}) >= 1;
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, "CTemplatePgDetails::CheckField");
    return 0;
  }
}

void CTemplatePgDetails::FillBookmarkActionComboBox() {
  bookmark_->clear();
  try {
    db::Database db(CurrentSession().databasePath);
    auto named = [&](int stringId, int fieldId) {
      return Decode(LoadStringWith(stringId, GetFieldName(fieldId, db)));
    };
    const struct {
      int action;
      QString text;
      int requiredField;  // 0: always listed
    } entries[] = {
        {kOpen, Decode(LoadString(33017)), 0},     {kCopySubject, named(33018, 1), 0},
        {kCopyUserName, named(33018, 9), 9},       {kCopyPassword, named(33018, 10), 10},
        {kRunUrl, named(33021, 11), 11},           {kRunUrl2, named(33021, 12), 12},
        {kGoTo, Decode(LoadString(33023)), 0},
    };
    int action = -1;
    if (ObjectId() != -1) {
      db::Query q = db.ExecQuery("SELECT action FROM bookmarks WHERE user_id = ? and object_id = ?;",
                                 {CurrentSession().userId, ObjectId()});
      if (!q.Eof()) action = q.GetInt(0);
    }
    for (const auto& entry : entries) {
      if (ObjectId() != -1 && entry.requiredField != 0 && !CheckField(ObjectId(), entry.requiredField, db)) continue;
      bookmark_->addItem(entry.text, entry.action);
    }
    bookmark_->setCurrentIndex(bookmark_->findData(action));
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, "CTemplatePgDetails::FillBookmarkActionComboBox");
  }
}

void CTemplatePgDetails::OnCbnSelchangeDetailCbo(int index) {
  if (ObjectId() == -1) return;
  const int action = bookmark_->itemData(index).toInt();
  try {
    db::Database db(CurrentSession().databasePath);
    const int userId = CurrentSession().userId;
    if (IsBookmark(ObjectId(), db) == -1) {
      if (platform::MessageBox(LoadString(33035), kProductName, platform::MB_YESNO | platform::MB_ICONQUESTION) !=
          platform::IDYES) {
        bookmark_->setCurrentIndex(-1);  // nothing stored, nothing shown
        return;
      }
      db.Execute("INSERT INTO bookmarks (user_id, object_id, action) VALUES ( ?, ?, 1);", {userId, ObjectId()});
    }
    db.Execute("UPDATE bookmarks SET action = ? WHERE   user_id = ? and  object_id = ?",
               {action, userId, ObjectId()});
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, "CTemplatePgDetails::OnCbnSelchangeDetailCbo");
  }
}

void CTemplatePgDetails::OnEnChangeDays(const QString& text) {
  const int days = text.toInt();
  expiry_ = QDateTime::currentDateTime().addDays(days);
  expiryNull_ = days == 0;
  if (expiryNull_) {
    expiryPicker_->SetNull();
  } else {
    expiryPicker_->SetValue(expiry_);
  }
}

void CTemplatePgDetails::OnExpiryChanged() {
  expiryNull_ = expiryPicker_->IsNull();
  if (expiryNull_) return;  // the days stay as they are
  expiry_ = expiryPicker_->Value();
  days_->setText(QString::number(DaysUntil(expiry_)));
}

void CTemplatePgDetails::OnBnClickedIcon() {
  if (RunChooseIcon(icon_, &icons_, false, this)) ShowIcon();
}

void CTemplatePgDetails::OnBnClickedEditSuperPaste() {
  std::string text = superPaste_;
  if (RunSuperPaste(text, ObjectId(), CurrentSession().databasePath, this) == 1) {
    superPaste_ = text;
    superPasteBox_->setText(Decode(text));
  }
}

void CTemplatePgDetails::ShowIcon() {
  if (icon_ == -1) {
    iconButton_->setIcon(QIcon());
    iconButton_->setText(tr("No"));
  } else {
    iconButton_->setText(QString());
    iconButton_->setIcon(icons_.Icon(icon_));
  }
}

void CTemplatePgDetails::SaveObject(int /*isNew*/) {
  if (!Loaded()) return;
  const Session& session = CurrentSession();
  const ValueKeys keys(session.userKey);
  try {
    db::Database db(session.databasePath);
    db::Transaction transaction(db);
    const std::string updateValue =
        "UPDATE object_data SET value =  ? WHERE    field_id = ? and   object_id = ?;";
    bool changed = false;
    if (expiryNull_ != loadedExpiryNull_ || (!expiryNull_ && expiry_.toSecsSinceEpoch() != loadedExpiry_.toSecsSinceEpoch())) {
      // Stored dates are UTC, whatever the picker shows.
      const std::string text = expiryNull_ ? std::string() : FormatStoredDate(expiry_.toSecsSinceEpoch());
      db.Execute(updateValue, {keys.user().Encrypt(text), 8, ObjectId()});
      changed = true;
    }
    const struct {
      const char* sql;
      int value, loaded;
    } columns[] = {{"UPDATE object SET icon = ? WHERE  object_id = ?;", icon_, loadedIcon_},
                   {"UPDATE object SET color = ? WHERE  object_id = ?;", rowColor_, loadedRowColor_},
                   {"UPDATE object SET custom_1 = ? WHERE  object_id = ?;", fontColor_, loadedFontColor_}};
    for (const auto& column : columns) {
      if (column.value == column.loaded) continue;
      db.Execute(column.sql, {column.value, ObjectId()});
      changed = true;
    }
    if (superPaste_ != loadedSuperPaste_) {
      db.Execute(updateValue, {keys.For(IsFieldEncrypted(101, db)).Encrypt(superPaste_), 101, ObjectId()});
      changed = true;
    }
    if (changed) {
      db.Execute(updateValue, {keys.user().EncryptInt(session.userId), 6, ObjectId()});
      db.Execute(updateValue, {keys.user().Encrypt(FormatStoredDate()), 5, ObjectId()});
    }
    transaction.Commit();
    if (changed) SetChanged();
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, " in function CTemplatePgDetails::SaveObject");
  }
}

}  // namespace keyward
