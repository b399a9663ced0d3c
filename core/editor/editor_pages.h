#pragma once
// Which pages the object editor shows for a template, and how its window is
// set up. Pages join this table as they are built; templates without an
// entry get an editor without pages.
#include <functional>
#include <string>
#include <vector>

#include "core/editor/template_page.h"

namespace keyward {

struct EditorPageEntry {
  int captionStringId;
  std::function<CTemplatePage*()> make;
};

struct EditorLayout {
  int templateId;
  int minWidth, minHeight;
  const char* placementName;
  int iconId;
  std::vector<EditorPageEntry> pages;
};

// The layout of a template's editor, or nullptr for one without pages.
const EditorLayout* FindEditorLayout(int templateId);

}  // namespace keyward
