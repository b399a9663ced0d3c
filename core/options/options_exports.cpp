// Exports of the options subsystem.
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "core/options/edit_comments_dlg.h"
#include "core/options/options_pages.h"
#include "keyward/keyward.h"

// Reads the caller's text, opens the comment editor on a copy and stores its answer in result; the
// second lambda given to the guard stores 2 in result instead.
extern "C" KW_API void RunEditCommentsDlg(int* result, KwString* text) {
  keyward::GuardVoidExport(
      "RunEditCommentsDlg",
      [&] {
        std::string value = keyward::Read(text);
        const int answer = keyward::RunEditComments(value);
        keyward::Assign(result, answer);
        // Only an answer of 1 copies the edited text back, so any other answer leaves the caller's
        // text as it was.
        if (answer == 1) keyward::Assign(text, value);
      },
      [&] { keyward::Assign(result, 2); });
}

// Opens the sheet with the Backup page alone; no call session is stored first.
extern "C" KW_API void RunOptionsBackUp(void) {
  keyward::GuardVoidExport("RunOptionsBackUp", [] { keyward::RunBackUpOptionsSheet(); });
}

extern "C" KW_API void RunOptions(const char* database_path, const char* user_key, int user_id) {
  keyward::GuardVoidExport("RunOptions", [&] {
    // The caller's database path, key and user id are stored as the call session before the full
    // sheet runs; the fourth argument is null.
    keyward::StoreCallSession(keyward::Arg(database_path), keyward::Arg(user_key), user_id, nullptr);
    keyward::RunOptionsSheet();
  });
}
