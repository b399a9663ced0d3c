// keyward logon, keyward useradd, keyward passwd
#include <cstdio>

#include "host/commands.h"
#include "host/password_input.h"

namespace host {
namespace {

struct LogOnOptions {
  std::string file;
  std::vector<std::string> positional;
  int user = 0;  // 0: not given
  bool passwordStdin = false;
};

LogOnOptions ParseLogOnOptions(const Args& args, size_t positional, const char* command) {
  LogOnOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--user" && i + 1 < args.size()) {
      o.user = ParseIntArg(args[++i], "user id");
    } else if (args[i] == "--password-stdin") {
      o.passwordStdin = true;
    } else if (!args[i].empty() && args[i][0] == '-') {
      throw UsageError(std::string(command) + ": unknown option " + args[i]);
    } else if (o.file.empty()) {
      o.file = args[i];
    } else {
      o.positional.push_back(args[i]);
    }
  }
  if (o.file.empty() || o.positional.size() != positional) {
    throw UsageError(std::string(command) + ": wrong arguments");
  }
  return o;
}

}  // namespace

Session LogOn(const Library& lib, const std::string& file, int user, bool passwordStdin) {
  Session session{OutString(lib), 0, false, {}};
  int useGiven = 0;
  if (user != 0) {
    // The typed password is handed in as the key of the given user; when it
    // does not confirm, the log-on dialog takes over.
    std::string password = PasswordSource(passwordStdin).Read("Password for user " + std::to_string(user) + ": ");
    lib.Find<decltype(&KwStringSet)>("KwStringSet")(session.key.get(), password.empty() ? "NULL" : password.c_str());
    Wipe(password);
    session.userId = user;
    useGiven = 1;
  }
  int result = 0;
  lib.Find<KwOpenDBFn>("OpenDB")(file.c_str(), session.key.get(), &session.userId, &result, useGiven,
                                 session.rights);
  session.ok = result == 1;
  return session;
}

int RunLogOn(const Library& lib, const Args& args) {
  const LogOnOptions o = ParseLogOnOptions(args, 0, "logon");
  const Session session = LogOn(lib, o.file, o.user, o.passwordStdin);
  if (!session.ok) {
    std::printf("log-on failed\n");
    return 1;
  }
  std::printf("logged on as user %d\n", session.userId);
  return 0;
}

int RunUserAdd(const Library& lib, const Args& args) {
  const LogOnOptions o = ParseLogOnOptions(args, 1, "useradd");
  const Session session = LogOn(lib, o.file, o.user, o.passwordStdin);
  if (!session.ok) {
    std::printf("log-on failed; no user was added\n");
    return 1;
  }
  std::string password = PasswordSource(o.passwordStdin).ReadNew("Password for " + o.positional[0] + ": ");
  const int id = lib.Find<KwAddUserFn>("KwAddUser")(o.file.c_str(), session.userId, session.key.str().c_str(),
                                                    o.positional[0].c_str(), password.c_str());
  Wipe(password);
  if (id <= 0) return 1;
  std::printf("added user %d\n", id);
  return 0;
}

int RunPasswd(const Library& lib, const Args& args) {
  const LogOnOptions o = ParseLogOnOptions(args, 0, "passwd");
  const int user = o.user == 0 ? 1 : o.user;
  PasswordSource source(o.passwordStdin);
  std::string current = source.Read("Current password of user " + std::to_string(user) + ": ");
  std::string next = source.ReadNew("New password: ");
  const int ok = lib.Find<KwChangePasswordFn>("KwChangePassword")(o.file.c_str(), user, current.c_str(), next.c_str());
  Wipe(current);
  Wipe(next);
  if (!ok) return 1;
  std::printf("password of user %d changed\n", user);
  return 0;
}

}  // namespace host
