// keyward logon, keyward useradd, keyward passwd
#include <cstdio>

#include "host/commands.h"
#include "host/password_input.h"

namespace host {

Session LogOn(const Library& lib, const std::string& file, int user, bool passwordStdin) {
  Session session{OutString(lib), 0, false, {}};
  int useGiven = 0;
  if (user != 0) {
    // The typed password is handed in as the key of the given user; when it
    // does not confirm, the log-on dialog takes over.
    std::string password =
        PasswordSource(passwordStdin).Read("Password for user " + std::to_string(user) + ": ");
    lib.Find<decltype(&KwStringSet)>("KwStringSet")(session.key.get(),
                                                    password.empty() ? "NULL" : password.c_str());
    Wipe(password);
    session.userId = user;
    useGiven = 1;
  }
  int result = 0;
  lib.Find<KwOpenDBFn>("OpenDB")(file.c_str(), session.key.get(), &session.userId, &result, useGiven,
                                 session.rights);
  // OpenDB logs the user on even when the upgrade after the check failed:
  // the report says so, and nothing more is done on that file.
  session.ok = result == 1 && !lib.ReportedAnError();
  return session;
}

Session LogOnFor(const Library& lib, const std::string& file, const Args& args) {
  Session session = LogOn(lib, file, args.IntValue("user", "user id", 0), args.IsSet("password-stdin"));
  if (!session.ok) std::fprintf(stderr, "keyward: log-on failed\n");
  return session;
}

int RunLogOn(const Library& lib, const Args& args) {
  const Session session = LogOnFor(lib, args.Positional(0), args);
  if (!session.ok) return 1;
  std::printf("logged on as user %d\n", session.userId);
  return 0;
}

int RunUserAdd(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const std::string& name = args.Positional(1);
  const Session session = LogOn(lib, file, args.IntValue("user", "user id", 0), args.IsSet("password-stdin"));
  if (!session.ok) {
    std::fprintf(stderr, "keyward: log-on failed; no user was added\n");
    return 1;
  }
  std::string password = PasswordSource(args.IsSet("password-stdin")).ReadNew("Password for " + name + ": ");
  const int id = lib.Find<KwAddUserFn>("KwAddUser")(file.c_str(), session.userId, session.key.str().c_str(),
                                                    name.c_str(), password.c_str());
  Wipe(password);
  if (id <= 0 || lib.ReportedAnError()) return 1;
  std::printf("added user %d\n", id);
  return 0;
}

int RunPasswd(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const int user = args.IntValue("user", "user id", 1);
  PasswordSource source(args.IsSet("password-stdin"));
  std::string current = source.Read("Current password of user " + std::to_string(user) + ": ");
  std::string next = source.ReadNew("New password: ");
  const int ok =
      lib.Find<KwChangePasswordFn>("KwChangePassword")(file.c_str(), user, current.c_str(), next.c_str());
  Wipe(current);
  Wipe(next);
  if (!ok || lib.ReportedAnError()) return 1;
  std::printf("password of user %d changed\n", user);
  return 0;
}

}  // namespace host
