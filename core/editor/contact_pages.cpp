/*
 * Builds the three contact pages and moves their values between the controls and the stored
 * contact. The General page lays out its own grid. The other two pages are the shared box page
 * given a fixed list of rows. SetControlsTextAndLoadObject fills the controls from LoadContactPage
 * into loaded_, then records in shown_ what each control displays. SaveObject runs only once that
 * load has happened (Loaded()). It passes SaveContactPage both the loaded values and the edited
 * ones, so a field whose control still shows its post-load text is written back as its original
 * bytes.
 */
#include "core/editor/contact_pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "core/db/field_ids.h"
#include "core/db/object_fields.h"
#include "core/editor/check_full_name_dlg.h"
#include "core/frame/session.h"
#include "core/logon/rights.h"
#include "core/options/hyperlink.h"
#include "core/resources/ids.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"
#include "platform/gui/date_picker.h"
#include "platform/text.h"

namespace keyward {
namespace {

// A nonzero kRightEdit entry in the current session's rights lets the user change contacts. It is
// read afresh on every call rather than kept by the page.
bool CanEdit() { return CurrentSession().rights[kRightEdit] != 0; }

QString Decode(const std::string& text) { return platform::DecodeText(text); }

// Every control on these pages is named by its numeric id, set as the Qt object name.
QLabel* Caption(const char* text, int id, QWidget* parent) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(QString::number(id));
  return label;
}

QLineEdit* Box(int id, QWidget* parent) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QString::number(id));
  return box;
}

// What to save for a control: the loaded bytes while the control still
// shows what it showed after loading, so that a value the user left alone
// is never rewritten (a line break or character that the control or the
// text conversion changes would otherwise count as an edit).
std::string EditedText(const QString& text, const QString& shown, const std::string& loaded) {
  // Example: a box that showed "a" after loading and still shows "a" returns the loaded bytes
  // untouched. If the user typed "b", the result is EncodeText("b").
  return text == shown ? loaded : platform::EncodeText(text);
}

// Shows text in a drop-down list; a stored text the list lacks joins it, so
// that it is shown and kept rather than replaced by nothing.
void SelectText(QComboBox& list, const QString& text) {
  // An empty stored value clears the selection instead of adding an empty item.
  if (text.isEmpty()) {
    list.setCurrentIndex(-1);
    return;
  }
  // The match is exact and case-sensitive, so a stored "male" does not select "Male"; it is
  // appended as an item of its own.
  int index = list.findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (index < 0) {
    list.addItem(text);
    // The appended text is the last item, so its index is count() - 1.
    index = list.count() - 1;
  }
  list.setCurrentIndex(index);
}

// Two short fields that share a row of the General page.
struct PairRow {
  ContactBoxRow left;
  ContactBoxRow right;
};

// The General page's plain edit boxes. The subject, the full name and the
// controls of other kinds (gender, dates, home page, comments) are laid out
// by the page itself.
const ContactBoxRow kNickname{kFieldNickname, 2068, ids::kContactNickname, "Nickname"};
// Each entry is field id, caption id, box id, then the default caption. The left field goes in
// columns 0–1 and the right one in columns 2–3.
const PairRow kWorkAndFamilyRows[] = {{{19, 2065, 2063, "Job Title"}, {20, 2066, 2064, "Company"}},
                                      {{18, 2074, 2101, "Spouse"}, {35, 2077, 2072, "Children"}}};
const ContactBoxRow kAddresses[] = {{51, 2081, 2078, "Home Address"},
                                    {50, 2082, 2079, "Business Address"},
                                    {52, 2083, 2080, "Other Address"}};
const PairRow kPlaceRows[] = {{{102, 2084, 2089, "City"}, {58, 2085, 2091, "State"}},
                              {{59, 2087, 2090, "ZIP/Postal Code"}, {53, 2086, 2088, "Country/Region"}}};

}  // namespace

// ---- General -------------------------------------------------------------------

