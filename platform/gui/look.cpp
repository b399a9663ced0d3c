/*
 * Sets the whole application's widget style and palette from a theme number, and a header view's
 * section borders from a look number.
 */
#include "platform/gui/look.h"

#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <QStyleFactory>

namespace platform {

void ApplyPaintTheme(int theme) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  // Without a QApplication, whether none exists yet or only a core one, no theme is applied.
  if (app == nullptr) return;
  const char* styleName = theme == 3 ? "Windows" : "Fusion";
  // When the style cannot be made, the current style stays and its palette is used.
  if (QStyle* style = QStyleFactory::create(styleName)) app->setStyle(style);
  // Starting from the style's standard palette drops colours set by an earlier theme, so switching
  // from theme 2 to 4 brings back the plain palette.
  QPalette palette = app->style()->standardPalette();
  if (theme == 1) {
    palette.setColor(QPalette::Window, QColor(0xF7, 0xF6, 0xF3));
    palette.setColor(QPalette::Button, QColor(0xF7, 0xF6, 0xF3));
  } else if (theme == 2) {
    palette.setColor(QPalette::Window, QColor(0xE3, 0xEF, 0xFF));
    palette.setColor(QPalette::Button, QColor(0xD6, 0xE6, 0xFB));
    palette.setColor(QPalette::Highlight, QColor(0x31, 0x6A, 0xC5));
  }
  app->setPalette(palette);
}

void ApplyHeaderLook(QHeaderView* header, int look) {
  if (header == nullptr) return;
  // Any look other than 1 clears the sheet, leaving the headers to the style.
  header->setStyleSheet(look == 1 ? QStringLiteral("QHeaderView::section { border: none; "
                                                   "border-right: 1px solid palette(mid); "
                                                   "border-bottom: 1px solid palette(mid); padding: 3px; }")
                                  : QString());
}

}  // namespace platform
