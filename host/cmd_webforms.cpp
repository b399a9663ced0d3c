// Web forms from the command line, on pages read from HTML files:
//   keyward capture FILE PAGE.html --url URL --name NAME [--folder ID]
//   keyward capture FILE PAGE.html --id ID --url URL
//   keyward forms FILE URL
//   keyward fill FILE ID PAGE.html --url URL [--any-site] [--submit] [-o OUT.html]
//   keyward save FILE PAGE.html --url URL [--title T]
//   keyward webforms FILE
// Each logs on first, as `keyward logon` does.
#include <cstdio>
#include <sstream>

#include "host/commands.h"

namespace host {
namespace {

std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char c = text[++i];
      out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

int RunCapture(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const std::string& page = args.Positional(1);
  const std::string url = args.Value("url");
  // Exactly one of --name or --id is required; giving both or neither throws.
  if (args.IsSet("name") == args.IsSet("id")) throw UsageError("capture needs either --name or --id");
  const int folder = args.IntValue("folder", "folder id", 1);
  // Stays 0 unless --id is given; it is used only on the overwrite path.
  const int existing = args.IntValue("id", "object id", 0);
  const Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  // The key is copied once because both the overwrite call and the save call below need it.
  const std::string key = session.key.str();
  if (args.IsSet("id")) {
    // With --id, the page overwrites the existing web form; --name and --folder are not used on
    // this path.
    if (!lib.Find<KwOverwriteWebFormPageFn>("KwOverwriteWebFormPage")(
            file.c_str(), key.c_str(), session.userId, page.c_str(), existing, url.c_str()) ||
        lib.ReportedAnError()) {
      return 1;
    }
    std::printf("captured into web form %d\n", existing);
    return 0;
  }
  // With --name, a new web form is saved in the given folder (default 1); a negative id means
  // failure.
  const int id = lib.Find<KwSaveWebFormPageFn>("KwSaveWebFormPage")(file.c_str(), key.c_str(), session.userId,
                                                                    page.c_str(), args.Value("name").c_str(),
                                                                    url.c_str(), folder);
  if (id < 0 || lib.ReportedAnError()) return 1;
  std::printf("saved web form %d\n", id);
  return 0;
}

int RunForms(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  OutString lines(lib);
  // The second positional argument is the URL whose web forms are listed.
  if (!lib.Find<KwListWebFormsFn>("KwListWebForms")(file.c_str(), args.Positional(1).c_str(), lines.get()) ||
      lib.ReportedAnError()) {
    return 1;
  }
  std::istringstream in(lines.str());
  for (std::string line; std::getline(in, line);) {
    const auto tab = line.find('\t');
    // Each line is an id, a tab, then an escaped name; only the name part is unescaped before
    // printing.
    std::printf("%s\t%s\n", line.substr(0, tab).c_str(), Unescape(line.substr(tab + 1)).c_str());
  }
  return 0;
}

int RunFill(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const int id = args.PositionalInt(1, "object id");
  const std::string& page = args.Positional(2);
  // The filled page holds passwords: never printed, written to a file of its
  // owner's only.
  const std::string out = args.IsSet("o") ? args.Value("o") : page + ".filled.html";
  const Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  OutString submitted(lib);
  // The submit and any-site flags are passed as 1 or 0; submitted receives the forms that were
  // submitted.
  const int result = lib.Find<KwFillWebFormPageFn>("KwFillWebFormPage")(
      file.c_str(), session.key.str().c_str(), id, page.c_str(), args.Value("url").c_str(), out.c_str(),
      args.IsSet("submit") ? 1 : 0, args.IsSet("any-site") ? 1 : 0, submitted.get());
  // 2 means the page belongs to another site; after the message the code falls through to exit 1.
  if (result == 2)
    std::fprintf(stderr, "not filled: the page is on another site (--any-site fills it anyway)\n");
  if (result != 1 || lib.ReportedAnError()) return 1;
  std::printf("filled %s\n", out.c_str());
  // An empty submitted string prints "none".
  std::printf("forms submitted: %s\n", submitted.str().empty() ? "none" : submitted.str().c_str());
  return 0;
}

int RunSave(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  const int result = lib.Find<KwRunSaveWebFormPageFn>("KwRunSaveWebFormPage")(
      file.c_str(), session.key.str().c_str(), session.userId, session.rights, args.Positional(1).c_str(),
      args.Value("url").c_str(), args.Value("title").c_str());
  // 0 is failure; 1 means a form was saved; any other value prints "no new web form saved" and
  // exits 1.
  if (result == 0 || lib.ReportedAnError()) return 1;
  std::printf("%s\n", result == 1 ? "saved a new web form" : "no new web form saved");
  return result == 1 ? 0 : 1;
}

int RunWebForms(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  const std::string settingsPath = SettingsFilePath(lib);
  if (settingsPath.empty() || lib.ReportedAnError()) return 1;
  // Both values start at -1 and are printed unchanged if the dialog does not set them.
  int code = -1, id = -1;
  OutString address(lib);
  lib.Find<KwRunWebFormsDlgFn>("RunWebFormsDlg")(&code, &id, file.c_str(), settingsPath.c_str(),
                                                 session.key.str().c_str(), session.userId, session.rights,
                                                 address.get());
  if (lib.ReportedAnError()) return 1;
  // The operation code, object id and address are printed exactly as the dialog returned them, and
  // the command exits 0 whatever operation was chosen.
  std::printf("operation %d, object %d, address %s\n", code, id, address.str().c_str());
  return 0;
}

}  // namespace host
