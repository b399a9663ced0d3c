// keyward: the host program. Loads libkeyward.so from its own folder and
// calls its exports; scripts and tests use it as their way in.
#include <cstdio>
#include <utility>

#include "host/commands.h"
#include "host/password_input.h"
#include "host/window/desktop.h"
#include "platform/core_dumps.h"

namespace host {
namespace {

// Options shared by every command that logs on first.
const CommandOption kUser{"user", "ID",
                          "Log on as this user, with the password typed (or read with --password-stdin)."};
// An empty value name makes this a flag. These shared definitions are copied into each command
// entry that lists them.
const CommandOption kPasswordStdin{
    "password-stdin", "", "Read passwords from standard input, one per line, instead of the terminal."};
// FILE is required (optional defaults to false), and it comes first in every command entry that
// lists it.
const CommandArgument kFile{"FILE", "The password database."};

}  // namespace

// The table makes FILE required and USERID optional, so index 0 always exists and index 1 exists
// only when a user was given.
int RunOpen(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  // The display is checked before the file, so a run without a display fails with exit 1 and a
  // message, without touching the file.
  if (!WindowDisplayAvailable()) {
    std::fprintf(stderr, "keyward: open needs a display\n");
    return 1;
  }
  // Thrown as a plain error, so main prints it and exits 1 without showing the usage.
  if (!FileExists(file)) throw std::runtime_error(file + ": no such file");
  DesktopStart start{file, std::nullopt, std::nullopt};
  // With USERID given, the key is read from standard input when --key-stdin is set; otherwise it
  // comes from BrowserKeyFor on the same file and user.
  if (args.PositionalCount() > 1) {
    // A USERID that is not a number throws UsageError with no command attached, and main then
    // shows this command's usage from the invocation.
    start.userId = args.PositionalInt(1, "user id");
    // Moved, never copied, into the start: the window wipes it once used.
    if (args.IsSet("key-stdin")) {
      start.userKey = KeyOfLine(PasswordSource(true).Read(""));
    } else {
      start.userKey = BrowserKeyFor(file, *start.userId);
    }
  } else if (args.IsSet("key-stdin")) {
    throw UsageError("--key-stdin needs a USERID");
  }
  // RunDesktop's exit code becomes the command's result; Run turns a 0 into 1 if the library
  // reported an error.
  return RunDesktop(lib, std::move(start));
}

// The table is built on the first call and never changed afterwards, so Invocation::command and
// UsageError::command, which point into it, stay valid. Each entry holds the name, the help text,
// the positional arguments in order, the options and the function that runs the command. A true
// fourth field makes an option required or an argument optional.
const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"version", "Print the program's version.", {}, {}, RunVersion},
      {"folder",
       "Print a special folder.",
       {{"ID", "The folder: 28 settings home, 5 documents."}},
       {},
       RunFolder},
      {"new",
       "Create a password database from the empty database.",
       {{"FILE", "The new database; \".zorvik\" is added to a name without an extension."}},
       {{"force", "", "Overwrite an existing file."},
        {"auth-version", "V",
         "3 (the default): a random database key, values sealed with authentication, passwords hashed "
         "with Argon2id. 1: the empty database as it is, for programs that read only the old format."}},
       RunNew},
      {"upgrade-encryption",
       "Move a database to the newest encryption (version 3), after a backup copy; every user who may "
       "log on is asked for their password, and keeps it.",
       {kFile},
       {{"user", "ID", "The user asked first."}, kPasswordStdin},
       RunUpgradeEncryption},
      {"info", "Print a database's version, counts and parameters.", {kFile}, {}, RunInfo},
      {"logon", "Log on (and upgrade an old database).", {kFile}, {kUser, kPasswordStdin}, RunLogOn},
      {"useradd",
       "Log on, then add a user (the new user's password is typed twice, or read as the next line).",
       {kFile, {"NAME", "The new user's name."}},
       {kUser, kPasswordStdin},
       RunUserAdd},
      {"edit",
       "Open the object editor: on a new object (--template T --new) or on object N (--id N).",
       {kFile},
       {{"template", "T",
         "The template of the new object: 1 note, 2 login, 3 credit card, 4 bank account, 5 contact, "
         "6 e-mail account, 7 web form, 8 cell phone, 9 FTP server, or one the file adds."},
        {"new", "", "Make a new object of --template."},
        {"folder", "F", "The folder of the new object (1 when not given)."},
        {"id", "N", "The object to edit."},
        kUser,
        kPasswordStdin},
       RunEdit},
      {"capture",
       "Save a page's forms as a new web form (--name), or into an existing one (--id).",
       {kFile, {"PAGE.html", "The page, saved as an HTML file."}},
       {{"url", "URL", "The address the page was shown at.", true},
        {"name", "NAME", "The name of the new web form."},
        {"folder", "ID", "The folder of the new web form (1 when not given)."},
        {"id", "ID", "The web form to capture into."},
        kUser,
        kPasswordStdin},
       RunCapture},
      {"forms",
       "List the web forms stored for a page address.",
       {kFile, {"URL", "The page address; \"\" lists every web form."}},
       {kUser, kPasswordStdin},
       RunForms},
      {"fill",
       "Fill a page shown at --url from a web form and write the filled page, readable by its owner only; a "
       "page of another site only with --any-site.",
       {kFile, {"ID", "The web form."}, {"PAGE.html", "The page, saved as an HTML file."}},
       {{"url", "URL", "The address the page was loaded from.", true},
        {"any-site", "", "Fill even when the web form belongs to another site."},
        {"submit", "", "Submit every form after filling it."},
        {"o", "OUT.html", "Where the filled page goes (PAGE.html.filled.html when not given)."},
        kUser,
        kPasswordStdin},
       RunFill},
      {"save",
       "The save web form dialog on a page.",
       {kFile, {"PAGE.html", "The page, saved as an HTML file."}},
       {{"url", "URL", "The address the page was shown at.", true},
        {"title", "T", "The page's title."},
        kUser,
        kPasswordStdin},
       RunSave},
      {"webforms",
       "The web forms manager; prints the chosen operation.",
       {kFile},
       {kUser, kPasswordStdin},
       RunWebForms},
      {"properties",
       "The database properties dialog; prints OK or Cancel.",
       {kFile},
       {{"read-only", "", "Only show the properties."}, kUser, kPasswordStdin},
       RunProperties},
      {"fields",
       "Print an object's fields, one \"name<TAB>value\" a line; secret values as a mask unless --reveal.",
       {kFile, {"ID", "The object."}},
       {{"reveal", "", "Print secret values (passwords, PINs) in clear."}, kUser, kPasswordStdin},
       RunFields},
      {"totp",
       "Print the one-time code of an object's \"totp\" field and the seconds it holds: "
       "\"CODE<TAB>SECONDS\"; with --set-stdin, store the secret instead.",
       {kFile, {"ID", "The object."}},
       {{"set-stdin", "",
         "Read an otpauth://totp/ address or a Base32 secret as a line from standard input (after the "
         "password line) and store it as the object's one-time code secret."},
        kUser,
        kPasswordStdin},
       RunOneTimeCode},
      {"files",
       "List the files stored for an object: file id, name, size and date.",
       {kFile, {"ID", "The object."}},
       {kUser, kPasswordStdin},
       RunFiles},
      {"put-file",
       "Store a file for an object; prints its file id.",
       {kFile, {"ID", "The object."}, {"PATH", "The file to store."}},
       {kUser, kPasswordStdin},
       RunPutFile},
      {"get-file",
       "Write a stored file into a folder under its stored name.",
       {kFile, {"FILEID", "The stored file."}, {"DIR", "The folder."}},
       {{"force", "", "Replace a file of that name in the folder."}, kUser, kPasswordStdin},
       RunGetFile},
      {"passwd",
       "Change a user's password: the current one, then the new one (typed twice, or the next line).",
       {kFile},
       {{"user", "ID", "The user whose password changes (1 when not given)."}, kPasswordStdin},
       RunPasswd},
      {"generate",
       "The password generator; prints the password it hands back. With --print: passwords from the "
       "generator's stored settings, without the dialog.",
       {{"N", "With --print: how many passwords, one per line (1 to 1000; 1 when not given).", true}},
       {{"print", "", "Print generated passwords instead of showing the dialog."}},
       RunGenerate},
      {"options",
       "Show the options sheet; with --file, its User Management page edits that database.",
       {},
       {{"file", "FILE", "The open password database (logs on first)."},
        {"backup", "", "Show the backup page alone."},
        kUser,
        kPasswordStdin},
       RunOptionsCommand},
      {"open",
       "Open the main window on the database (needs a display). With USERID: log on as that user with "
       "the browser's log-on on the same file, or with the key read from standard input.",
       {kFile, {"USERID", "The user to log on as.", true}},
       {{"key-stdin", "", "Read the user key (\"NULL\" for an empty key) as a line from standard input."}},
       RunOpen},
      {"backup",
       "Write a backup copy of a database into the backup folder (BackUp settings); prints its path.",
       {kFile},
       {},
       RunBackup},
      {"restore",
       "Copy a backup to a new database file (an existing file is never replaced).",
       {{"BACKUP", "The backup copy (.bzorvik)."}, {"NEWFILE", "The new database file."}},
       {},
       RunRestore},
      {"import",
       "Import the logins of another program's export file and print what was imported, left out as a "
       "duplicate, or refused (with its line).",
       {kFile, {"EXPORT", "A Chromium or Firefox CSV export, a grouped CSV or a JSON vault export."}},
       {{"format", "F", "chromium, firefox, grouped-csv or vault-json (recognised when not given)."},
        {"folder", "NAME", "The folder the logins go to, made under the root when missing."},
        kUser,
        kPasswordStdin},
       RunImport},
      {"export",
       "Write every login to a new file, readable by its owner only, as a grouped CSV "
       "(Group,Title,Username,Password,URL,Notes,TOTP) with every password in the clear; only for a user "
       "who sees every folder.",
       {kFile, {"OUT", "The new file (an existing one is never replaced)."}},
       {{"format", "F", "csv, the only one.", true}, kUser, kPasswordStdin},
       RunExport},
      {"report",
       "Print the password health report: how many of the objects you see have a weak password (below 60 "
       "bit), one used by other objects too, one unchanged for a year, or are expired or expire within 30 "
       "days, each count followed by the objects' names; never a password.",
       {kFile},
       {kUser, kPasswordStdin},
       RunReport},
      {"wipe",
       "Overwrite a file as often as the \"wipecount\" setting says (3 when not set), then delete it: "
       "for a plain export once it is used.",
       {{"PATH", "The file to wipe."}},
       {},
       RunWipe},
  };
  return commands;
}

