// Exports of the web forms subsystem.
#include "core/db/report.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "core/webforms/dom.h"
#include "core/webforms/html_page.h"
#include "core/webforms/login_fill.h"
#include "core/webforms/lookup.h"
#include "core/webforms/save_webform.h"
#include "core/webforms/webform_data.h"
#include "keyward/keyward.h"

namespace {

using keyward::Arg;
using keyward::GuardExport;
using keyward::GuardVoidExport;

}  // namespace

extern "C" {

// Forwards the call to keyward::GetWebFormData inside GuardVoidExport. The fill and submit ints
// are passed through unchanged.
KW_API void GetWebFormData(KwWebBrowser* browser, int object_id, int fill, const char* database_path,
                           const char* user_key, int submit) {
  GuardVoidExport("GetWebFormData", [&] {
    keyward::GetWebFormData(browser, object_id, fill, Arg(database_path), Arg(user_key), submit);
  });
}

// done_steps holds one bit per finished step, as StepBit builds it (step 1 is bit 1). step_filled
// and last_step receive the step just filled and the form's highest step.
KW_API int KwFillWebFormStep(KwWebBrowser* browser, int object_id, const char* database_path,
                             const char* user_key, int submit, unsigned done_steps, int* step_filled,
                             int* last_step) {
  return GuardExport("KwFillWebFormStep", 0, [&] {
    keyward::StepFill filled;
    const keyward::FillResult result =
        keyward::FillWebFormStep(browser, object_id, Arg(database_path), Arg(user_key), submit != 0,
                                 keyward::SiteCheck::Ask, done_steps, filled);
    keyward::Assign(step_filled, filled.step);
    keyward::Assign(last_step, filled.lastStep);
    // The result is 1 when filled, 2 when the page belongs to another site, and 0 for any other
    // outcome. This export always uses SiteCheck::Ask.
    return result == keyward::FillResult::Filled ? 1 : result == keyward::FillResult::OtherSite ? 2 : 0;
  });
}

KW_API void KwListLogins(KwString* names, KwString* ids, KwString* addresses, const char* page_address,
                         const char* database_path, const char* user_key, int user_id) {
  GuardVoidExport("KwListLogins", [&] {
    // The texts start from what the caller's strings already hold, so matches are appended. For
    // example, with empty strings and logins a (id 5) and b (id 9), names becomes "\t\n\ra\t\n\rb"
    // and ids becomes ",5,9". Each address ends in a newline.
    std::string namesText = keyward::Read(names), idsText = keyward::Read(ids), addressText;
    try {
      keyward::db::Database db = keyward::db::Database::Reused(keyward::PathOrCurrent(Arg(database_path)));
      for (const auto& entry : keyward::db::FindLogins(db, Arg(page_address), Arg(user_key), user_id)) {
        namesText += "\t\n\r" + entry.name;
        idsText += "," + std::to_string(entry.objectId);
        addressText += entry.address + "\n";
      }
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwListLogins");
    }
    keyward::Assign(names, std::move(namesText));
    keyward::Assign(ids, std::move(idsText));
    keyward::Assign(addresses, std::move(addressText));
  });
}

KW_API int KwFillLogin(KwWebBrowser* browser, int object_id, const char* database_path, const char* user_key,
                       int submit) {
  return GuardExport("KwFillLogin", 0, [&] {
    const keyward::FillResult result = keyward::FillLogin(
        browser, object_id, Arg(database_path), Arg(user_key), submit != 0, keyward::SiteCheck::Ask);
    // Uses the same result codes as KwFillWebFormStep.
    return result == keyward::FillResult::Filled ? 1 : result == keyward::FillResult::OtherSite ? 2 : 0;
  });
}

KW_API void GetCurrentWebForms(KwString* names, KwString* ids, const char* page_address,
                               const char* database_path) {
  GuardVoidExport("GetCurrentWebForms", [&] {
    // The strings' current contents are passed to GetCurrentWebForms, and whatever it leaves is
    // written back.
    std::string namesText = keyward::Read(names), idsText = keyward::Read(ids);
    keyward::GetCurrentWebForms(namesText, idsText, Arg(page_address), Arg(database_path));
    keyward::Assign(names, std::move(namesText));
    keyward::Assign(ids, std::move(idsText));
  });
}

KW_API void GetWebFormURL(int object_id, KwString* address, const char* database_path) {
  GuardVoidExport("GetWebFormURL", [&] {
    // The caller's current text goes in, and the text GetWebFormURL leaves is written back.
    std::string text = keyward::Read(address);
    keyward::GetWebFormURL(object_id, text, Arg(database_path));
    keyward::Assign(address, std::move(text));
  });
}

KW_API void GetWebFormAction(int* action, int object_id, int user_id, const char* database_path) {
  GuardVoidExport("GetWebFormAction", [&] {
    // A null action pointer skips the lookup.
    if (action != nullptr) keyward::GetWebFormAction(*action, object_id, user_id, Arg(database_path));
  });
}

KW_API void SetWebFormAction(int action, int object_id, int user_id, const char* database_path) {
  GuardVoidExport("SetWebFormAction",
                  [&] { keyward::SetWebFormAction(action, object_id, user_id, Arg(database_path)); });
}

KW_API int KwSaveWebFormPage(const char* database_path, const char* user_key, int user_id,
                             const char* html_file, const char* name, const char* address, int folder_id) {
  return GuardExport("KwSaveWebFormPage", -1, [&] {
    const auto page = keyward::webforms::LoadHtmlPage(Arg(html_file), Arg(address));
    // Returns -1 when the HTML file cannot be loaded; otherwise it returns SaveNewWebForm's result
    // unchanged.
    if (!page) return -1;
    return keyward::SaveNewWebForm(&page->browser(), Arg(name), Arg(address), folder_id, Arg(database_path),
                                   Arg(user_key), user_id);
  });
}

KW_API int KwOverwriteWebFormPage(const char* database_path, const char* user_key, int user_id,
                                  const char* html_file, int object_id, const char* address) {
  return GuardExport("KwOverwriteWebFormPage", 0, [&] {
    const auto page = keyward::webforms::LoadHtmlPage(Arg(html_file), Arg(address));
    if (!page) return 0;
    // Returns 1 only when the overwrite reports success, and 0 when loading or overwriting fails.
    return keyward::OverwriteWebForm(&page->browser(), object_id, Arg(address), Arg(database_path),
                                     Arg(user_key), user_id)
               ? 1
               : 0;
  });
}

KW_API int KwListWebForms(const char* database_path, const char* address, KwString* lines) {
  return GuardExport("KwListWebForms", 0, [&] {
    try {
      keyward::db::Database db = keyward::db::Database::Reused(keyward::PathOrCurrent(Arg(database_path)));
      std::string text;
      for (const auto& entry :
           keyward::db::FindWebForms(db, Arg(address), keyward::CurrentSession().userKey)) {
        text += std::to_string(entry.objectId) + "\t" + keyward::EscapeLineValue(entry.name) + "\n";
      }
      // lines is written only after the whole list has been read. After a database error it keeps
      // its old contents, and the function returns 0.
      keyward::Assign(lines, std::move(text));
      return 1;
    } catch (const keyward::db::DbException& e) {
      keyward::ReportDbError(keyward::ReportForm::DatabaseError, e, " in proc. KwListWebForms.");
      return 0;
    }
  });
}

KW_API int KwFillWebFormPage(const char* database_path, const char* user_key, int object_id,
                             const char* html_file, const char* page_address, const char* out_file,
                             int submit, int any_site, KwString* submitted) {
  return GuardExport("KwFillWebFormPage", 0, [&] {
    const auto page = keyward::webforms::LoadHtmlPage(Arg(html_file), Arg(page_address));
    if (!page) return 0;
    const keyward::FillResult result =
        keyward::FillWebForm(&page->browser(), object_id, Arg(database_path), Arg(user_key), submit != 0,
                             any_site != 0 ? keyward::SiteCheck::Skip : keyward::SiteCheck::Refuse);
    // For another site, 2 is returned before the output file is written. Every other result writes
    // the page and can return 1 even when nothing was filled.
    if (result == keyward::FillResult::OtherSite) return 2;
    if (!keyward::webforms::WriteHtmlFile(Arg(out_file), page->Html())) {
      keyward::ShowMessage("Cannot write the page " + Arg(out_file) + ".");
      return 0;
    }
    std::string forms;
    // Submitted forms come first, separated by commas, followed by pressed buttons as "button N".
    // Forms 0 and 2 with button 3 give "0,2,button 3", and button 3 alone gives "button 3".
    for (int form : page->browser().SubmittedForms())
      forms += (forms.empty() ? "" : ",") + std::to_string(form);
    for (int button : page->browser().PressedButtons())
      forms += (forms.empty() ? "button " : ",button ") + std::to_string(button);
    keyward::Assign(submitted, std::move(forms));
    return 1;
  });
}

}  // extern "C"
