/*
 * Builds and runs a modal editor for a super-paste template: a text box, menus that insert field
 * placeholders or key tokens at the caret, and a typing-speed box kept in step with the template's
 * delay token. Edits in either box run OnEnChangeTemplate or OnEnChangeSpeed, which update
 * templateText_ and speed_ and then call ShowData. ShowData sets showing_ so that its own writes
 * to the boxes do not re-enter those handlers. Field menus query the database each time they open.
 * Insertions go through the clipboard, whose contents are copied first and restored afterwards.
 */
#include "core/tools/super_paste_dlg.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextCursor>

#include "core/db/report.h"
#include "core/db/sqlite.h"
#include "core/frame/constants.h"
#include "core/frame/session.h"
#include "core/frame/settings.h"
#include "core/options/help.h"
#include "core/resources/ids.h"
#include "core/resources/pictures.h"
#include "core/resources/strings.h"
#include "platform/gui/dialog_units.h"
#include "platform/gui/look.h"
#include "platform/gui/modal.h"
#include "platform/gui/popup_menu.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace keyward {
namespace {

constexpr int kHelpContext = 1552;
// "Please enter a positive integer.": a number box left empty.
constexpr int kParseUintMessage = 61700;

// Appended to database error reports to tell which step failed.
constexpr char kInitSuffix[] = " in function CSuperPasteDlg::OnInitDialog()";
constexpr char kGeneralSuffix[] = " in function CSuperPasteDlg::OnBnClickedGeneral()";
constexpr char kCustomSuffix[] = " in function CSuperPasteDlg::OnBnClickedCustom()";

QPushButton* MakeButton(const QString& text, int id, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::number(id));
  button->setAutoDefault(false);
  return button;
}

// Each call opens its own Database, scoped to the call, so every menu reflects the current rows; a
// DbException passes to the caller.
std::vector<std::string> FieldNames(const std::string& dbPath, int objectId, SuperPasteFieldMenu which) {
  db::Database db(PathOrCurrent(dbPath));
  return db::ReadSuperPasteFieldNames(db, objectId, which);
}

// A menu label showing the text as it stands ("&" is not a mnemonic).
QString MenuLabel(QString text) { return text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// A copy of every format the clipboard offers; nullptr when it is empty.
std::unique_ptr<QMimeData> CopyOf(const QMimeData* data) {
  // A clipboard with no formats counts as empty, so GiveBack clears it rather than setting an
  // empty object.
  if (data == nullptr || data->formats().isEmpty()) return nullptr;
  auto copy = std::make_unique<QMimeData>();
  // The raw bytes of each format are copied, since setting new text replaces the clipboard's own
  // data object.
  for (const QString& format : data->formats()) copy->setData(format, data->data(format));
  return copy;
}

void GiveBack(QClipboard* clipboard, std::unique_ptr<QMimeData> saved) {
  if (saved) {
    // setMimeData takes ownership, hence release.
    clipboard->setMimeData(saved.release());
  } else {
    clipboard->clear();
  }
}

// Writes text into the box by changing only the span that differs, so the
// caret, the selection and the undo history stay with the text around it.
void ReplaceChangedSpan(QPlainTextEdit* box, const QString& text) {
  const QString old = box->toPlainText();
  if (old == text) return;
  // Example: old "abcXdef", text "abcYYdef". head is 3 and tail is 3, so old[3,4) "X" is replaced
  // by text.mid(3, 2), "YY".
  const qsizetype common = std::min(old.size(), text.size());
  qsizetype head = 0;
  while (head < common && old[head] == text[head]) ++head;
  qsizetype tail = 0;
  while (tail < common - head && old[old.size() - 1 - tail] == text[text.size() - 1 - tail]) ++tail;
  QTextCursor cursor(box->document());
  cursor.setPosition(static_cast<int>(head));
  cursor.setPosition(static_cast<int>(old.size() - tail), QTextCursor::KeepAnchor);
  cursor.insertText(text.mid(head, text.size() - head - tail));
}

}  // namespace

