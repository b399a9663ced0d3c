/*
 * Builds and runs the About box. It shows a banner, bold names and version lines for the program
 * and the toolbar, a link to the product site, and the makers' notice with the year. RunAbout
 * reads both file versions and the current year, then shows the box modally once the library's GUI
 * is ready. Each control's objectName is its numeric resource id.
 */
#include "core/options/about_dlg.h"

#include <QDate>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

#include "core/frame/app.h"
#include "core/frame/constants.h"
#include "core/options/hyperlink.h"
#include "core/resources/ids.h"
#include "core/resources/pictures.h"
#include "core/resources/string_ids.h"
#include "core/resources/strings.h"
#include "platform/gui/modal.h"
#include "platform/text.h"

namespace keyward {
namespace {

// The second product of the box: the browser toolbar that shares the
// library.
constexpr char kToolbarProductName[] = "Browser Toolbar";

QLabel* AddLabel(QWidget* parent, QVBoxLayout* layout, int id, const std::string& text) {
  auto* label = new QLabel(platform::DecodeText(text), parent);
  // The id is set as the object name, so each label can be looked up by its resource id.
  label->setObjectName(QString::number(id));
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(label);
  return label;
}

void MakeProductName(QLabel* label) {
  QFont font = label->font();
  font.setBold(true);
  font.setPixelSize(18);
  label->setFont(font);
}

}  // namespace

std::string AboutVersionText(const std::optional<FileVersion>& version) {
  return version ? VersionLine(*version) : "Version unknown";
}

CAboutDlg::CAboutDlg(const std::optional<FileVersion>& programVersion,
                     const std::optional<FileVersion>& toolbarVersion, int year, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QString::number(ids::kAboutDialog));
  setWindowTitle(platform::DecodeText(LoadStringWith(kStrAboutCaption, kProductName)));
  // Every control on white, whatever the desktop's colours.
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  setPalette(white);
  setAutoFillBackground(true);

  auto* layout = new QVBoxLayout(this);
  // There is no top or side margin, so the banner reaches the dialog's edges. The body layout adds
  // its own 16-pixel sides.
  layout->setContentsMargins(0, 0, 0, 12);
  layout->setSpacing(0);
  auto* banner = new QLabel(this);
  banner->setPixmap(QPixmap::fromImage(LoadAboutBanner()));
  layout->addWidget(banner);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(16, 12, 16, 0);
  body->setSpacing(2);
  layout->addLayout(body);
  MakeProductName(AddLabel(this, body, ids::kAboutProductName, kProductName));
  AddLabel(this, body, ids::kAboutProgramVersion, AboutVersionText(programVersion));
  body->addSpacing(10);
  MakeProductName(AddLabel(this, body, ids::kAboutToolbarName, kToolbarProductName));
  AddLabel(this, body, ids::kAboutToolbarVersion, AboutVersionText(toolbarVersion));
  body->addSpacing(14);

  const QString site = platform::DecodeText(LoadString(kStrProductWebSite));
  auto* link = new CXTHyperLinkEx(site, site, this);
  link->setObjectName(QString::number(ids::kAboutWebSite));
  body->addWidget(link, 0, Qt::AlignLeft);
  body->addSpacing(4);

  char notice[256];
  // The loaded format is given the year and then the company name. snprintf cuts the result to 255
  // characters.
  std::snprintf(notice, sizeof notice, LoadString(kStrMakersNotice).c_str(), year, kCompanyName);
  AddLabel(this, body, ids::kAboutNotice, notice)->setWordWrap(true);
  body->addSpacing(12);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setObjectName(QString::number(ids::kOk));
  // Enter closes the box: the link comes first in the tab order and would
  // otherwise take the focus, and Enter with it.
  ok->setDefault(true);
  ok->setFocus(Qt::OtherFocusReason);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  buttons->setContentsMargins(16, 0, 16, 0);
  layout->addWidget(buttons);
  // SetFixedSize sizes the dialog to its contents and keeps the user from resizing it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void RunAbout(QWidget* parent) {
  // When the GUI cannot be made ready, the box is not shown at all.
  if (!CPasswordManagerDLLApp::Instance().EnsureGui()) return;
  CAboutDlg dialog(ReadAppVersion(kHostProgramFileName), ReadAppVersion(kToolbarFileName),
                   QDate::currentDate().year(), parent);
  platform::RunModal(dialog);
}

}  // namespace keyward
