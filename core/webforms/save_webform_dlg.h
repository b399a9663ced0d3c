#pragma once
// CSaveWebFormDlg ("Save Web Form"): saves the forms of the page on screen
// as a new web form object (named, in a chosen folder) or over one of the
// site's stored web forms, which it lists with Open and Delete.
#include <QDialog>
#include <string>

class QCheckBox;
class QComboBox;

namespace keyward {

namespace dom {
class IWebBrowser2;
}

class CWebFormsListCtrl;

class CSaveWebFormDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr char kPlacementName[] = "CSaveWebFormDlgZorvik";
  // The dialog's results: a new object saved, or anything else.
  static constexpr int kSavedNew = 1;
  static constexpr int kNotNew = 2;
  static constexpr int kStepAdded = 3;

  // stepTarget: the web form the page may be the next step of (one saved or
  // filled on this site a moment ago), or -1. When the page shows a step it
  // does not hold, the dialog offers "Add this step to <name>", checked.
  CSaveWebFormDlg(const std::string& title, const std::string& address, dom::IWebBrowser2* browser,
                  int stepTarget = -1, QWidget* parent = nullptr);

  void FillWebFormsList();
  // The list's context menu commands (menu 2110).
  void OnCommand(int command);

  QComboBox* NameBox() const { return name_; }
  QComboBox* FolderBox() const { return folders_; }
  CWebFormsListCtrl* List() const { return list_; }
  // Null when no step is offered.
  QCheckBox* StepBox() const { return step_; }

 public slots:
  void accept() override;
  void done(int result) override;

 private:
  void FillNameBox(const std::string& title);
  void FillFolderBox();
  void OnContextMenu(const QPoint& at);
  bool SaveNew();
  void OfferStep(int objectId);
  void ShowStepChoice();

  std::string address_;
  dom::IWebBrowser2* browser_;
  QComboBox* name_;
  QComboBox* folders_;
  CWebFormsListCtrl* list_;
  QCheckBox* step_ = nullptr;
  int stepTarget_ = -1;
};

// Runs the dialog on the current session's database: 1 when a new web form
// object was saved, 3 when the page was added as a step of stepTarget, 2
// otherwise (Cancel, or an existing one overwritten).
int RunSaveWebFormDialog(const std::string& title, const std::string& address, dom::IWebBrowser2* browser,
                         int stepTarget = -1);

}  // namespace keyward
