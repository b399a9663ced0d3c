/*
 * Keeps a colour as a 0x00BBGGRR integer and paints it as the button's icon. A click runs a colour
 * dialog through RunModal; only an accepted dialog changes the colour and emits ColorChosen, while
 * SetColor changes it without a signal.
 */
#include "platform/gui/color_picker.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

#include "platform/gui/modal.h"

namespace platform {

ColorPicker::ColorPicker(QWidget* parent) : QToolButton(parent) {
  setIconSize(QSize(36, 14));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  connect(this, &QToolButton::clicked, this, &ColorPicker::Choose);
  SetColor(0);
}

// For example 0x123456 gives red 0x56, green 0x34 and blue 0x12; FromQColor packs them back the
// same way.
QColor ColorPicker::ToQColor(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

int ColorPicker::FromQColor(const QColor& color) {
  return color.red() | color.green() << 8 | color.blue() << 16;
}

void ColorPicker::SetColor(int bgr) {
  color_ = bgr & 0xFFFFFF;
  QPixmap swatch(iconSize());
  swatch.fill(ToQColor(color_));
  QPainter(&swatch).drawRect(swatch.rect().adjusted(0, 0, -1, -1));
  setIcon(QIcon(swatch));
}

void ColorPicker::Choose() {
  QColorDialog dialog(ToQColor(color_), this);
  // Keeps the dialog a Qt widget dialog on every platform.
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  if (RunModal(dialog) != QDialog::Accepted) return;
  SetColor(FromQColor(dialog.selectedColor()));
  emit ColorChosen(color_);
}

}  // namespace platform
