#pragma once
// The host program's commands.
#include <string>
#include <vector>

#include "host/library.h"

namespace host {

using Args = std::vector<std::string>;

// Thrown for bad arguments: main prints the usage and exits 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Command {
  const char* name;
  const char* usage;  // the arguments, for the usage text
  const char* help;
  int (*run)(const Library& lib, const Args& args);
};

const std::vector<Command>& Commands();

int RunVersion(const Library& lib, const Args& args);
int RunFolder(const Library& lib, const Args& args);
int RunNew(const Library& lib, const Args& args);
int RunLogOn(const Library& lib, const Args& args);
int RunUserAdd(const Library& lib, const Args& args);
int RunPasswd(const Library& lib, const Args& args);
int RunEdit(const Library& lib, const Args& args);
int RunCapture(const Library& lib, const Args& args);
int RunForms(const Library& lib, const Args& args);
int RunFill(const Library& lib, const Args& args);
int RunSave(const Library& lib, const Args& args);
int RunWebForms(const Library& lib, const Args& args);

// The settings file of the programs: settings home + the product's folder.
std::string SettingsFilePath(const Library& lib);

// A log-on through OpenDB: with a user id, the password is read (terminal or
// standard input) and tried as that user's key first.
struct Session {
  OutString key;
  int userId;
  bool ok;
  int rights[KW_RIGHTS_COUNT];
};
Session LogOn(const Library& lib, const std::string& file, int user, bool passwordStdin);
int RunInfo(const Library& lib, const Args& args);

// The main job: the default database in the documents folder (made from the
// database image on first use) and its summary.
int RunDefaultDatabase(const Library& lib);

// Writes the database image to path (".zorvik" added when it has no
// extension); refuses an existing file unless forced. Returns the path.
std::string WriteNewDatabase(std::string path, bool force);

// Parses a whole decimal int or throws UsageError.
int ParseIntArg(const std::string& text, const char* what);

}  // namespace host