CSuperPasteDlg::CSuperPasteDlg(const std::string& tmpl, int objectId, const std::string& dbPath,
                               QWidget* parent)
    : QDialog(parent), objectId_(objectId), initialTemplate_(tmpl), dbPath_(dbPath) {
  // The look setting decides how the dialog and its menus are drawn.
  platform::ApplyPaintTheme(GetThemeSetting(GetIniFilePath()));
  setObjectName(QString::number(ids::kSuperPasteDialog));
  setWindowTitle(QStringLiteral("SuperPaste template"));

  template_ = new QPlainTextEdit(this);
  template_->setObjectName(QString::number(ids::kSuperPasteTemplate));
  // Tab moves the focus instead of typing a tab character.
  template_->setTabChangesFocus(true);
  // Before any handler listens, and so with nothing to undo.
  template_->setPlainText(platform::DecodeText(initialTemplate_));
  general_ = MakeButton(QStringLiteral("Add &general field"), ids::kSuperPasteGeneral, this);
  custom_ = MakeButton(QStringLiteral("Add &custom field"), ids::kSuperPasteCustom, this);
  key_ = MakeButton(QStringLiteral("Add &key"), ids::kSuperPasteKey, this);
  auto* speedLabel = new QLabel(QStringLiteral("&Typing speed"), this);
  speedLabel->setObjectName(QString::number(ids::kSuperPasteSpeedLabel));
  speedBox_ = new QLineEdit(this);
  speedBox_->setObjectName(QString::number(ids::kSuperPasteSpeed));
  // Digits only, and no more than a delay token gives back.
  speedBox_->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), speedBox_));
  // Matches the validator's five digits and kMaxTypingSpeed.
  speedBox_->setMaxLength(5);
  // Room for six zeros plus the box's own hinted height as margin.
  speedBox_->setFixedWidth(speedBox_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) +
                           speedBox_->sizeHint().height());
  speedLabel->setBuddy(speedBox_);
  QPushButton* ok = MakeButton(QStringLiteral("OK"), ids::kOk, this);
  ok->setDefault(true);
  QPushButton* cancel = MakeButton(QStringLiteral("Cancel"), ids::kCancel, this);
  auto* help = new QPushButton(this);
  help->setObjectName(QString::number(ids::kSuperPasteHelp));
  help->setAutoDefault(false);
  help->setIcon(LoadIconResource(kIconHelp));
  help->setIconSize(QSize(16, 16));
  help->setToolTip(QStringLiteral("Help"));
  help->setAccessibleName(QStringLiteral("Help"));

  auto* fieldRow = new QHBoxLayout;
  fieldRow->addWidget(general_);
  fieldRow->addWidget(custom_);
  fieldRow->addWidget(key_);
  fieldRow->addStretch(1);
  fieldRow->addWidget(speedLabel);
  fieldRow->addWidget(speedBox_);
  auto* grid = new QGridLayout(this);
  grid->addWidget(template_, 0, 0, 3, 1);
  grid->addWidget(ok, 0, 1);
  grid->addWidget(cancel, 1, 1);
  grid->setRowStretch(2, 1);
  grid->addLayout(fieldRow, 3, 0);
  grid->addWidget(help, 3, 1, Qt::AlignRight);
  grid->setColumnStretch(0, 1);
  // The tab order follows the layout: template, field buttons, speed, then OK, Cancel and Help.
  setTabOrder(template_, general_);
  setTabOrder(general_, custom_);
  setTabOrder(custom_, key_);
  setTabOrder(key_, speedBox_);
  setTabOrder(speedBox_, ok);
  setTabOrder(ok, cancel);
  setTabOrder(cancel, help);

  connect(general_, &QPushButton::clicked, this, &CSuperPasteDlg::OnBnClickedGeneral);
  connect(custom_, &QPushButton::clicked, this, &CSuperPasteDlg::OnBnClickedCustom);
  connect(key_, &QPushButton::clicked, this, &CSuperPasteDlg::OnBnClickedKey);
  connect(speedBox_, &QLineEdit::textChanged, this, &CSuperPasteDlg::OnEnChangeSpeed);
  connect(template_, &QPlainTextEdit::textChanged, this, &CSuperPasteDlg::OnEnChangeTemplate);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(help, &QPushButton::clicked, this, &CSuperPasteDlg::OnBnClickedHelp);

  // templateText_ starts equal to the shown text, so the first ShowData leaves the box untouched.
  templateText_ = template_->toPlainText();
  try {
    // The custom button is enabled only if the object offers at least one custom field. A database
    // error disables it and is reported; the general button stays enabled.
    custom_->setEnabled(!FieldNames(dbPath_, objectId_, SuperPasteFieldMenu::Custom).empty());
  } catch (const db::DbException& e) {
    custom_->setEnabled(false);
    ReportDbError(ReportForm::ErrorNumero, e, kInitSuffix);
  }
  // For an empty template, speed_ keeps its initial value.
  if (!initialTemplate_.empty()) speed_ = ReadTypingSpeed(initialTemplate_);
  // Fills the speed box; showing_ keeps that write from running OnEnChangeSpeed.
  ShowData();
  // The designed size: 368 by 81 dialog units.
  resize(platform::DialogUnitsToPixels(*this, 368, 81).expandedTo(minimumSizeHint()));
  template_->setFocus();
}

