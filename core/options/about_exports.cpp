// Exports of the About box, help, version and e-mail services.
#include <cstdint>

#include "core/frame/app.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/options/about_dlg.h"
#include "core/options/app_version.h"
#include "core/options/email.h"
#include "core/options/help.h"
#include "keyward/keyward.h"

// The argument is ignored: RunAbout reads the versions of the files in the library's folder
// itself.
extern "C" KW_API void RunAboutDlg(const char* /*unused*/) {
  keyward::GuardVoidExport("RunAboutDlg", [] { keyward::RunAbout(); });
}

// Returns 1 and fills each non-null out pointer when the named file carries a version note, else
// 0. For example, a note of 3, 2, 17, 0 gives *major 3, *minor 2, *third 17, *fourth 0.
extern "C" KW_API int GetAppVersion(uint16_t* major, uint16_t* minor, uint16_t* third, uint16_t* fourth,
                                    const char* file_name) {
  return keyward::GuardExport("GetAppVersion", 0, [&] {
    const auto version = keyward::ReadAppVersion(keyward::Arg(file_name));
    // A name with a folder part, a missing file or a file without the note lands here, and no out
    // value is written, so callers keep what they held.
    if (!version) return 0;
    if (major) *major = version->major;
    if (minor) *minor = version->minor;
    if (third) *third = version->third;
    if (fourth) *fourth = version->fourth;
    return 1;
  });
}

extern "C" KW_API void OpenHelpFile(int context) {
  keyward::GuardVoidExport("OpenHelpFile", [&] {
    // A host without a GUI of its own: the desktop opens pages only for a
    // GUI application.
    keyward::CPasswordManagerDLLApp::Instance().EnsureGui();
    keyward::ShowHelpContext(context);
  });
}

extern "C" KW_API void SendEmail(void* /*owner_window*/, const char* recipient, const char* subject,
                                 const char* body, const char* const* attachments) {
  keyward::GuardVoidExport("SendEmail", [&] {
    // The attachment list starts empty and is filled by the loop below.
    keyward::EmailMessage message{keyward::Arg(recipient), keyward::Arg(subject), keyward::Arg(body), {}};
    // attachments is a null-terminated array of paths. A null array means no attachments, and
    // entries after the first null are never read.
    for (const char* const* path = attachments; path != nullptr && *path != nullptr; ++path) {
      message.attachments.push_back(*path);
    }
    keyward::SendEmailMessage(message);
  });
}
