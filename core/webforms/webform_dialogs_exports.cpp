// Exports of the web form dialogs.
#include <algorithm>

#include "core/db/event_log.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "core/webforms/html_page.h"
#include "core/webforms/save_webform_dlg.h"
#include "core/webforms/webforms_dlg.h"
#include "keyward/keyward.h"

namespace {

// The session of a web form dialog: what it was handed, and the database's
// own event log switches.
void SetDialogSession(const char* database_path, const char* user_key, int user_id, const int* rights) {
  // The session is stored first because the log settings are loaded from the same database path.
  // Events written by the dialog then follow that database's own switches, not those left by an
  // earlier call.
  keyward::StoreCallSession(keyward::Arg(database_path), keyward::Arg(user_key), user_id, rights);
  keyward::CurrentSession().logSettings = keyward::LoadLogSettings(keyward::Arg(database_path), "");
}

}  // namespace

// If the first lambda throws, the guard runs the second one. That sets code and object id to -1
// and address to empty, so the caller never reads outputs that were left unset.
extern "C" KW_API void RunWebFormsDlg(int* code, int* object_id, const char* database_path,
                                      const char* settings_path, const char* user_key, int user_id,
                                      const int* rights, KwString* address) {
  keyward::GuardVoidExport(
      "RunWebFormsDlg",
      [&] {
        SetDialogSession(database_path, user_key, user_id, rights);
        // Only this dialog sets the settings path; it is set after SetDialogSession and before the
        // dialog runs.
        keyward::CurrentSession().settingsPath = keyward::Arg(settings_path);
        // The dialog's choice is copied field by field into the three out parameters only after
        // the dialog returns.
        const keyward::WebFormsChoice choice = keyward::RunWebForms();
        keyward::Assign(code, choice.code);
        keyward::Assign(object_id, choice.objectId);
        keyward::Assign(address, choice.address);
      },
      [&] {
        keyward::Assign(code, -1);
        keyward::Assign(object_id, -1);
        keyward::Assign(address, "");
      });
}

extern "C" KW_API void RunSaveWebForm(int* result, const char* title, const char* address,
                                      const char* database_path, const char* user_key, int user_id,
                                      KwWebBrowser* browser, const int* rights) {
  // A failure anywhere in the dialog leaves result as 0, the same value the guard uses when it
  // catches an error.
  keyward::GuardVoidExport(
      "RunSaveWebForm",
      [&] {
        SetDialogSession(database_path, user_key, user_id, rights);
        keyward::Assign(result,
                        keyward::RunSaveWebFormDialog(keyward::Arg(title), keyward::Arg(address), browser));
      },
      [&] { keyward::Assign(result, 0); });
}

// Works like RunSaveWebForm, except that step_target is passed to the dialog so a single step of
// the web form can be saved.
extern "C" KW_API void KwRunSaveWebFormStep(int* result, const char* title, const char* address,
                                            const char* database_path, const char* user_key, int user_id,
                                            KwWebBrowser* browser, const int* rights, int step_target) {
  keyward::GuardVoidExport(
      "KwRunSaveWebFormStep",
      [&] {
        SetDialogSession(database_path, user_key, user_id, rights);
        keyward::Assign(result, keyward::RunSaveWebFormDialog(keyward::Arg(title), keyward::Arg(address),
                                                              browser, step_target));
      },
      [&] { keyward::Assign(result, 0); });
}

// Returns 0 when the HTML file cannot be loaded or when the guard catches a failure. The session
// is set only once a page has loaded.
extern "C" KW_API int KwRunSaveWebFormPage(const char* database_path, const char* user_key, int user_id,
                                           const int* rights, const char* html_file, const char* address,
                                           const char* title) {
  return keyward::GuardExport("KwRunSaveWebFormPage", 0, [&] {
    const auto page = keyward::webforms::LoadHtmlPage(keyward::Arg(html_file), keyward::Arg(address));
    if (!page) return 0;
    SetDialogSession(database_path, user_key, user_id, rights);
    // The page object owns the browser whose address is passed here. It lives until the lambda
    // returns, so it outlasts the dialog run.
    return keyward::RunSaveWebFormDialog(keyward::Arg(title), keyward::Arg(address), &page->browser());
  });
}
