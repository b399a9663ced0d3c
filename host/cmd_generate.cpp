// keyward generate [--print [N]]
#include <cstdio>
#include <string>

#include "host/commands.h"

namespace host {

int RunGenerate(const Library& lib, const Args& args) {
  const bool print = args.IsSet("print");
  // N is accepted only with --print; the dialog path always hands back one password.
  if (!print && args.PositionalCount() > 0) throw UsageError("generate: N goes with --print");
  int count = 1;
  if (args.PositionalCount() > 0) {
    count = args.PositionalInt(0, "count");
    // Counts outside 1 to KW_MAX_GENERATED_PASSWORDS are usage errors; no password is generated.
    if (count < 1 || count > KW_MAX_GENERATED_PASSWORDS) {
      throw UsageError("generate: N must be 1 to " + std::to_string(KW_MAX_GENERATED_PASSWORDS));
    }
  }
  const std::string settingsPath = SettingsFilePath(lib);
  if (settingsPath.empty() || lib.ReportedAnError()) return 1;

  if (print) {
    OutString lines(lib);
    // A negative count is an error; 0 means the settings allow no password, which is reported
    // separately.
    const int made =
        lib.Find<KwGeneratePasswordsFn>("KwGeneratePasswords")(settingsPath.c_str(), count, lines.get());
    if (made < 0 || lib.ReportedAnError()) return 1;
    if (made == 0) {
      std::fprintf(stderr,
                   "keyward: the generator's settings make no password (no character class, or a length "
                   "of 0)\n");
      return 1;
    }
    std::fputs(lines.str().c_str(), stdout);
    return 0;
  }

  // Whatever the dialog showed when it was cancelled stays unsaid: only a
  // password handed back with OK is printed, and only on stdout.
  OutString password(lib);
  int result = 0;
  // The password comes back through password, and result is set to 1 only on OK.
  lib.Find<KwRunPasswordGeneratorFn>("RunPasswordGenerator")(settingsPath.c_str(), password.get(), &result,
                                                             0);
  if (lib.ReportedAnError()) return 1;
  // OK with an empty password is treated the same as no choice.
  if (result != 1 || password.str().empty()) {
    std::fprintf(stderr, "keyward: no password chosen\n");
    return 1;
  }
  std::printf("%s\n", password.str().c_str());
  return 0;
}

}  // namespace host
