#pragma once
// The choice of a template for a new object: the enabled templates with
// their pictures.
#include <QDialog>

class QListWidget;

namespace host {

class Library;

class TemplateChooser : public QDialog {
  Q_OBJECT
 public:
  TemplateChooser(const Library& lib, const std::string& databasePath, QWidget* parent = nullptr);

  int TemplateCount() const;
  // The template chosen, 0 when none.
  int ChosenTemplate() const;
  void SelectTemplate(int templateId);

 private:
  QListWidget* list_;
};

}  // namespace host
