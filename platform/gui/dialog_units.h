#pragma once
// Sizes given in dialog units: a quarter of the font's average character
// width across, an eighth of its height down.
#include <QFontMetrics>
#include <QSize>
#include <QWidget>

namespace platform {

inline QSize DialogUnitsToPixels(const QWidget& widget, int width, int height) {
  const QFontMetrics fm(widget.font());
  return {width * fm.averageCharWidth() / 4, height * fm.height() / 8};
}

}  // namespace platform
