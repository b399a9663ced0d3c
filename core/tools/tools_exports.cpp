// Exports of the typing and generating tools.
#include "core/frame/app.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/tools/secure_keyboard_dlg.h"
#include "core/tools/super_paste_dlg.h"
#include "core/tools/wipe_file.h"
#include "keyward/keyward.h"
#include "platform/text.h"

// Does nothing when EnsureGui reports no user interface.
extern "C" KW_API void WipeFile(void) {
  keyward::GuardVoidExport("WipeFile", [] {
    if (keyward::CPasswordManagerDLLApp::Instance().EnsureGui()) keyward::RunWipeFile();
  });
}

extern "C" KW_API int KwWipeNamedFile(const char* path, int show_progress) {
  return keyward::GuardExport("KwWipeNamedFile", 0, [&] {
    // The progress window is used only when the caller asks for it and a user interface can be
    // started. The file is always wiped without a confirmation question.
    const bool progress = show_progress != 0 && keyward::CPasswordManagerDLLApp::Instance().EnsureGui();
    return keyward::WipeNamedFile(keyward::Arg(path), false, !progress) ? 1 : 0;
  });
}

extern "C" KW_API void GetSecureKeyboard(KwString* text) {
  keyward::GuardVoidExport("GetSecureKeyboard", [&] {
    if (!keyward::CPasswordManagerDLLApp::Instance().EnsureGui()) return;
    QString value = platform::DecodeText(keyward::Read(text));
    // The text is written back only when RunSecureKeyboard returns true; otherwise the caller's
    // text stays as it was.
    if (keyward::RunSecureKeyboard(value)) keyward::Assign(text, platform::EncodeText(value));
  });
}

extern "C" KW_API void RunSuperPasteDlg(int* result, KwString* template_text, int object_id,
                                        const char* database_path) {
  keyward::GuardVoidExport(
      "RunSuperPasteDlg",
      [&] {
        // Without a user interface the result is 2, the Cancel value, and template_text is left
        // untouched. The second callable passed to GuardVoidExport sets 2 as well.
        if (!keyward::CPasswordManagerDLLApp::Instance().EnsureGui()) {
          keyward::Assign(result, 2);
          return;
        }
        std::string text = keyward::Read(template_text);
        keyward::Assign(result, keyward::RunSuperPaste(text, object_id, keyward::Arg(database_path)));
        // Written back whatever the dialog returned, since RunSuperPaste keeps the box's text on
        // Cancel too.
        keyward::Assign(template_text, std::move(text));
      },
      [&] { keyward::Assign(result, 2); });
}
