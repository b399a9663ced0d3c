#include "core/editor/editor_pages.h"

#include <map>

#include "core/db/template_ids.h"
#include "core/editor/contact_pages.h"
#include "core/editor/custom_page.h"
#include "core/editor/details_page.h"
#include "core/editor/fields_page.h"
#include "core/editor/fields_page_data.h"
#include "core/editor/files_page.h"
#include "core/editor/webform_general_page.h"
#include "core/resources/pictures.h"
#include "core/resources/string_ids.h"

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

EditorPageEntry Fields() {
  return {kStrFieldsTab, [] { return new CTemplatePgFields; }};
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

// Every other template: its fields on one page, then the shared pages. The
// window shows the template's own icon.
EditorLayout FieldsLayout(int templateId) {
  return {templateId,
          420,
          440,
          "CTemplateFieldsDlgZorvik",
          kTemplateOwnIcon,
          {Fields(), Details(), Custom(), Files()}};
}

// The built-in templates without pages of their own.
const std::vector<EditorLayout>& FieldsLayouts() {
  static const std::vector<EditorLayout> layouts = [] {
    std::vector<EditorLayout> list;
    for (int templateId : {kTemplateNote, kTemplateLogin, kTemplateCreditCard, kTemplateBankAccount,
                           kTemplateEmailAccount, kTemplateCellPhone, kTemplateFtpServer}) {
      list.push_back(FieldsLayout(templateId));
    }
    return list;
  }();
  return layouts;
}

}  // namespace

const EditorLayout* FindEditorLayout(int templateId) {
  for (const auto* layouts : {&Layouts(), &FieldsLayouts()}) {
    for (const auto& layout : *layouts) {
      if (layout.templateId == templateId) return &layout;
    }
  }
  // A template of the current database beyond the built-in ones gets the
  // fields layout, kept per template so that the pointer stays valid.
  if (FindTemplateIcon(templateId) < 0) return nullptr;
  static std::map<int, EditorLayout> added;
  return &added.try_emplace(templateId, FieldsLayout(templateId)).first->second;
}

}  // namespace keyward
