// An object's fields from the command line:
//   keyward fields FILE ID [--reveal]
// Logs on first, as `keyward logon` does. Secret values print as a mask
// unless --reveal asks for them.
#include <cstdio>

#include "host/commands.h"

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

}  // namespace host
