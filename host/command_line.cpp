// The command line, read with QCommandLineParser in two steps: the program's
// own options and the command's name, then the rest against that command's
// entry in the table (its arguments and options).
#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "host/commands.h"

namespace host {
namespace {

// Arguments cross as Latin-1, one character per byte, so that a file name
// that is not valid UTF-8 comes back byte for byte.
QString FromBytes(const std::string& bytes) {
  // Latin-1 maps each byte 0 to 255 to the code point of the same value, so FromBytes and ToBytes
  // are exact inverses for any byte string: byte 0xE9 becomes U+00E9 and comes back as 0xE9.
  return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string ToBytes(const QString& text) {
  // Every character that FromBytes makes fits in Latin-1, so a word from argv comes back
  // unchanged. The parser's own help and error texts are turned into bytes the same way.
  const QByteArray bytes = text.toLatin1();
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

// A one-letter name takes a single dash, so "o" gives "-o" and "force" gives "--force", as
// QCommandLineParser spells them.
std::string Dashed(const std::string& name) { return (name.size() == 1 ? "-" : "--") + name; }

// These are function-local statics, made on first use, so the same option objects are added to a
// parser and later tested with isSet on that parser.
const QCommandLineOption& HelpOption() {
  static const QCommandLineOption help(QStringList{"h", "help"}, "Show this help.");
  return help;
}

const QCommandLineOption& VersionOption() {
  static const QCommandLineOption version(QStringList{"version"}, "Print the program's version.");
  return version;
}

// Without a Qt application object the parser calls the program
// "<executable_name>"; the host makes none, since the library makes its own
// GUI application when a dialog needs one.
std::string HelpText(const QCommandLineParser& parser, const std::string& program) {
  // Only the first occurrence is replaced, with the name the caller passes: "keyward" for the
  // program or "keyward NAME" for a command.
  std::string text = ToBytes(parser.helpText());
  const std::string placeholder = "<executable_name>";
  const auto at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), program);
  return text;
}

void SetUpProgram(QCommandLineParser& parser) {
  parser.setApplicationDescription(
      "The password manager's program: keeps passwords, web logins, contacts and other records in an\n"
      "encrypted password database (.zorvik) that several users may share.\n"
      "With no command and a display: the main window on the default database (or the file given with\n"
      "'keyward open FILE'). Without a display: the version, the default database's summary and the\n"
      "commands. With a command: that command, for scripts and terminals (below).");
  parser.addOption(HelpOption());
  parser.addOption(VersionOption());
  // Words stop being read as options at COMMAND. In "keyward logon db --user 2", --user stays
  // among the positional words for the second parse, while "keyward --help logon" still asks for
  // the program's help.
  parser.addPositionalArgument("COMMAND", "The command to run (below).", "COMMAND [ARGS]");
  // Everything after the command's name is the command's.
  parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
}

void SetUpCommand(QCommandLineParser& parser, const Command& command) {
  parser.setApplicationDescription(command.help);
  parser.addOption(HelpOption());
  for (const CommandOption& option : command.options) {
    // A required option is only marked in the help text here, because the parser does not enforce
    // it; ParseCommandArgs checks it after parsing.
    const QString help = QString(option.help) + (option.required ? " (required)" : "");
    // An empty valueName makes a flag that takes no value. A non-empty one makes the option demand
    // a value, and the parser reports an error when it is missing.
    parser.addOption(*option.valueName
                         ? QCommandLineOption(QString(option.name), help, QString(option.valueName))
                         : QCommandLineOption(QString(option.name), help));
  }
  for (const CommandArgument& argument : command.arguments) {
    // The third argument is the syntax shown in the usage line: bracketed for an optional
    // argument, or empty so that the parser shows the name itself.
    parser.addPositionalArgument(argument.name, argument.help,
                                 argument.optional ? QString("[%1]").arg(argument.name) : QString());
  }
}

// Searches linearly for an exact name. The pointer returned points into the static table of
// Commands(), so it stays valid for the rest of the run.
const Command* FindCommand(const std::string& name) {
  for (const Command& command : Commands()) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

// This is the second parse. words is the program parser's positional list, starting with the
// command's name and holding everything after it, so options given after the name are read here
// against this command's options.
Args ParseCommandArgs(const Command& command, QStringList words, bool& helpAsked) {
  const std::string name = command.name;
  QCommandLineParser parser;
  SetUpCommand(parser, command);
  // The first word is overwritten because QCommandLineParser drops it as the program's own name.
  // Without this, the command's name itself would be skipped correctly, but the help and error
  // texts would show the bare command name instead of "keyward NAME".
  words[0] = FromBytes("keyward " + name);  // the parser skips the first word
  // Unknown options and missing option values fail here. The error carries the command, so main
  // prints that command's usage.
  if (!parser.parse(words)) throw UsageError(name + ": " + ToBytes(parser.errorText()), &command);
  helpAsked = parser.isSet(HelpOption());
  // Help wins over everything else: no argument or required-option check runs, so "keyward fill
  // --help" works without FILE, ID or --url.
  if (helpAsked) return {};

  const QStringList given = parser.positionalArguments();
  const auto expected = static_cast<qsizetype>(command.arguments.size());
  const auto required = std::count_if(command.arguments.begin(), command.arguments.end(),
                                      [](const CommandArgument& argument) { return !argument.optional; });
  // Optional arguments come last in the table, so arguments[given.size()] is the first required
  // one missing. For "fill", which has three required arguments, a call giving only FILE names ID.
  if (given.size() < required) {
    throw UsageError(name + ": " + command.arguments[static_cast<size_t>(given.size())].name + " is missing",
                     &command);
  }
  // With expected = 2 and three words given, given[2] is the first extra word, and the message
  // names it.
  if (given.size() > expected) {
    throw UsageError(name + ": unexpected argument " + ToBytes(given[expected]), &command);
  }
  std::vector<std::string> positional;
  for (const QString& word : given) positional.push_back(ToBytes(word));

  std::map<std::string, std::string> values;
  std::vector<std::string> flags;
  for (const CommandOption& option : command.options) {
    const QString optionName(option.name);
    // The option is looked up by its name string, which the parser matches to the option added in
    // SetUpCommand.
    if (!parser.isSet(optionName)) {
      if (option.required) throw UsageError(name + ": " + Dashed(option.name) + " is required", &command);
      continue;
    }
    // Options with a value go into values and flags go into flags. For a repeated option, value()
    // returns the last one given.
    if (*option.valueName) {
      values[option.name] = ToBytes(parser.value(optionName));
    } else {
      flags.push_back(option.name);
    }
  }
  return Args(std::move(positional), std::move(values), std::move(flags));
}

}  // namespace

Args::Args(std::vector<std::string> positional, std::map<std::string, std::string> values,
           std::vector<std::string> flags)
    : positional_(std::move(positional)), values_(std::move(values)), flags_(std::move(flags)) {}

// Throws UsageError for text that is not a number. Positional throws std::out_of_range through
// vector::at when index is past the end.
int Args::PositionalInt(size_t index, const char* what) const { return ParseIntArg(Positional(index), what); }

// Returns true for an option given with a value or as a flag; an option given with an empty value
// still counts as set.
bool Args::IsSet(const std::string& option) const {
  return values_.count(option) > 0 || std::find(flags_.begin(), flags_.end(), option) != flags_.end();
}

// Returns an empty string both when the option is absent and when it was given an empty value;
// IsSet tells the two apart.
std::string Args::Value(const std::string& option) const {
  const auto found = values_.find(option);
  return found == values_.end() ? std::string() : found->second;
}

// The fallback is returned as it is, without parsing, while a given value is parsed strictly.
int Args::IntValue(const std::string& option, const char* what, int fallback) const {
  const auto found = values_.find(option);
  return found == values_.end() ? fallback : ParseIntArg(found->second, what);
}

int ParseIntArg(const std::string& text, const char* what) {
  // errno is cleared first because strtol sets it only on overflow; an ERANGE left over from an
  // earlier call would otherwise reject a good number.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // For "" strtol reads nothing and leaves *end at '\0', so the empty check is needed. Trailing
  // text as in "12x" or "1.5" fails the *end test. On a 64-bit long, "3000000000" parses but fails
  // the int32 range test. strtol accepts leading spaces and a sign.
  if (text.empty() || *end != '\0' || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
    throw UsageError(std::string("bad ") + what + ": " + text);
  }
  return static_cast<int>(value);
}

Invocation ParseCommandLine(int argc, char** argv) {
  Invocation invocation;
  // With only argv[0] there is nothing to parse, and the default Invocation is MainJob with no
  // command.
  if (argc < 2) return invocation;
  QStringList words;
  // argv[0] is kept as the first word because the parser skips it.
  for (int i = 0; i < argc; ++i) words << FromBytes(argv[i]);

  QCommandLineParser program;
  SetUpProgram(program);
  // An error here, such as an unknown option before the command ("keyward --bogus"), carries no
  // command, so main prints the general usage.
  if (!program.parse(words)) throw UsageError(ToBytes(program.errorText()));
  // Help and version are checked before the command is looked up, so "keyward --version logon db"
  // prints the version and ignores the rest.
  if (program.isSet(HelpOption())) {
    invocation.kind = Invocation::Kind::Help;
    return invocation;
  }
  if (program.isSet(VersionOption())) {
    invocation.kind = Invocation::Kind::Version;
    return invocation;
  }
  // rest starts with the command's name; the options after it were kept as plain words by the mode
  // set in SetUpProgram.
  const QStringList rest = program.positionalArguments();
  if (rest.isEmpty()) throw UsageError("no command given");
  const std::string name = ToBytes(rest[0]);
  invocation.command = FindCommand(name);
  if (invocation.command == nullptr) throw UsageError("unknown command " + name);

  bool helpAsked = false;
  // A failing second parse throws with the command attached. When helpAsked is set, the result is
  // Help with command set, which Run prints as that command's help.
  invocation.args = ParseCommandArgs(*invocation.command, rest, helpAsked);
  invocation.kind = helpAsked ? Invocation::Kind::Help : Invocation::Kind::Run;
  return invocation;
}

// For "fill" this builds "keyward fill FILE ID PAGE.html --url URL [options]": the arguments in
// table order, then each required option with its value name.
std::string Synopsis(const Command& command) {
  std::string text = std::string("keyward ") + command.name;
  for (const CommandArgument& argument : command.arguments)
    text += argument.optional ? std::string(" [") + argument.name + "]" : std::string(" ") + argument.name;
  bool optional = false;
  for (const CommandOption& option : command.options) {
    if (option.required) {
      text += " " + Dashed(option.name) + (*option.valueName ? std::string(" ") + option.valueName : "");
    } else {
      optional = true;
    }
  }
  // "[options]" is added once when any option is optional, which includes the shared --user and
  // --password-stdin.
  return optional ? text + " [options]" : text;
}

// Commands appear in table order, each synopsis followed by its help on the next line, indented by
// six spaces.
std::string CommandList() {
  std::string text;
  for (const Command& command : Commands())
    text += "  " + Synopsis(command) + "\n      " + command.help + "\n";
  return text;
}

std::string ProgramHelp() {
  QCommandLineParser program;
  SetUpProgram(program);
  // The parser's own help covers only --help, --version and COMMAND, so the command list is
  // appended from the table.
  return HelpText(program, "keyward") + "\nCommands:\n" + CommandList() +
         "\n'keyward COMMAND --help' shows a command's arguments and options.\n";
}

std::string CommandHelp(const Command& command) {
  QCommandLineParser parser;
  SetUpCommand(parser, command);
  // The help is built on a fresh parser set up exactly as for parsing, so it lists the same
  // options and arguments that are accepted.
  return HelpText(parser, std::string("keyward ") + command.name);
}

}  // namespace host
