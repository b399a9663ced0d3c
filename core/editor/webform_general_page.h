#pragma once
// CTemplateWebFormPgGeneral: the "General" page of a web form object:
// subject, address (with a link that opens it) and comments, each with a
// copy button, and the larger comments editor. Loads during its set-up.
#include "core/editor/template_page.h"
#include "core/editor/webform_page_data.h"

class QLabel;
class QPlainTextEdit;
class QToolButton;
class CXTHyperLinkEx;

namespace keyward {

class CMenuEdit;

class CTemplateWebFormPgGeneral : public CTemplatePage {
  Q_OBJECT

 public:
  explicit CTemplateWebFormPgGeneral(QWidget* parent = nullptr);

  void Initialise() override;
  void SaveObject(int isNew) override;

 protected:
  bool LoadsOnFirstFocus() const override { return false; }
  void SetControlsTextAndLoadObject() override;

 private:
  void OnEnChangeUrl();
  void OnBnClickedCopy(QWidget* box);
  void OnBnClickedEditComments();

  WebFormPageValues loaded_;

  QLabel* subjectCaption_;
  CXTHyperLinkEx* urlCaption_;
  QLabel* commentsCaption_;
  CMenuEdit* subject_;
  CMenuEdit* url_;
  QPlainTextEdit* comments_;
};

}  // namespace keyward
