#pragma once
// CEditCommentsDlg ("Edit Comments"): a long text in one resizable box;
// read-only for a user who may not change the text.
#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace keyward {

class CEditCommentsDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr char kPlacementName[] = "CEditCommentsDlg";

  explicit CEditCommentsDlg(const std::string& text, QWidget* parent = nullptr, bool readOnly = false);

  std::string Text() const;

  void done(int result) override;

 private:
  QPlainTextEdit* box_;
  bool readOnly_;
};

// Runs the dialog on text: 1 (OK, text replaced) or 2 (Cancel, text kept).
// Read-only, it only shows the text: always 2.
int RunEditComments(std::string& text, QWidget* parent = nullptr, bool readOnly = false);

}  // namespace keyward
