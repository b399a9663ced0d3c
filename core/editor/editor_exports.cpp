// Exports of the object editor.
#include <algorithm>

#include "core/crypto/encryption.h"
#include "core/db/event_log.h"
#include "core/db/field_ids.h"
#include "core/db/objects.h"
#include "core/editor/choose_icon_dlg.h"
#include "core/editor/template_dlg.h"
#include "core/frame/app.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "keyward/keyward.h"

// Opens the icon chooser starting from *icon, or from -1 when icon is null. The choice goes to
// *icon, and *confirmed becomes 1 only when the user confirms.
extern "C" KW_API void RunChooseIconDlg(int* icon, const KwImageList* images, int no_icon_disabled,
                                        int* confirmed) {
  keyward::GuardVoidExport(
      "RunChooseIconDlg",
      [&] {
        // Cleared first, so a GUI that cannot start, a cancel, or the error path all leave
        // confirmed at 0.
        keyward::Assign(confirmed, 0);
        if (!keyward::CPasswordManagerDLLApp::Instance().EnsureGui()) return;
        int choice = icon ? *icon : -1;
        if (keyward::RunChooseIcon(choice, images, no_icon_disabled != 0)) {
          keyward::Assign(icon, choice);
          keyward::Assign(confirmed, 1);
        }
      },
      [&] { keyward::Assign(confirmed, 0); });
}

extern "C" KW_API void RunObjectWebForm(int* result, const char* database_path, const char* settings_path,
                                        const char* user_key, int user_id, int folder_id, int* object_id,
                                        const int* rights, int is_new, int template_id, int* changed,
                                        const int* log_settings) {
  keyward::GuardVoidExport(
      "RunObjectWebForm",
      [&] {
        // The call's arguments become the current session before the editor runs, so the editor
        // works on this database, key, user and rights.
        keyward::StoreCallSession(keyward::Arg(database_path), keyward::Arg(user_key), user_id, rights);
        keyward::Session& session = keyward::CurrentSession();
        session.settingsPath = keyward::Arg(settings_path);
        // A null log_settings keeps the session's values; otherwise exactly kLogSettingsCount
        // values are read from it.
        if (log_settings != nullptr) {
          std::copy(log_settings, log_settings + keyward::kLogSettingsCount, session.logSettings.begin());
        }
        const keyward::EditorOutcome outcome =
            keyward::RunObjectEditor(template_id, object_id ? *object_id : -1, is_new, folder_id);
        keyward::Assign(result, outcome.result);
        keyward::Assign(object_id, outcome.objectId);
        keyward::Assign(changed, outcome.changed);
      },
      [&] {
        // On the error path only result and changed are cleared; object_id keeps what the caller
        // passed.
        keyward::Assign(result, 0);
        keyward::Assign(changed, 0);
      });
}

extern "C" KW_API int KwGetLogSettings(const char* database_path, int* log_settings) {
  return keyward::GuardExport("KwGetLogSettings", 0, [&] {
    const keyward::LogSettingsRecord record = keyward::LoadLogSettings(keyward::Arg(database_path), "");
    // The caller's buffer must hold the whole record. A null buffer skips the copy, but 1 is still
    // returned.
    if (log_settings != nullptr) std::copy(record.begin(), record.end(), log_settings);
    return 1;
  });
}

extern "C" KW_API int KwGetObjectTemplate(const char* database_path, int object_id) {
  return keyward::GuardExport("KwGetObjectTemplate", -1, [&] {
    const std::string marker = keyward::GetObjectFieldValue(object_id, keyward::kFieldTemplateMarker,
                                                            keyward::Arg(database_path), "");
    // No marker gives -1; otherwise the result is the integer at the start of the stored text.
    return marker.empty() ? -1 : keyward::ParseLeadingInt(marker);
  });
}
