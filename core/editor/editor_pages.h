#pragma once
// Which pages the object editor shows for a template, and how its window is
// set up: contacts and web forms have their own pages, every other template
// of the database gets the "Fields" page before the shared ones; a template
// the database lacks gets an editor without pages.
#include <functional>
#include <string>
#include <vector>

#include "core/editor/template_page.h"

namespace keyward {

struct EditorPageEntry {
  int captionStringId;
  std::function<CTemplatePage*()> make;
};

// An editor window whose icon is the template's own picture of the object
// icon strip rather than an icon resource.
inline constexpr int kTemplateOwnIcon = 0;

struct EditorLayout {
  int templateId;
  int minWidth, minHeight;
  const char* placementName;
  int iconId;
  std::vector<EditorPageEntry> pages;
};

// The layout of a template's editor, or nullptr for one without pages (a
// template the current database lacks).
const EditorLayout* FindEditorLayout(int templateId);

}  // namespace keyward
