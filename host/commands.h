#pragma once
// The host program's commands.
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/database_file.h"
#include "host/library.h"

namespace host {

struct Command;

// Thrown for bad arguments: main prints the usage and exits 2.
struct UsageError : std::runtime_error {
  explicit UsageError(const std::string& what, const Command* command = nullptr)
      : std::runtime_error(what), command(command) {}
  // Whose usage to show; nullptr: the command being run, if any.
  const Command* command;
};

// An option a command accepts: "--name VALUE", or a bare flag when valueName
// is empty. One-letter names are written "-o".
struct CommandOption {
  const char* name;
  const char* valueName;
  const char* help;
  bool required = false;
};

// A positional argument, in the order given on the command line. Optional
// ones come last.
struct CommandArgument {
  const char* name;
  const char* help;
  bool optional = false;
};

// A command line after its command: the positional arguments in order and the
// options given. Arguments pass through as the bytes typed.
class Args {
 public:
  Args() = default;
  Args(std::vector<std::string> positional, std::map<std::string, std::string> values,
       std::vector<std::string> flags);

  const std::string& Positional(size_t index) const { return positional_.at(index); }
  size_t PositionalCount() const { return positional_.size(); }
  // The positional argument as an int; throws UsageError when it is not one.
  int PositionalInt(size_t index, const char* what) const;

  bool IsSet(const std::string& option) const;
  // The option's value; "" when it was not given.
  std::string Value(const std::string& option) const;
  // The option's value as an int, or fallback when it was not given; throws
  // UsageError when it is not a whole number.
  int IntValue(const std::string& option, const char* what, int fallback) const;

 private:
  std::vector<std::string> positional_;
  std::map<std::string, std::string> values_;
  std::vector<std::string> flags_;
};

struct Command {
  const char* name;
  const char* help;
  std::vector<CommandArgument> arguments;
  std::vector<CommandOption> options;
  int (*run)(const Library& lib, const Args& args);
};

const std::vector<Command>& Commands();

// What a command line asks for once parsed.
struct Invocation {
  enum class Kind { MainJob, Help, Version, Run } kind = Kind::MainJob;
  const Command* command = nullptr;  // Run, and Help for a command's help
  Args args;
};

// Parses the whole command line (argv[0] included) against the command table.
// Throws UsageError for an unknown command or option, a missing value or
// argument, or one too many.
Invocation ParseCommandLine(int argc, char** argv);

// The help texts: the program's (with the list of commands) and a command's
// (its arguments and options).
std::string ProgramHelp();
std::string CommandHelp(const Command& command);
// "keyward NAME ARGS [options]", with the required options spelled out.
std::string Synopsis(const Command& command);
// One line per command: synopsis, then what it does.
std::string CommandList();

int RunVersion(const Library& lib, const Args& args);
int RunFolder(const Library& lib, const Args& args);
int RunNew(const Library& lib, const Args& args);
int RunUpgradeEncryption(const Library& lib, const Args& args);
int RunInfo(const Library& lib, const Args& args);
int RunLogOn(const Library& lib, const Args& args);
int RunUserAdd(const Library& lib, const Args& args);
int RunPasswd(const Library& lib, const Args& args);
int RunEdit(const Library& lib, const Args& args);
int RunCapture(const Library& lib, const Args& args);
int RunForms(const Library& lib, const Args& args);
int RunFill(const Library& lib, const Args& args);
int RunSave(const Library& lib, const Args& args);
int RunWebForms(const Library& lib, const Args& args);
int RunFields(const Library& lib, const Args& args);
int RunOneTimeCode(const Library& lib, const Args& args);
int RunFiles(const Library& lib, const Args& args);
int RunPutFile(const Library& lib, const Args& args);
int RunGetFile(const Library& lib, const Args& args);
int RunGenerate(const Library& lib, const Args& args);
int RunProperties(const Library& lib, const Args& args);
int RunOptionsCommand(const Library& lib, const Args& args);
int RunOpen(const Library& lib, const Args& args);
int RunBackup(const Library& lib, const Args& args);
int RunRestore(const Library& lib, const Args& args);
int RunImport(const Library& lib, const Args& args);
int RunExport(const Library& lib, const Args& args);
int RunWipe(const Library& lib, const Args& args);
int RunReport(const Library& lib, const Args& args);

void PrintVersion();

// A log-on through OpenDB: with a user id, the password is read (terminal or
// standard input) and tried as that user's key first. ok only when OpenDB
// logged the user on and the library reported no error on the way (a failed
// upgrade, for one).
struct Session {
  OutString key;
  int userId;
  bool ok;
  int rights[KW_RIGHTS_COUNT];
};
Session LogOn(const Library& lib, const std::string& file, int user, bool passwordStdin);

// The log-on of a command's --user and --password-stdin; says so on stderr
// when it fails.
Session LogOnFor(const Library& lib, const std::string& file, const Args& args);

// The main job: the default database in the documents folder (made from the
// database image on first use) and its summary.
int RunDefaultDatabase(const Library& lib);

// Parses a whole decimal int or throws UsageError.
int ParseIntArg(const std::string& text, const char* what);

}  // namespace host
