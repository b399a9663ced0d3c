// keyward upgrade-encryption: a database moved to the newest encryption.
#include <cstdio>
#include <sstream>
#include <vector>

#include "host/commands.h"
#include "host/password_input.h"

namespace host {
namespace {

// One user entry parsed from the lines that KwGetAuthVersion writes.
struct LogOnUser {
  int id;
  std::string name;
};

// Expects lines of the form "id<TAB>name"; lines without a tab are skipped, and std::stoi throws
// if the id part is not a number.
std::vector<LogOnUser> ParseUsers(const std::string& lines) {
  std::vector<LogOnUser> users;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    users.push_back({std::stoi(line.substr(0, tab)), line.substr(tab + 1)});
  }
  return users;
}

// A backup copy before the file changes (made also when backups are off).
bool MakeCopyFirst(const Library& lib, const std::string& file) {
  OutString copy(lib);
  // The backup is made before any change; if it fails, KwUpgradeEncryption is never called and ok
  // stays 0.
  if (lib.Find<KwBackUpBeforeChangeFn>("KwBackUpBeforeChange")(file.c_str(), copy.get()) != 1 ||
      lib.ReportedAnError()) {
    return false;
  }
  std::printf("backup copy: %s\n", copy.str().c_str());
  return true;
}

}  // namespace

int RunUpgradeEncryption(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  if (!FileExists(file)) throw std::runtime_error(file + ": no such file");
  OutString lines(lib);
  // 0 means the version could not be read; 3 is already the newest, so nothing is asked or copied.
  const int version = lib.Find<KwGetAuthVersionFn>("KwGetAuthVersion")(file.c_str(), lines.get());
  if (version == 0 || lib.ReportedAnError()) return 1;
  if (version == 3) {
    std::printf("%s already uses the newest encryption (version 3)\n", file.c_str());
    return 0;
  }
  const std::vector<LogOnUser> users = ParseUsers(lines.str());
  // Every user who may log on keeps logging on with their own password: each
  // is asked for it (--user ID asks that user first).
  const int first = args.IntValue("user", "user id", 0);
  PasswordSource source(args.IsSet("password-stdin"));
  std::vector<int> ids;
  std::vector<std::string> passwords;
  auto ask = [&](const LogOnUser& user) {
    ids.push_back(user.id);
    passwords.push_back(
        source.Read("Password of " + user.name + " (user " + std::to_string(user.id) + "): "));
  };
  // Two passes put the user matching --user first, then every other user in listing order; ids and
  // passwords grow together, so index i of each belongs to the same user.
  for (const LogOnUser& user : users) {
    if (user.id == first) ask(user);
  }
  for (const LogOnUser& user : users) {
    if (user.id != first) ask(user);
  }
  int ok = 0;
  if (MakeCopyFirst(lib, file)) {
    std::vector<const char*> texts;
    // These pointers point into passwords and stay valid only until the wipe below, so the call
    // must come before it.
    for (const std::string& password : passwords) texts.push_back(password.c_str());
    ok = lib.Find<KwUpgradeEncryptionFn>("KwUpgradeEncryption")(file.c_str(), static_cast<int>(ids.size()),
                                                                ids.data(), texts.data());
  }
  // The passwords are wiped whether or not the backup or upgrade succeeded.
  for (std::string& password : passwords) Wipe(password);
  if (ok != 1 || lib.ReportedAnError()) {
    std::fprintf(stderr, "keyward: %s was not changed\n", file.c_str());
    return 1;
  }
  std::printf("%s now uses encryption version 3\n", file.c_str());
  return 0;
}

}  // namespace host
