/*
 * Builds the object editor's "Fields" page as a grid with one row per loaded field: a caption, a
 * control chosen by the field's control kind, and any helper widgets. SetControlsTextAndLoadObject
 * fills loaded_ and calls AddRow for each field. AddRow keeps the row's controls in a Row,
 * together with what each control showed right after loading. SaveObject asks EditedValue for each
 * row, which hands back the loaded bytes untouched unless the control now shows something else.
 * SaveFieldsPage then writes only values that differ from loaded_.
 */
#include "core/editor/fields_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <ctime>

#include "core/db/dates.h"
#include "core/frame/session.h"
#include "core/logon/rights.h"
#include "core/options/hyperlink.h"
#include "core/resources/ids.h"
#include "core/tools/password_generator_dlg.h"
#include "platform/gui/date_picker.h"
#include "platform/text.h"

namespace keyward {
namespace {

// Reads the right from the current session on every call, so the save and generate checks use the
// right held at that moment, not the one the page loaded with.
bool CanEdit() { return CurrentSession().rights[kRightEdit] != 0; }

QString Decode(const std::string& text) { return platform::DecodeText(text); }

template <typename T>
T* Named(T* widget, int base, int fieldId) {
  // The object name is the base plus the field id, so each control of a row has its own name; for
  // example, base 1000 and field 7 give "1007".
  widget->setObjectName(QString::number(base + fieldId));
  return widget;
}

// Grid columns: caption, control, then up to two helpers (show and
// generate, or the link).
constexpr int kCaptionColumn = 0;
constexpr int kControlColumn = 1;
// The control spans columns 1 to 3: a secret puts show and generate in columns 2 and 3, and a url
// box spans 1 to 2 with the link in column 3.
constexpr int kControlSpan = 3;
// Lines a multi-line box shows at least.
constexpr int kTextLines = 4;

}  // namespace

CTemplatePgFields::CTemplatePgFields(QWidget* parent) : CTemplatePage(parent) {
  setObjectName(QString::number(ids::kFieldsPage));
  layout_ = new QGridLayout(this);
  // Only the control column takes extra width, so captions keep their natural size.
  layout_->setColumnStretch(kControlColumn, 1);
}

void CTemplatePgFields::SetControlsTextAndLoadObject() {
  // The result is ignored: on a failed read, loaded_ keeps whatever was read and rows are made
  // from the fields it holds.
  LoadFieldsPage(ObjectId(), loaded_);
  const bool canEdit = CanEdit();
  rows_.reserve(loaded_.fields.size());
  int row = 0;
  // If no multi-line row takes the spare height, the empty row after the last one takes it, which
  // keeps the rows packed at the top; three single-line rows make row 3 stretch.
  bool growing = false;
  // Rows are made in reading order, which is their tab order.
  for (const FieldsPageField& field : loaded_.fields) {
    AddRow(field, row, canEdit);
    if (field.control == FieldControl::Text) {
      layout_->setRowStretch(row, 1);
      growing = true;
    }
    ++row;
  }
  if (!growing) layout_->setRowStretch(row, 1);
}

void CTemplatePgFields::AddRow(const FieldsPageField& field, int row, bool canEdit) {
  Row entry;
  entry.field = field;
  const int id = field.fieldId;
  // operator[] inserts "" for an id without text, which also guarantees EditedValue's at() finds
  // every row's id.
  const QString value = Decode(loaded_.texts[id]);
  entry.caption = Named(new QLabel(Decode(field.name), this), ids::kFieldsCaptionBase, id);
  // Multi-line rows align the caption to the top so it sits beside the first line rather than the
  // middle of a tall box.
  layout_->addWidget(entry.caption, row, kCaptionColumn,
                     field.control == FieldControl::Text ? Qt::AlignTop : Qt::Alignment());
  QWidget* control = nullptr;
  switch (field.control) {
    case FieldControl::Line:
    case FieldControl::Secret:
    case FieldControl::Url: {
      auto* box = Named(new QLineEdit(this), ids::kFieldsBoxBase, id);
      box->setText(value);
      box->setReadOnly(!canEdit);
      entry.line = box;
      control = box;
      if (field.control == FieldControl::Line) {
        layout_->addWidget(box, row, kControlColumn, 1, kControlSpan);
      } else if (field.control == FieldControl::Secret) {
        box->setEchoMode(QLineEdit::Password);
        entry.show = Named(new QCheckBox(tr("Show"), this), ids::kFieldsShowBase, id);
        entry.generate = Named(new QPushButton(tr("Generate..."), this), ids::kFieldsGenerateBase, id);
        entry.generate->setEnabled(canEdit);
        layout_->addWidget(box, row, kControlColumn);
        layout_->addWidget(entry.show, row, kControlColumn + 1);
        layout_->addWidget(entry.generate, row, kControlColumn + 2);
        connect(entry.show, &QCheckBox::toggled, box,
                [box](bool shown) { box->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password); });
        connect(entry.generate, &QPushButton::clicked, this, [this, box] { OnGenerate(box); });
      } else {
        // The link opens what the box holds, the way the options say.
        entry.link =
            Named(new CXTHyperLinkEx(tr("Open"), QStringLiteral(" "), this), ids::kFieldsLinkBase, id);
        auto follow = [link = entry.link](const QString& address) {
          // An empty box gives the link a single space, the same address the link is created with.
          link->SetURL(address.isEmpty() ? QStringLiteral(" ") : address);
        };
        follow(value);
        connect(box, &QLineEdit::textChanged, entry.link, follow);
        layout_->addWidget(box, row, kControlColumn, 1, kControlSpan - 1);
        layout_->addWidget(entry.link, row, kControlColumn + kControlSpan - 1);
      }
      // The comparison baseline is the displayed text after decoding, so EditedValue does not
      // depend on decoding and re-encoding giving back the same bytes.
      entry.shown = box->text();
      break;
    }
    case FieldControl::Text: {
      auto* box = Named(new QPlainTextEdit(this), ids::kFieldsBoxBase, id);
      box->setPlainText(value);
      // Tab moves to the next row instead of typing a tab, which keeps the page's tab order.
      box->setTabChangesFocus(true);
      box->setReadOnly(!canEdit);
      // Room for a few lines however many rows the template has.
      box->setMinimumHeight(box->fontMetrics().lineSpacing() * kTextLines + 2 * box->frameWidth() +
                            static_cast<int>(2 * box->document()->documentMargin()));
      entry.text = box;
      control = box;
      layout_->addWidget(box, row, kControlColumn, 1, kControlSpan);
      entry.shown = box->toPlainText();
      break;
    }
    case FieldControl::Date: {
      auto* picker = Named(new platform::CheckedDatePicker(this), ids::kFieldsBoxBase, id);
      std::time_t when = 0;
      // Empty text, or text ParseStoredDate rejects, leaves the picker empty; stored seconds are
      // shown in local time.
      if (!loaded_.texts[id].empty() && ParseStoredDate(loaded_.texts[id], when)) {
        picker->SetValue(QDateTime::fromSecsSinceEpoch(when).toLocalTime());
      } else {
        picker->SetNull();
      }
      picker->setEnabled(canEdit);
      entry.picker = picker;
      control = picker;
      layout_->addWidget(picker, row, kControlColumn, Qt::AlignLeft);
      // The baseline is read back from the picker, so the later comparison uses exactly what the
      // picker held.
      entry.shownNull = picker->IsNull();
      entry.shownDate = picker->Value();
      break;
    }
  }
  // Every case of the switch sets control, so the caption always gets a buddy.
  entry.caption->setBuddy(control);
  rows_.push_back(entry);
}

