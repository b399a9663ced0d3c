#pragma once
// CTemplateTab: the editor's tab control. It builds the pages of a template
// (in the order of editor_pages.h), owns them, loads a page when it becomes
// current and cycles with Ctrl+Tab.
#include <QTabWidget>
#include <vector>

#include "core/editor/template_page.h"

namespace keyward {

class CTemplateTab : public QTabWidget {
  Q_OBJECT

 public:
  explicit CTemplateTab(QWidget* parent = nullptr);

  // Builds the pages of the template for the object; -1 pages until then.
  void BuildPages(int templateId, int objectId);
  int PageCount() const { return pageCount_; }
  CTemplatePage* Page(int index) const;
  const std::vector<CTemplatePage*>& Pages() const { return pages_; }

  // Ctrl+Tab: the next page, the first after the last.
  void OnCtrlTab();

 private:
  void OnCurrentChanged(int index);

  std::vector<CTemplatePage*> pages_;
  int pageCount_ = -1;
};

}  // namespace keyward
