#pragma once
// A colour picker: a button that shows its colour and offers a colour dialog
// (run through RunModal). Colours are 0x00BBGGRR values, as stored.
#include <QToolButton>

namespace platform {

class ColorPicker : public QToolButton {
  Q_OBJECT

 public:
  explicit ColorPicker(QWidget* parent = nullptr);

  int Color() const { return color_; }
  void SetColor(int bgr);

  static QColor ToQColor(int bgr);
  static int FromQColor(const QColor& color);

 signals:
  // The user chose a colour.
  void ColorChosen(int bgr);

 private:
  void Choose();

  int color_ = 0;
};

}  // namespace platform
