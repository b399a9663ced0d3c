#pragma once
// CSecureKeyboardDlg ("Keyboard"): composes a text, typically a password,
// with mouse clicks on on-screen keys instead of the physical keyboard.
#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace keyward {

class SecureKeyboardPanel;

class CSecureKeyboardDlg : public QDialog {
  Q_OBJECT

 public:
  // Opens with the text in its edit box; Caps and Shift start off.
  explicit CSecureKeyboardDlg(const QString& text, QWidget* parent = nullptr);
  ~CSecureKeyboardDlg() override;

  // The edit box's text (the result after OK).
  QString Text() const;

  SecureKeyboardPanel* Keys() const { return keys_; }

  // Shown with the caret at the end of the text and nothing selected.
  void setVisible(bool visible) override;

 private:
  void OnBnClickedBs();
  void OnBnClickedShowText();
  // "showp2" (section "General"): 1 shows the text plainly, 0 masks it.
  void ApplyShowText(bool shown);

  SecureKeyboardPanel* keys_;
  QLineEdit* text_;
  QPushButton* backspace_;
  QCheckBox* showText_;
};

// Runs the keyboard dialog modally on the text. OK: the text becomes the
// edit box's and the result is true; Cancel leaves it unchanged.
bool RunSecureKeyboard(QString& text, QWidget* parent = nullptr);

}  // namespace keyward
