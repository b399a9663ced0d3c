#pragma once
// CCheckFullNameDlg ("Check Full Name"): a contact's full name taken apart
// into title, first, middle and last name, and joined back on OK. The title
// is stored at once; the name itself goes back to the caller.
#include <QDialog>
#include <string>

#include "core/editor/contact_page_data.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace keyward {

class CCheckFullNameDlg : public QDialog {
  Q_OBJECT

 public:
  CCheckFullNameDlg(int objectId, const std::string& fullName, QWidget* parent = nullptr);

  // The full name as the dialog left it (the caller's one until OK).
  const std::string& FullNameText() const { return fullName_; }

  void done(int result) override;

 private:
  void SetControlsTextAndLoadObject();
  void SaveObject();

  int objectId_;
  std::string fullName_;
  FullNameDialogValues loaded_;

  QLabel* titleCaption_;
  QLabel* firstCaption_;
  QLabel* middleCaption_;
  QLabel* lastCaption_;
  QComboBox* title_;
  QLineEdit* first_;
  QLineEdit* middle_;
  QLineEdit* last_;
};

// Runs the dialog on the object's full name: 1 (OK, fullName replaced by
// the joined names) or 2 (Cancel, nothing changed).
int RunCheckFullName(int objectId, std::string& fullName, QWidget* parent = nullptr);

}  // namespace keyward
