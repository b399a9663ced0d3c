#include "core/editor/editor_pages.h"

#include "core/db/template_ids.h"
#include "core/editor/contact_pages.h"
#include "core/editor/custom_page.h"
#include "core/editor/details_page.h"
#include "core/editor/files_page.h"
#include "core/editor/webform_general_page.h"
#include "core/resources/pictures.h"

namespace keyward {
namespace {

EditorPageEntry WebFormGeneral() {
  return {215, [] { return new CTemplateWebFormPgGeneral; }};
}

EditorPageEntry ContactGeneral() {
  return {215, [] { return new CTemplateContactPg1; }};
}

EditorPageEntry ContactCommunication() {
  return {33010, [] { return new CTemplateContactPg2; }};
}

EditorPageEntry ContactDetails() {
  return {200, [] { return new CTemplateContactPg3; }};
}

EditorPageEntry Details() {
  return {224, [] { return new CTemplatePgDetails; }};
}

EditorPageEntry Custom() {
  return {225, [] { return new CTemplatePgCustom; }};
}

EditorPageEntry Files() {
  return {33114, [] { return new CTemplatePgFiles; }};
}

// The pages of each template, in their tab order. Pages that other parts
// of the editor add (contact pages, files, custom fields, the web form's
// general page) take their places here as they are built.
const std::vector<EditorLayout>& Layouts() {
  static const std::vector<EditorLayout> layouts = {
      {kTemplateContact,
       492,
       595,
       "CTemplateContactDlgZorvik",
       kIconContact,
       {ContactGeneral(), ContactCommunication(), ContactDetails(), Details(), Files(), Custom()}},
      {kTemplateWebForm,
       380,
       380,
       "CTemplateWebFormDlgZorvik",
       kIconWebForm,
       {WebFormGeneral(), Details(), Files(), Custom()}},
  };
  return layouts;
}

}  // namespace

const EditorLayout* FindEditorLayout(int templateId) {
  for (const auto& layout : Layouts()) {
    if (layout.templateId == templateId) return &layout;
  }
  return nullptr;
}

}  // namespace keyward
