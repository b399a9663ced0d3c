// Exports of the web form dialogs.
#include <algorithm>

#include "core/db/event_log.h"
#include "core/frame/app.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "core/webforms/webforms_dlg.h"
#include "keyward/keyward.h"

extern "C" KW_API void RunWebFormsDlg(int* code, int* object_id, const char* database_path, const char* settings_path,
                                      const char* user_key, int user_id, const int* rights, KwString* address) {
  CPasswordManagerDLLApp::Instance();
  keyward::Session& session = keyward::CurrentSession();
  session.databasePath = keyward::Arg(database_path);
  session.settingsPath = keyward::Arg(settings_path);
  session.userKey = keyward::Arg(user_key);
  session.userId = user_id;
  if (rights != nullptr) std::copy(rights, rights + keyward::kRightsCount, session.rights.begin());
  session.logSettings = keyward::LoadLogSettings(session.databasePath, "");
  const keyward::WebFormsChoice choice = keyward::RunWebForms();
  keyward::Assign(code, choice.code);
  keyward::Assign(object_id, choice.objectId);
  keyward::Assign(address, choice.address);
}
