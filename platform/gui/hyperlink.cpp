/*
 * Mouse and key events both end in Activate, which marks the link visited, recolours it, emits
 * Clicked and then calls the virtual OnClick. By default OnClick calls GotoURL, which turns the
 * stored target into a URL and hands it to the shell layer.
 */
#include "platform/gui/hyperlink.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

#include "platform/gui/shell.h"

namespace {

// The kit's link colours: blue, purple once visited.
const QColor kLinkColour(0, 0, 255);
const QColor kVisitedColour(128, 0, 128);

}  // namespace

CXTHyperLink::CXTHyperLink(QWidget* parent) : CXTHyperLink(QString(), QString(), parent) {}

CXTHyperLink::CXTHyperLink(const QString& text, const QString& url, QWidget* parent) : QLabel(text, parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // Markup in the caption is shown as typed rather than rendered as rich text.
  setTextFormat(Qt::PlainText);
  QFont underlined = font();
  underlined.setUnderline(true);
  setFont(underlined);
  SetURL(url);
  ApplyLook();
}

void CXTHyperLink::SetURL(const QString& url) {
  url_ = url;
  setToolTip(url.trimmed());
}

void CXTHyperLink::OnClick() { GotoURL(); }

void CXTHyperLink::GotoURL() {
  const QFileInfo file(url_);
  // A path that exists, relative or absolute, opens as a local file by its absolute path; anything
  // else goes through QUrl::fromUserInput with the current directory as the base for relative
  // input.
  const QUrl target = file.exists() ? QUrl::fromLocalFile(file.absoluteFilePath())
                                    : QUrl::fromUserInput(url_.trimmed(), QDir::currentPath());
  platform::OpenWithDefaultProgram(target);
}

void CXTHyperLink::mousePressEvent(QMouseEvent* event) {
  // Only a left-button press arms the click; any other press disarms it.
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void CXTHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  // A click is a press and release of the left button inside the label.
  const bool click =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  event->accept();
  if (click) Activate();
}

void CXTHyperLink::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      Activate();
      return;
    default:
      QLabel::keyPressEvent(event);
  }
}

void CXTHyperLink::Activate() {
  // Visited is set and the colour applied before Clicked is emitted, so slots already see
  // IsVisited() true.
  visited_ = true;
  ApplyLook();
  emit Clicked();
  OnClick();
}

void CXTHyperLink::ApplyLook() {
  QPalette look = palette();
  look.setColor(QPalette::WindowText, visited_ ? kVisitedColour : kLinkColour);
  setPalette(look);
}
