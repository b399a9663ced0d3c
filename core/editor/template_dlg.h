#pragma once
// CTemplateDlg: the object editor, a resizable tabbed dialog for one object:
// contacts and web forms on pages of their own, every other template on its
// "Fields" page. A new object is created when the editor opens and
// deleted again on Cancel; with OK every loaded page writes its changes.
#include <QDialog>
#include <cstdint>

class QDialogButtonBox;

namespace keyward {

class CTemplateTab;

class CTemplateDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CTemplateDlg(QWidget* parent = nullptr);

  // Parameters, set before Run/exec.
  int objectId = -1;
  int templateId = -1;
  int isNew = 0;
  int folderId = 0;

  // Outcome.
  int okFlag = 0;
  int changed = 0;

  // Sets the dialog up (creates a new object, builds the pages); call once
  // before running it modally.
  void Initialise();

  CTemplateTab* Tabs() const { return tabs_; }

  void done(int result) override;
  // Something typed in a page since it loaded, which Cancel would lose.
  bool HasEdits() const;
  // Cancel and Esc: asks before losing typed changes, then rejects.
  void CancelAsked();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CTemplateTab* tabs_;
  QDialogButtonBox* buttons_;
  const char* placementName_ = nullptr;
  // The object id sequence before a new object was made, put back when
  // Cancel deletes it, so that a cancelled new object leaves no trace.
  int64_t sequenceBefore_ = -1;
};

struct EditorOutcome {
  int result = 2;  // 1 OK, 2 Cancel
  int objectId = -1;
  int changed = 0;
};

// Opens the editor modally on an object of the current session's database
// (a new one in folderId when isNew). Cancel where no GUI can start.
EditorOutcome RunObjectEditor(int templateId, int objectId, int isNew, int folderId);

}  // namespace keyward