CSuperPasteDlg::~CSuperPasteDlg() {
  // A template may hold typed secrets: leave nothing in the box's buffers.
  showing_ = true;
  template_->clear();
}

std::string CSuperPasteDlg::TemplateText() const {
  const QString text = template_->toPlainText();
  // Unchanged text gives back the original bytes exactly, with no round trip through DecodeText
  // and EncodeText.
  return text == platform::DecodeText(initialTemplate_) ? initialTemplate_ : platform::EncodeText(text);
}

void CSuperPasteDlg::keyPressEvent(QKeyEvent* event) {
  // The help key opens help before the dialog's default key handling.
  if (event->matches(QKeySequence::HelpContents)) {
    OnBnClickedHelp();
    return;
  }
  QDialog::keyPressEvent(event);
}

void CSuperPasteDlg::OnBnClickedGeneral() {
  ShowFieldMenu(general_, SuperPasteFieldMenu::General, kGeneralSuffix);
}

void CSuperPasteDlg::OnBnClickedCustom() {
  ShowFieldMenu(custom_, SuperPasteFieldMenu::Custom, kCustomSuffix);
}

void CSuperPasteDlg::OnBnClickedKey() {
  std::vector<QString> tokens;
  // Label and insert are the same string: a key entry inserts the token as shown.
  for (const char* token : SuperPasteKeyTokens()) tokens.push_back(QString::fromLatin1(token));
  TrackMenu(key_, tokens, tokens);
}

void CSuperPasteDlg::ShowFieldMenu(QPushButton* button, SuperPasteFieldMenu which, const char* errorSuffix) {
  // Any previous menu is dropped before the query, so a failed query leaves none open.
  menu_.reset();
  std::vector<std::string> names;
  try {
    names = FieldNames(dbPath_, objectId_, which);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::ErrorNumero, e, errorSuffix);
    return;
  }
  std::vector<QString> labels, inserts;
  for (const std::string& name : names) {
    labels.push_back(platform::DecodeText(name));
    // Wrapped here, not by the look of the name: a field may be called "{X}".
    inserts.push_back(platform::DecodeText(FieldPlaceholder(name)));
  }
  TrackMenu(button, labels, std::move(inserts));
}

