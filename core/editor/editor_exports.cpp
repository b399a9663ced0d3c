// Exports of the object editor.
#include "core/editor/choose_icon_dlg.h"
#include "core/frame/app.h"
#include "core/frame/kwstring.h"
#include "keyward/keyward.h"

extern "C" KW_API void RunChooseIconDlg(int* icon, const KwImageList* images, int no_icon_disabled,
                                        int* confirmed) {
  CPasswordManagerDLLApp::Instance();
  keyward::Assign(confirmed, 0);
  if (!CPasswordManagerDLLApp::Instance().EnsureGui()) return;
  int choice = icon ? *icon : -1;
  if (keyward::RunChooseIcon(choice, images, no_icon_disabled != 0)) {
    keyward::Assign(icon, choice);
    keyward::Assign(confirmed, 1);
  }
}