CTemplateContactPg1::CTemplateContactPg1(QWidget* parent) : CTemplatePage(parent) {
  setObjectName(QString::number(ids::kContactGeneralPage));
  auto* layout = new QGridLayout(this);
  int row = 0;
  // Widgets are made in reading order, which is their tab order.
  auto addBox = [&](const ContactBoxRow& entry, int column, int span) {
    QLabel* caption = Caption(entry.caption, entry.captionId, this);
    QLineEdit* box = Box(entry.boxId, this);
    caption->setBuddy(box);
    captions_[entry.fieldId] = caption;
    boxes_[entry.fieldId] = box;
    layout->addWidget(caption, row, column);
    layout->addWidget(box, row, column + 1, 1, span);
  };
  // Each picker reports changes to OnDateChanged with its own field id, so editedDates_ follows
  // the pickers.
  auto addPicker = [&](int fieldId, int captionId, int pickerId, const char* text, int column) {
    QLabel* caption = Caption(text, captionId, this);
    auto* picker = new platform::CheckedDatePicker(this);
    picker->setObjectName(QString::number(pickerId));
    caption->setBuddy(picker);
    captions_[fieldId] = caption;
    pickers_[fieldId] = picker;
    layout->addWidget(caption, row, column);
    layout->addWidget(picker, row, column + 1);
    connect(picker, &platform::CheckedDatePicker::Changed, this, [this, fieldId] { OnDateChanged(fieldId); });
  };

  // The subject box spans columns 1–3, the full width of the grid.
  addBox({kFieldSubject, ids::kContactSubjectCaption, ids::kContactSubject, "Subject"}, 0, 3);
  ++row;
  // The full name has a button instead of a caption and is not in captions_ or boxes_. Stored
  // field names never rename it, and it is loaded and saved through fullName and shownFullName_.
  fullNameButton_ = new QPushButton(tr("Full &Name..."), this);
  fullNameButton_->setObjectName(QString::number(ids::kContactFullNameButton));
  fullName_ = Box(ids::kContactFullName, this);
  layout->addWidget(fullNameButton_, row, 0);
  layout->addWidget(fullName_, row, 1, 1, 3);
  ++row;
  addBox(kNickname, 0, 1);
  // The gender caption is in captions_, so a stored name can rename it. The combo box is not in
  // boxes_ and is filled and saved separately.
  auto* genderCaption = Caption("Gender", 2073, this);
  gender_ = new QComboBox(this);
  gender_->setObjectName(QString::number(ids::kContactGender));
  genderCaption->setBuddy(gender_);
  captions_[kFieldGender] = genderCaption;
  layout->addWidget(genderCaption, row, 2);
  layout->addWidget(gender_, row, 3);
  ++row;
  for (const auto& pair : kWorkAndFamilyRows) {
    addBox(pair.left, 0, 1);
    addBox(pair.right, 2, 1);
    ++row;
  }
  addPicker(kFieldBirthday, 2075, ids::kContactBirthday, "Birthday", 0);
  addPicker(kFieldAnniversary, 2076, ids::kContactAnniversary, "Anniversary", 2);
  ++row;
  for (const auto& address : kAddresses) {
    addBox(address, 0, 3);
    ++row;
  }
  for (const auto& place : kPlaceRows) {
    addBox(place.left, 0, 1);
    addBox(place.right, 2, 1);
    ++row;
  }
  // The home page caption is a hyperlink whose target OnEnChangeHomePage sets from the box. A
  // single space stands for "no address".
  homePageCaption_ = new CXTHyperLinkEx(tr("Personal Home Page"), QStringLiteral(" "), this);
  homePageCaption_->setObjectName(QString::number(ids::kContactHomePageCaption));
  auto* homePage = Box(ids::kContactHomePage, this);
  captions_[kFieldPersonalHomePage] = homePageCaption_;
  boxes_[kFieldPersonalHomePage] = homePage;
  layout->addWidget(homePageCaption_, row, 0);
  layout->addWidget(homePage, row, 1, 1, 3);
  ++row;
  auto* commentsCaption = Caption("Comments", 1124, this);
  comments_ = new QPlainTextEdit(this);
  comments_->setObjectName(QString::number(ids::kContactComments));
  // Tab moves focus rather than inserting a tab, keeping the reading-order tab sequence through
  // the comments box.
  comments_->setTabChangesFocus(true);
  commentsCaption->setBuddy(comments_);
  captions_[kFieldComments] = commentsCaption;
  layout->addWidget(commentsCaption, row, 0, Qt::AlignTop);
  layout->addWidget(comments_, row, 1, 1, 3);
  // The comments row takes all spare height. Columns 1 and 3, which hold the controls, share the
  // spare width.
  layout->setRowStretch(row, 1);
  layout->setColumnStretch(1, 1);
  layout->setColumnStretch(3, 1);

  // Gender choices come from string resources and are sorted, with nothing selected until a stored
  // value is shown.
  QStringList genders = {Decode(LoadString(kStrGenderMale)), Decode(LoadString(kStrGenderFemale))};
  genders.sort();
  gender_->addItems(genders);
  gender_->setCurrentIndex(-1);

  connect(homePage, &QLineEdit::textChanged, this, &CTemplateContactPg1::OnEnChangeHomePage);
  connect(fullNameButton_, &QPushButton::clicked, this, &CTemplateContactPg1::OnBnClickedFullName);
}

