// Exports of the password generator.
#include <stdexcept>
#include <string>

#include "core/frame/app.h"
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "core/frame/session.h"
#include "core/tools/password_generator.h"
#include "core/tools/password_generator_dlg.h"
#include "keyward/keyward.h"

// result is 2 when the GUI cannot be started, and the second lambda given to the guard also
// answers 2.
extern "C" KW_API void RunPasswordGenerator(const char* settings_path, KwString* password, int* result,
                                            int free_standing) {
  keyward::GuardVoidExport(
      "RunPasswordGenerator",
      [&] {
        const std::string settingsPath = keyward::Arg(settings_path);
        // The session's settings path is set before the GUI and dialog run, so they use the
        // caller's settings file.
        keyward::CurrentSession().settingsPath = settingsPath;
        if (!keyward::CPasswordManagerDLLApp::Instance().EnsureGui()) {
          keyward::Assign(result, 2);
          return;
        }
        std::string text;
        // result is what the dialog returns; password is assigned whatever text the dialog left,
        // even an empty one.
        keyward::Assign(result, keyward::RunPasswordGeneratorDialog(settingsPath, free_standing != 0, text));
        keyward::Assign(password, std::move(text));
      },
      [&] { keyward::Assign(result, 2); });
}

extern "C" KW_API int KwGeneratePasswords(const char* settings_path, int count, KwString* lines) {
  return keyward::GuardExport("KwGeneratePasswords", -1, [&] {
    // The count is checked before any settings are read; the invalid_argument goes to the guard,
    // whose failure value here is -1.
    if (count < 1 || count > KW_MAX_GENERATED_PASSWORDS) {
      throw std::invalid_argument("a count of passwords outside 1 to " +
                                  std::to_string(KW_MAX_GENERATED_PASSWORDS));
    }
    const keyward::GeneratorSettings settings = keyward::LoadGeneratorSettings(keyward::Arg(settings_path));
    // 0 means nothing can be generated, with no set selected or a length of 0, and lines is left
    // as it was.
    if (keyward::CharacterPool(settings).empty() || keyward::GeneratorLength(settings.length) == 0) return 0;
    std::string text;
    // Each password is drawn on its own and ended by a newline, so lines holds count lines.
    for (int i = 0; i < count; ++i) text += keyward::GeneratePassword(settings) + "\n";
    keyward::Assign(lines, std::move(text));
    return count;
  });
}
