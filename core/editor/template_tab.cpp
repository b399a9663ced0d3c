/*
 * Builds the editor's pages from the template's layout, keeps them in tab order and loads each
 * page when it becomes current.
 */
#include "core/editor/template_tab.h"

#include <QTabBar>

#include "core/editor/editor_pages.h"
#include "core/resources/ids.h"
#include "core/resources/strings.h"
#include "platform/text.h"

namespace keyward {

CTemplateTab::CTemplateTab(QWidget* parent) : QTabWidget(parent) {
  setObjectName(QString::number(ids::kEditorTabs));
  connect(this, &QTabWidget::currentChanged, this, &CTemplateTab::OnCurrentChanged);
}

void CTemplateTab::BuildPages(int templateId, int objectId) {
  const EditorLayout* layout = FindEditorLayout(templateId);
  // An unknown template leaves no pages, and PageCount stays -1.
  if (layout == nullptr) return;
  pageCount_ = static_cast<int>(layout->pages.size());
  // The blocker lasts to the end of the function, so the setCurrentIndex below is silent too and
  // OnCurrentChanged is called by hand.
  const QSignalBlocker quiet(this);  // the first page is activated below, once all exist
  for (const auto& entry : layout->pages) {
    CTemplatePage* page = entry.make();
    page->SetObjectId(objectId);
    addTab(page, platform::DecodeText(LoadString(entry.captionStringId)));
    pages_.push_back(page);
  }
  // Runs only once every page exists; pages that load during set-up load here.
  for (CTemplatePage* page : pages_) page->Initialise();
  if (!pages_.empty()) {
    setCurrentIndex(0);
    OnCurrentChanged(0);
  }
}

CTemplatePage* CTemplateTab::Page(int index) const {
  return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index] : nullptr;
}

void CTemplateTab::OnCtrlTab() {
  if (pages_.empty()) return;
  // Wraps around: with three pages, index 2 goes to 0.
  const int next = currentIndex() + 1 < count() ? currentIndex() + 1 : 0;
  setCurrentIndex(next);
  tabBar()->setFocus();
}

void CTemplateTab::OnCurrentChanged(int index) {
  if (CTemplatePage* page = Page(index)) page->Activate();
}

}  // namespace keyward