void CTemplateContactPg1::Initialise() {
  // Pickers start empty before the base set-up runs.
  for (auto& [fieldId, picker] : pickers_) picker->SetNull();
  CTemplatePage::Initialise();
  if (!CanEdit()) {
    // Text controls become read-only, so their contents can still be selected and copied. The
    // combo box, pickers and button are disabled instead.
    for (auto& [fieldId, box] : boxes_) box->setReadOnly(true);
    fullName_->setReadOnly(true);
    comments_->setReadOnly(true);
    for (QWidget* control : std::initializer_list<QWidget*>{gender_, pickers_[kFieldBirthday],
                                                            pickers_[kFieldAnniversary], fullNameButton_}) {
      control->setEnabled(false);
    }
  }
}

void CTemplateContactPg1::SetControlsTextAndLoadObject() {
  // Stored field names rename only captions present on this page. The text loop below fills only
  // one-line boxes, so gender and comments are handled after it.
  LoadContactPage(ContactPage::General, ObjectId(), loaded_);
  for (const auto& [fieldId, name] : loaded_.fieldNames) {
    const auto caption = captions_.find(fieldId);
    if (caption != captions_.end()) caption->second->setText(Decode(name));
  }
  for (const auto& [fieldId, text] : loaded_.texts) {
    if (const auto box = boxes_.find(fieldId); box != boxes_.end()) box->second->setText(Decode(text));
  }
  // operator[] yields an empty string when the field was not loaded, which clears the gender
  // selection.
  SelectText(*gender_, Decode(loaded_.texts[kFieldGender]));
  comments_->setPlainText(Decode(loaded_.texts[kFieldComments]));
  for (auto& [fieldId, picker] : pickers_) {
    // Dates are held as seconds since the epoch and shown in local time. A missing or empty date
    // leaves the picker null.
    const std::optional<std::time_t> date = loaded_.dates[fieldId];
    if (date) {
      picker->SetValue(QDateTime::fromSecsSinceEpoch(*date).toLocalTime());
    } else {
      picker->SetNull();
    }
  }
  // editedDates_ starts as the loaded dates and only OnDateChanged alters it, so an untouched date
  // is saved as it was loaded.
  editedDates_ = loaded_.dates;
  fullName_->setText(Decode(loaded_.fullName));
  OnEnChangeHomePage();
  // The snapshot is taken after every control is filled, gender after SelectText. SaveObject
  // therefore compares against each control's own rendering of the loaded value.
  shown_.clear();
  for (const auto& [fieldId, box] : boxes_) shown_[fieldId] = box->text();
  shown_[kFieldGender] = gender_->currentText();
  shown_[kFieldComments] = comments_->toPlainText();
  shownFullName_ = fullName_->text();
}

void CTemplateContactPg1::OnEnChangeHomePage() {
  const QString address = boxes_[kFieldPersonalHomePage]->text();
  // An empty address gives the link a single space rather than an empty target.
  homePageCaption_->SetURL(address.isEmpty() ? QStringLiteral(" ") : address);
}

void CTemplateContactPg1::OnDateChanged(int fieldId) {
  platform::CheckedDatePicker* picker = pickers_[fieldId];
  // A cleared picker stores no date; otherwise its value is stored as seconds since the epoch.
  if (picker->IsNull()) {
    editedDates_[fieldId].reset();
  } else {
    editedDates_[fieldId] = picker->Value().toSecsSinceEpoch();
  }
}

void CTemplateContactPg1::OnBnClickedFullName() {
  std::string fullName = platform::EncodeText(fullName_->text());
  // RunCheckFullName edits the encoded name in place. Only a result of 1 copies it back into the
  // box; any other result leaves the box as it was.
  if (RunCheckFullName(ObjectId(), fullName, this) == 1) fullName_->setText(Decode(fullName));
}

void CTemplateContactPg1::SaveObject(int isNew) {
  // Without the edit right the page is for reading only.
  if (!Loaded() || !CanEdit()) return;
  // Every text control goes into edited. Those the user left alone carry their loaded bytes,
  // through EditedText and shown_.
  ContactPageValues edited;
  auto take = [&](int fieldId, const QString& text) {
    edited.texts[fieldId] = EditedText(text, shown_[fieldId], loaded_.texts[fieldId]);
  };
  for (const auto& [fieldId, box] : boxes_) take(fieldId, box->text());
  take(kFieldGender, gender_->currentText());
  take(kFieldComments, comments_->toPlainText());
  // Dates are passed in full. Untouched ones equal loaded_.dates, so SaveContactPage can tell them
  // apart by comparison.
  edited.dates = editedDates_;
  edited.fullName = EditedText(fullName_->text(), shownFullName_, loaded_.fullName);
  // SetChanged is called only when SaveContactPage reports a write.
  if (SaveContactPage(ContactPage::General, ObjectId(), isNew != 0, loaded_, edited)) SetChanged();
}

// ---- Communication, Contact's Details ------------------------------------------

