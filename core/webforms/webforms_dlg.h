#pragma once
// CWebFormsDlg ("WebForms"): every web form object of the database with its
// name and address; opens, deletes, or returns one of the seven web form
// operations for the caller to carry out.
#include <QDialog>
#include <string>

namespace keyward {

class CWebFormsListCtrl;

// An operation chosen in the manager.
struct WebFormsChoice {
  int code = -1;  // 1..7, -1 for none
  int objectId = -1;
  std::string address;
};

class CWebFormsDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr char kPlacementName[] = "CWebFormsDlgZorvik";

  explicit CWebFormsDlg(QWidget* parent = nullptr);

  const WebFormsChoice& Choice() const { return choice_; }
  CWebFormsListCtrl* List() const { return list_; }

  void FillWebFormsList();
  // The context menu's commands (menu 2109).
  void OnCommand(int command);

  void done(int result) override;

 private:
  void OnContextMenu(const QPoint& at);
  void OnBnClickedEdit();
  void OnBnClickedWfmsBtn2();  // Delete
  void OnColumnWidthChosen(int column, int width);

  CWebFormsListCtrl* list_;
  WebFormsChoice choice_;
};

// The operation codes and their commands.
int WebFormOperationCode(int command);

// Runs the manager on the current session's database.
WebFormsChoice RunWebForms();

}  // namespace keyward