void CTemplatePgFields::OnGenerate(QLineEdit* box) {
  // The button is already disabled without the right, but the right is checked again at click
  // time.
  if (!CanEdit()) return;
  std::string password;
  if (RunPasswordGeneratorDialog(CurrentSession().settingsPath, false, password, this) == 1 &&
      !password.empty()) {
    box->setText(Decode(password));
  }
}

std::string CTemplatePgFields::EditedValue(const Row& row) const {
  // The key is present for every row because AddRow inserted it.
  const std::string& loaded = loaded_.texts.at(row.field.fieldId);
  if (row.picker != nullptr) {
    const bool isNull = row.picker->IsNull();
    // The date is unchanged when its emptiness matches the baseline and, if it is not empty, the
    // date is equal; then the loaded bytes are returned, otherwise "" for a cleared date or the
    // formatted seconds.
    if (isNull == row.shownNull && (isNull || row.picker->Value() == row.shownDate)) return loaded;
    return isNull ? std::string() : FormatStoredDate(row.picker->Value().toSecsSinceEpoch());
  }
  const QString text = row.text != nullptr ? row.text->toPlainText() : row.line->text();
  // An unchanged text returns the loaded bytes; a changed one is encoded anew.
  return text == row.shown ? loaded : platform::EncodeText(text);
}

void CTemplatePgFields::SaveObject(int isNew) {
  // Without the edit right the page is for reading only.
  if (!Loaded() || !CanEdit()) return;
  std::map<int, std::string> edited;
  for (const Row& row : rows_) edited[row.field.fieldId] = EditedValue(row);
  // The page is marked changed only when something was actually written.
  if (SaveFieldsPage(ObjectId(), isNew != 0, loaded_, edited)) SetChanged();
}

}  // namespace keyward