CContactBoxesPage::CContactBoxesPage(ContactPage page, int pageId, const std::vector<ContactBoxRow>& rows,
                                     QWidget* parent)
    : CTemplatePage(parent), page_(page) {
  setObjectName(QString::number(pageId));
  auto* layout = new QGridLayout(this);
  int row = 0;
  // One grid row per entry: caption in column 0, box in column 1, and a Show check box in column 2
  // for secret fields.
  for (const auto& entry : rows) {
    QLabel* caption = Caption(entry.caption, entry.captionId, this);
    QLineEdit* box = Box(entry.boxId, this);
    caption->setBuddy(box);
    captions_[entry.fieldId] = caption;
    boxes_[entry.fieldId] = box;
    layout->addWidget(caption, row, 0);
    layout->addWidget(box, row, 1);
    // A password and its answer show as dots until asked for.
    if (IsSecretField(entry.fieldId, kFieldTypeString)) {
      box->setEchoMode(QLineEdit::Password);
      auto* show = new QCheckBox(tr("Show"), this);
      // The check box is named from the field id; field 90, for example, would give "show90".
      show->setObjectName(QStringLiteral("show%1").arg(entry.fieldId));
      connect(show, &QCheckBox::toggled, box,
              [box](bool shown) { box->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
      layout->addWidget(show, row, 2);
    }
    ++row;
  }
  layout->setColumnStretch(1, 1);
  // The empty row below the last entry takes the spare height, keeping the rows at the top.
  layout->setRowStretch(row, 1);
}

void CContactBoxesPage::Initialise() {
  if (!CanEdit()) {
    // Without the edit right the boxes are disabled before the base set-up runs.
    for (auto& [fieldId, box] : boxes_) box->setEnabled(false);
  }
  CTemplatePage::Initialise();
}

void CContactBoxesPage::SetControlsTextAndLoadObject() {
  LoadContactPage(page_, ObjectId(), loaded_);
  for (const auto& [fieldId, name] : loaded_.fieldNames) {
    if (const auto caption = captions_.find(fieldId); caption != captions_.end())
      caption->second->setText(Decode(name));
  }
  for (const auto& [fieldId, text] : loaded_.texts) {
    if (const auto box = boxes_.find(fieldId); box != boxes_.end()) box->second->setText(Decode(text));
  }
  // The snapshot follows the fill, so SaveObject can tell untouched boxes by comparing against it.
  for (const auto& [fieldId, box] : boxes_) shown_[fieldId] = box->text();
}

void CContactBoxesPage::SaveObject(int isNew) {
  // Nothing is written before a load or without the edit right, the same guard as on the General
  // page.
  if (!Loaded() || !CanEdit()) return;
  ContactPageValues edited;
  // Each box is sent. An unchanged box carries the bytes that were loaded, not a re-encoding of
  // its text.
  for (const auto& [fieldId, box] : boxes_)
    edited.texts[fieldId] = EditedText(box->text(), shown_[fieldId], loaded_.texts[fieldId]);
  if (SaveContactPage(page_, ObjectId(), isNew != 0, loaded_, edited)) SetChanged();
}

// Rows appear on the page, and in tab order, in the order of this list. Each begins with its field
// id.
CTemplateContactPg2::CTemplateContactPg2(QWidget* parent)
    : CContactBoxesPage(ContactPage::Communication, ids::kContactCommunicationPage,
                        {{37, ids::kContactPhoneCaption, ids::kContactPhone, "Phone"},
                         {41, 2099, 2100, "Home Phone"},
                         {39, 2101, 2102, "Business Phone"},
                         {45, 2103, 2104, "Mobile Phone"},
                         {46, 2105, 2106, "Mobile Phone 2"},
                         {44, 2107, 2108, "Home Fax"},
                         {43, 2109, 2110, "Business Fax"},
                         {47, 2111, 2112, "Car Phone"},
                         {21, 2113, ids::kContactEmail, "E-mail"},
                         {22, 2115, 2116, "E-mail 2"},
                         {23, 2117, 2118, "E-mail 3"},
                         {31, 2119, 2120, "AOL Name"},
                         {27, 2121, 2122, "AOL IM"},
                         {30, 2123, 2124, "Yahoo ID"},
                         {26, 2125, 2126, "MSN ID"},
                         {28, 2127, 2128, "Google IM"},
                         {24, 2129, 2130, "ICQ"}},
                        parent) {}

// The Details page's rows; any secret field among them gets the masking and Show box from the base
// constructor.
CTemplateContactPg3::CTemplateContactPg3(QWidget* parent)
    : CContactBoxesPage(ContactPage::Details, ids::kContactDetailsPage,
                        {{89, 2099, ids::kContactDefaultUserId, "User ID (default)"},
                         {90, 2101, 2102, "Password (default)"},
                         {91, 2103, 2104, "Password Question "},
                         {92, 2105, ids::kContactPasswordAnswer, "Password Answer"}},
                        parent) {}

}  // namespace keyward