namespace {

// With no command: the main window where a display shows it; otherwise the
// default database's summary, then the commands.
int MainJob(const Library& lib) {
  // With a display the window takes over and nothing is printed. Without one, the summary and the
  // command list go to standard output.
  if (WindowDisplayAvailable()) return RunDesktop(lib, DesktopStart{});
  PrintVersion();
  // The summary's result becomes the exit code, and the command list is printed even when the
  // summary failed.
  const int rc = RunDefaultDatabase(lib);
  std::printf("commands:\n%s", CommandList().c_str());
  return rc;
}

// Prints to stderr the command's synopsis, such as "usage: keyward info FILE", or the general form
// when no command is known.
int Usage(const Command* command) {
  if (command != nullptr) {
    std::fprintf(stderr, "usage: %s\n'keyward %s --help' shows its arguments and options.\n",
                 Synopsis(*command).c_str(), command->name);
  } else {
    std::fprintf(stderr, "usage: keyward COMMAND [ARGS]\n'keyward --help' lists the commands.\n");
  }
  // Exit code 2 keeps usage errors apart from a command's own failure, which exits 1.
  return 2;
}

// Help and version return before the library is loaded, so they work even when libkeyward.so is
// missing or cannot load.
int Run(const Invocation& invocation) {
  switch (invocation.kind) {
    case Invocation::Kind::Help:
      // A Help invocation with a command, from "keyward NAME --help", prints that command's help;
      // without a command it prints the program's help.
      std::printf("%s",
                  invocation.command ? CommandHelp(*invocation.command).c_str() : ProgramHelp().c_str());
      return 0;
    case Invocation::Kind::Version:
      PrintVersion();
      return 0;
    case Invocation::Kind::MainJob:
    case Invocation::Kind::Run:
      break;
  }
  // The library is loaded here, once per run. A load failure throws std::runtime_error, which main
  // reports with exit 1.
  const Library lib;
  // run is reached only for Run, and ParseCommandLine sets the command whenever it returns that
  // kind.
  const int rc = invocation.kind == Invocation::Kind::MainJob ? MainJob(lib)
                                                              : invocation.command->run(lib, invocation.args);
  // A command whose own work failed never exits 0, even where it did not
  // look: what the library reported is already on screen.
  return rc == 0 && lib.ReportedAnError() ? 1 : rc;
}

}  // namespace
}  // namespace host

// The exit code is what Run returns, 2 for a usage error, or 1 for any other exception.
int main(int argc, char** argv) {
  // Before anything can hold a key, whatever the database's version.
  platform::ForbidCoreDumps();
  using namespace host;
  // Declared outside the try so that the catch can still name the parsed command when the error
  // came from running it.
  const Command* command = nullptr;
  try {
    const Invocation invocation = ParseCommandLine(argc, argv);
    // Set before Run, so a UsageError thrown by the command's own code with no command attached
    // still shows this command's usage.
    command = invocation.command;
    return Run(invocation);
  } catch (const UsageError& e) {
    std::fprintf(stderr, "keyward: %s\n", e.what());
    // A parse error names its command in the exception. An error raised before the command was
    // found carries none and leaves command null, which gives the general usage.
    return Usage(e.command != nullptr ? e.command : command);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "keyward: %s\n", e.what());
    // Library load failures, missing exports and the commands' own runtime errors end here,
    // printed without the usage.
    return 1;
  }
}
