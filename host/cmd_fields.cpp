// An object's fields from the command line:
//   keyward fields FILE ID [--reveal]
//   keyward totp FILE ID      its one-time code now, and the seconds left
//   keyward totp FILE ID --set-stdin   stores the secret read from standard input
// Logs on first, as `keyward logon` does. Secret values print as a mask
// unless --reveal asks for them.
#include <unistd.h>

#include <cstdio>

#include "host/commands.h"
#include "host/password_input.h"
#include "platform/secure_memory.h"

namespace host {

int RunFields(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const int id = args.PositionalInt(1, "object id");
  const Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  OutString lines(lib);
  if (!lib.Find<KwListObjectFieldsFn>("KwListObjectFields")(file.c_str(), session.key.str().c_str(), id,
                                                            args.IsSet("reveal") ? 1 : 0, lines.get()) ||
      lib.ReportedAnError()) {
    return 1;
  }
  std::fputs(lines.str().c_str(), stdout);
  return 0;
}

int RunOneTimeCode(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const int id = args.PositionalInt(1, "object id");
  const Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  if (args.IsSet("set-stdin")) {
    // The secret comes after the password line, never on the command line.
    std::string secret = ReadSecretLine(STDIN_FILENO);
    const int stored = lib.Find<KwSetObjectOneTimeCodeFn>("KwSetObjectOneTimeCode")(
        file.c_str(), session.key.str().c_str(), session.userId, session.rights, id, secret.c_str());
    platform::WipeString(secret);
    return stored == 1 && !lib.ReportedAnError() ? 0 : 1;
  }
  OutString code(lib);
  int secondsLeft = 0;
  if (!lib.Find<KwObjectOneTimeCodeFn>("KwObjectOneTimeCode")(file.c_str(), session.key.str().c_str(), id, 0,
                                                              code.get(), &secondsLeft) ||
      lib.ReportedAnError()) {
    return 1;
  }
  std::printf("%s\t%d\n", code.str().c_str(), secondsLeft);
  return 0;
}

}  // namespace host
