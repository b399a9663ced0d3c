#pragma once
// CEditCommentsDlg ("Edit Comments"): a long text in one resizable box.
#include <QDialog>
#include <string>

class QPlainTextEdit;

namespace keyward {

class CEditCommentsDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr char kPlacementName[] = "CEditCommentsDlg";

  explicit CEditCommentsDlg(const std::string& text, QWidget* parent = nullptr);

  std::string Text() const;

  void done(int result) override;

 private:
  QPlainTextEdit* box_;
};

// Runs the dialog on text: 1 (OK, text replaced) or 2 (Cancel, text kept).
int RunEditComments(std::string& text, QWidget* parent = nullptr);

}  // namespace keyward
