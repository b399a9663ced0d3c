// Exports of the options subsystem.
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/options/edit_comments_dlg.h"
#include "keyward/keyward.h"

extern "C" KW_API void RunEditCommentsDlg(int* result, KwString* text) {
  keyward::GuardVoidExport(
      "RunEditCommentsDlg",
      [&] {
        std::string value = keyward::Read(text);
        const int answer = keyward::RunEditComments(value);
        keyward::Assign(result, answer);
        if (answer == 1) keyward::Assign(text, value);
      },
      [&] { keyward::Assign(result, 2); });
}
