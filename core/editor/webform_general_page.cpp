/*
 * Builds the web form's General page as a grid of caption, box and buttons, loads subject, address
 * and comments when Initialise runs, and writes them back only through SaveObject. The copy
 * buttons put a box's whole text on the clipboard, and the comments button opens the larger
 * comments editor on the current text. The address caption is a link whose target follows the
 * address box as it changes. Without the edit right the boxes are read-only and SaveObject writes
 * nothing.
 */
#include "core/editor/webform_general_page.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QToolButton>

#include "core/db/field_ids.h"
#include "core/editor/webform_page_data.h"
#include "core/frame/session.h"
#include "core/logon/menu_edit.h"
#include "core/logon/rights.h"
#include "core/options/edit_comments_dlg.h"
#include "core/options/hyperlink.h"
#include "core/resources/ids.h"
#include "core/resources/pictures.h"
#include "core/resources/strings.h"
#include "platform/text.h"

namespace keyward {
namespace {

// The button's object name is the numeric id, and its tooltip comes from the string resource
// given.
QToolButton* IconButton(int id, int icon, int tooltipString, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QString::number(id));
  button->setIcon(LoadIconResource(icon));
  button->setIconSize(QSize(16, 16));
  button->setToolTip(platform::DecodeText(LoadString(tooltipString)));
  return button;
}

// Reads the current session's edit right at each call.
bool CanEdit() { return CurrentSession().rights[kRightEdit] != 0; }

// The buttons' tooltips show after half a second of rest.
constexpr int kTooltipDelayMs = 500;

// Changes only the tooltip wake-up delay; every other hint comes from the base style.
class TooltipDelayStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay) return kTooltipDelayMs;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

CTemplateWebFormPgGeneral::CTemplateWebFormPgGeneral(QWidget* parent) : CTemplatePage(parent) {
  setObjectName(QString::number(ids::kWebFormPage));
  subjectCaption_ = new QLabel(tr("Subject"), this);
  subjectCaption_->setObjectName(QString::number(ids::kWebFormSubjectCaption));
  // Starts with the single-space target that OnEnChangeUrl also uses for an empty address.
  urlCaption_ = new CXTHyperLinkEx(tr("URL"), QStringLiteral(" "), this);
  urlCaption_->setObjectName(QString::number(ids::kWebFormUrlCaption));
  commentsCaption_ = new QLabel(tr("Comments"), this);
  commentsCaption_->setObjectName(QString::number(ids::kWebFormCommentsCaption));
  subject_ = new CMenuEdit(this);
  subject_->setObjectName(QString::number(ids::kWebFormSubject));
  url_ = new CMenuEdit(this);
  url_->setObjectName(QString::number(ids::kWebFormUrl));
  comments_ = new QPlainTextEdit(this);
  comments_->setObjectName(QString::number(ids::kWebFormComments));
  // The address caption is a link, so only the subject and comments captions get buddies.
  subjectCaption_->setBuddy(subject_);
  commentsCaption_->setBuddy(comments_);

  auto* copySubject = IconButton(ids::kWebFormCopySubject, kIconCopy, 32963, this);
  auto* copyUrl = IconButton(ids::kWebFormCopyUrl, kIconCopy, 32963, this);
  auto* copyComments = IconButton(1113, kIconCopy, 32963, this);
  auto* editComments = IconButton(ids::kWebFormEditComments, kIconComments, 33053, this);

  auto* layout = new QGridLayout(this);
  layout->addWidget(subjectCaption_, 0, 0);
  layout->addWidget(subject_, 0, 1);
  layout->addWidget(copySubject, 0, 2);
  layout->addWidget(urlCaption_, 1, 0);
  layout->addWidget(url_, 1, 1);
  layout->addWidget(copyUrl, 1, 2);
  layout->addWidget(commentsCaption_, 2, 0, Qt::AlignTop);
  // The comments box spans rows 2 and 3, so the edit button sits beside its lower half, and the
  // stretch on row 3 gives any extra height to the comments.
  layout->addWidget(comments_, 2, 1, 2, 1);
  layout->addWidget(copyComments, 2, 2, Qt::AlignTop);
  layout->addWidget(editComments, 3, 2, Qt::AlignTop);
  layout->setColumnStretch(1, 1);
  layout->setRowStretch(3, 1);

  // Made after the buttons, so that it outlives them.
  auto* tooltipStyle = new TooltipDelayStyle;
  // Parented to the page, so the style is deleted with it.
  tooltipStyle->setParent(this);
  for (QToolButton* button : {copySubject, copyUrl, copyComments, editComments})
    button->setStyle(tooltipStyle);

  // The signal also fires for the setText in SetControlsTextAndLoadObject, which keeps the link in
  // step while loading.
  connect(url_, &QLineEdit::textChanged, this, &CTemplateWebFormPgGeneral::OnEnChangeUrl);
  connect(copySubject, &QToolButton::clicked, this, [this] { OnBnClickedCopy(subject_); });
  connect(copyUrl, &QToolButton::clicked, this, [this] { OnBnClickedCopy(url_); });
  connect(copyComments, &QToolButton::clicked, this, [this] { OnBnClickedCopy(comments_); });
  connect(editComments, &QToolButton::clicked, this, &CTemplateWebFormPgGeneral::OnBnClickedEditComments);
}

