// keyward: the host program. Loads libkeyward.so from its own folder and
// calls its exports; scripts and tests use it as their way in.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/commands.h"

namespace host {

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"version", "", "print the program's version", RunVersion},
      {"folder", "ID", "print a special folder (28 settings home, 5 documents)", RunFolder},
      {"new", "FILE [--force]", "create a password database", RunNew},
      {"info", "FILE", "print a database's version, counts and parameters", RunInfo},
      {"logon", "FILE [--user ID --password-stdin]", "log on (and upgrade an old database)", RunLogOn},
      {"useradd", "FILE NAME [--user ID] [--password-stdin]", "log on, then add a user", RunUserAdd},
      {"edit", "FILE (--template T --new [--folder F] | --id N) [--user ID --password-stdin]",
       "open the object editor (contacts 5, web forms 7)", RunEdit},
      {"capture", "FILE PAGE.html --url URL (--name NAME [--folder ID] | --id ID)",
       "save a page's forms as a new web form, or into an existing one", RunCapture},
      {"forms", "FILE URL", "list the web forms stored for a page address (\"\" lists all)", RunForms},
      {"fill", "FILE ID PAGE.html --url URL [--any-site] [--submit] [-o OUT.html]",
       "fill a page shown at URL from a web form into OUT.html (default PAGE.html.filled.html); a page of "
       "another site only with --any-site",
       RunFill},
      {"save", "FILE PAGE.html --url URL [--title T]", "the save web form dialog on a page", RunSave},
      {"webforms", "FILE", "the web forms manager; prints the chosen operation", RunWebForms},
      {"passwd", "FILE [--user ID] [--password-stdin]", "change a user's password (user 1 by default)", RunPasswd},
  };
  return commands;
}

int ParseIntArg(const std::string& text, const char* what) {
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
    throw UsageError(std::string("bad ") + what + ": " + text);
  }
  return static_cast<int>(value);
}

namespace {

void PrintCommands(FILE* out) {
  for (const auto& c : Commands()) {
    std::string line = std::string("  keyward ") + c.name + (*c.usage ? " " : "") + c.usage;
    std::fprintf(out, "%s\n      %s\n", line.c_str(), c.help);
  }
}

int Usage() {
  std::fprintf(stderr, "usage: keyward COMMAND [ARGS]\n");
  PrintCommands(stderr);
  return 2;
}

// With no command: the default database's summary, then the commands.
int MainJob(const Library& lib) {
  RunVersion(lib, {});
  const int rc = RunDefaultDatabase(lib);
  std::printf("commands:\n");
  PrintCommands(stdout);
  return rc;
}

}  // namespace
}  // namespace host

int main(int argc, char** argv) {
  using namespace host;
  try {
    const Library lib;
    if (argc < 2) return MainJob(lib);
    const std::string name = argv[1];
    for (const auto& command : Commands()) {
      if (name == command.name) return command.run(lib, Args(argv + 2, argv + argc));
    }
    std::fprintf(stderr, "keyward: unknown command %s\n", name.c_str());
    return Usage();
  } catch (const UsageError& e) {
    std::fprintf(stderr, "keyward: %s\n", e.what());
    return Usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keyward: %s\n", e.what());
    return 1;
  }
}