void CSuperPasteDlg::TrackMenu(QPushButton* button, const std::vector<QString>& labels,
                               std::vector<QString> inserts) {
  menu_.reset();
  // With no labels there is no menu, and the click does nothing more.
  if (labels.empty()) return;  // an empty menu offers nothing to choose
  menu_ = std::make_unique<QMenu>(this);
  menu_->setObjectName(QString::number(ids::kSuperPasteMenu));
  for (size_t i = 0; i < labels.size(); ++i) {
    QAction* action = menu_->addAction(MenuLabel(labels[i]));
    // Commands are numbered by position from kSuperPasteFirstCommand, so entry i maps back to
    // menuInserts_[i].
    action->setData(ids::kSuperPasteFirstCommand + static_cast<int>(i));
  }
  // Kept beside menu_ until a command is handled; OnMenuCommand indexes into it.
  menuInserts_ = std::move(inserts);
  // Below the button, from its lower-left corner.
  QAction* chosen = platform::TrackPopupMenu(*menu_, button->mapToGlobal(QPoint(0, button->height())));
  if (chosen != nullptr) {
    OnMenuCommand(chosen->data().toInt());
  } else {
    // A dismissed menu inserts nothing and is released here.
    menu_.reset();
  }
}

void CSuperPasteDlg::OnMenuCommand(int command) {
  const int entry = command - ids::kSuperPasteFirstCommand;
  // A command is ignored when no menu is held or when it falls outside the stored inserts.
  if (menu_ == nullptr || entry < 0 || entry >= static_cast<int>(menuInserts_.size())) return;
  InsertAtCaret(menuInserts_[static_cast<size_t>(entry)]);
  menu_.reset();
  menuInserts_.clear();
  template_->setFocus();
}

void CSuperPasteDlg::InsertAtCaret(const QString& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  std::unique_ptr<QMimeData> saved = CopyOf(clipboard->mimeData());
  // paste() inserts at the caret, over any selection, and the resulting textChanged runs
  // OnEnChangeTemplate.
  clipboard->setText(text);
  // A clipboard that did not take the text inserts nothing.
  if (clipboard->text() == text) template_->paste();
  // The earlier contents, or an empty clipboard, are restored whether or not the paste ran.
  GiveBack(clipboard, std::move(saved));
}

void CSuperPasteDlg::OnEnChangeSpeed() {
  if (showing_) return;
  const QString text = speedBox_->text();
  // An emptied box is refused: after the message, ShowData writes the previous speed_ back, and
  // selecting it lets the next digit replace it.
  if (text.isEmpty()) {
    // Refused like any number box: the box gets the speed back.
    platform::MessageBox(LoadString(kParseUintMessage), kProductName,
                         platform::MB_OK | platform::MB_ICONWARNING);
    ShowData();
    speedBox_->selectAll();
    return;
  }
  // The validator allows at most five digits, so the value cannot exceed 99999.
  speed_ = text.toUInt();
  templateText_ = template_->toPlainText();
  // The template bytes are rewritten and then decoded back. For example, speed 50 on "abc" gives
  // "{DELAY=50}abc".
  templateText_ = platform::DecodeText(WithTypingSpeed(platform::EncodeText(templateText_), speed_));
  ShowData();
}

void CSuperPasteDlg::OnEnChangeTemplate() {
  if (showing_) return;
  templateText_ = template_->toPlainText();
  // The speed follows the template: removing the leading token makes it 0, which ShowData then
  // puts in the speed box.
  speed_ = ReadTypingSpeed(platform::EncodeText(templateText_));
  ShowData();
}

void CSuperPasteDlg::OnBnClickedHelp() { ShowHelpContext(kHelpContext); }

void CSuperPasteDlg::ShowData() {
  // showing_ brackets both writes, so neither box's change signal re-enters the handlers.
  showing_ = true;
  ReplaceChangedSpan(template_, templateText_);
  const QString speed = QString::number(speed_);
  if (speedBox_->text() != speed) speedBox_->setText(speed);
  showing_ = false;
}

int RunSuperPaste(std::string& tmpl, int objectId, const std::string& dbPath, QWidget* parent) {
  CSuperPasteDlg dialog(tmpl, objectId, dbPath, parent);
  // Returns 1 for OK and 2 for any other close.
  const int result = platform::RunModal(dialog) == QDialog::Accepted ? 1 : 2;
  // tmpl is overwritten even on Cancel, with the text the box holds at that point.
  tmpl = dialog.TemplateText();
  return result;
}

}  // namespace keyward