// The base call loads the page at once, because this page does not wait for focus; read-only is
// set afterwards and does not alter the input digest.
void CTemplateWebFormPgGeneral::Initialise() {
  CTemplatePage::Initialise();
  if (!CanEdit()) {
    subject_->setReadOnly(true);
    url_->setReadOnly(true);
    comments_->setReadOnly(true);
  }
}

// loaded_ keeps the stored values that SaveObject later compares against. Captions read from the
// database replace the translated defaults, and other field ids are ignored.
void CTemplateWebFormPgGeneral::SetControlsTextAndLoadObject() {
  LoadWebFormPage(ObjectId(), loaded_);
  for (const auto& [fieldId, name] : loaded_.fieldNames) {
    const QString caption = platform::DecodeText(name);
    switch (fieldId) {
      case kFieldSubject:
        subjectCaption_->setText(caption);
        break;
      case kFieldWebFormUrl:
        urlCaption_->setText(caption);
        break;
      case kFieldComments:
        commentsCaption_->setText(caption);
        break;
    }
  }
  subject_->setText(platform::DecodeText(loaded_.subject));
  url_->setText(platform::DecodeText(loaded_.url));
  comments_->setPlainText(platform::DecodeText(loaded_.comments));
  // setText emits no change when an empty address stays empty, so the link is updated here as
  // well.
  OnEnChangeUrl();
}

void CTemplateWebFormPgGeneral::OnEnChangeUrl() {
  urlCaption_->SetURL(url_->text().isEmpty() ? QStringLiteral(" ") : url_->text());
}

// The text is selected so the user sees what was copied; a box of any other kind copies nothing.
void CTemplateWebFormPgGeneral::OnBnClickedCopy(QWidget* box) {
  if (auto* line = qobject_cast<QLineEdit*>(box)) {
    line->selectAll();
    QApplication::clipboard()->setText(line->text());
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(box)) {
    text->selectAll();
    text->ensureCursorVisible();
    QApplication::clipboard()->setText(text->toPlainText());
  }
}

// Anything but 1 from the comments editor leaves the box as it was; without the edit right the
// editor opens read-only.
void CTemplateWebFormPgGeneral::OnBnClickedEditComments() {
  std::string text = platform::EncodeText(comments_->toPlainText());
  if (RunEditComments(text, this, !CanEdit()) == 1) comments_->setPlainText(platform::DecodeText(text));
}

void CTemplateWebFormPgGeneral::SaveObject(int isNew) {
  // Without the edit right the page is for reading only.
  if (!Loaded() || !CanEdit()) return;
  WebFormPageValues edited;
  edited.subject = platform::EncodeText(subject_->text());
  edited.url = platform::EncodeText(url_->text());
  edited.comments = platform::EncodeText(comments_->toPlainText());
  // The changed flag is set only when at least one field was written and committed.
  if (SaveWebFormPage(ObjectId(), isNew != 0, loaded_, edited)) SetChanged();
}

}  // namespace keyward
