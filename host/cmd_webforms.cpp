// Web forms from the command line, on pages read from HTML files:
//   keyward capture FILE PAGE.html --url URL --name NAME [--folder ID]
//   keyward capture FILE PAGE.html --id ID --url URL
//   keyward forms FILE URL
//   keyward fill FILE ID PAGE.html --url URL [--any-site] [--submit] [-o OUT.html]
//   keyward save FILE PAGE.html --url URL [--title T]
//   keyward webforms FILE
// Each logs on first, as `keyward logon` does.
#include <cstdio>
#include <map>
#include <sstream>

#include "host/commands.h"

namespace host {
namespace {

// Positional arguments, "--name value" options and bare flags.
struct Parsed {
  std::vector<std::string> positional;
  std::map<std::string, std::string> options;
  std::map<std::string, bool> flags;
};

Parsed Parse(const Args& args, std::initializer_list<const char*> valued, std::initializer_list<const char*> bare,
             size_t positionalCount, const char* command) {
  Parsed p;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool known = false;
    for (const char* name : valued) {
      if (a == name && i + 1 < args.size()) {
        p.options[name] = args[++i];
        known = true;
      }
    }
    for (const char* name : bare) {
      if (a == name) p.flags[name] = known = true;
    }
    if (known) continue;
    if (!a.empty() && a[0] == '-') throw UsageError(std::string(command) + ": unknown option " + a);
    p.positional.push_back(a);
  }
  if (p.positional.size() != positionalCount) throw UsageError(std::string(command) + ": wrong arguments");
  return p;
}

int UserOf(const Parsed& p) { return p.options.count("--user") ? ParseIntArg(p.options.at("--user"), "user id") : 0; }

// Logs on as the options say; says so when it fails.
Session LogOnFor(const Library& lib, const std::string& file, const Parsed& p) {
  Session session = LogOn(lib, file, UserOf(p), p.flags.count("--password-stdin") > 0);
  if (!session.ok) std::printf("log-on failed\n");
  return session;
}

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
  const Parsed p = Parse(args, {"--url", "--name", "--folder", "--id", "--user"}, {"--password-stdin"}, 2, "capture");
  const std::string& file = p.positional[0];
  const std::string& page = p.positional[1];
  if (!p.options.count("--url") || p.options.count("--name") == p.options.count("--id")) {
    throw UsageError("capture needs --url and either --name or --id");
  }
  const Session session = LogOnFor(lib, file, p);
  if (!session.ok) return 1;
  const std::string key = session.key.str();
  if (p.options.count("--id")) {
    const int id = ParseIntArg(p.options.at("--id"), "object id");
    if (!lib.Find<KwOverwriteWebFormPageFn>("KwOverwriteWebFormPage")(file.c_str(), key.c_str(), session.userId,
                                                                        page.c_str(), id, p.options.at("--url").c_str())) {
      return 1;
    }
    std::printf("captured into web form %d\n", id);
    return 0;
  }
  const int folder = p.options.count("--folder") ? ParseIntArg(p.options.at("--folder"), "folder id") : 1;
  const int id = lib.Find<KwSaveWebFormPageFn>("KwSaveWebFormPage")(file.c_str(), key.c_str(), session.userId,
                                                                    page.c_str(), p.options.at("--name").c_str(),
                                                                    p.options.at("--url").c_str(), folder);
  if (id < 0) return 1;
  std::printf("saved web form %d\n", id);
  return 0;
}

int RunForms(const Library& lib, const Args& args) {
  const Parsed p = Parse(args, {"--user"}, {"--password-stdin"}, 2, "forms");
  const Session session = LogOnFor(lib, p.positional[0], p);
  if (!session.ok) return 1;
  OutString lines(lib);
  if (!lib.Find<KwListWebFormsFn>("KwListWebForms")(p.positional[0].c_str(), p.positional[1].c_str(), lines.get())) {
    return 1;
  }
  std::istringstream in(lines.str());
  for (std::string line; std::getline(in, line);) {
    const auto tab = line.find('\t');
    std::printf("%s\t%s\n", line.substr(0, tab).c_str(), Unescape(line.substr(tab + 1)).c_str());
  }
  return 0;
}

int RunFill(const Library& lib, const Args& args) {
  const Parsed p =
      Parse(args, {"-o", "--url", "--user"}, {"--submit", "--any-site", "--password-stdin"}, 3, "fill");
  if (!p.options.count("--url")) throw UsageError("fill needs --url");
  const std::string& file = p.positional[0];
  const int id = ParseIntArg(p.positional[1], "object id");
  const std::string& page = p.positional[2];
  // The filled page holds passwords: never printed, written to a file of its
  // owner's only.
  const std::string out = p.options.count("-o") ? p.options.at("-o") : page + ".filled.html";
  const Session session = LogOnFor(lib, file, p);
  if (!session.ok) return 1;
  OutString submitted(lib);
  const int result = lib.Find<KwFillWebFormPageFn>("KwFillWebFormPage")(
      file.c_str(), session.key.str().c_str(), id, page.c_str(), p.options.at("--url").c_str(), out.c_str(),
      p.flags.count("--submit") ? 1 : 0, p.flags.count("--any-site") ? 1 : 0, submitted.get());
  if (result == 2) std::printf("not filled: the page is on another site (--any-site fills it anyway)\n");
  if (result != 1) return 1;
  std::printf("filled %s\n", out.c_str());
  std::printf("forms submitted: %s\n", submitted.str().empty() ? "none" : submitted.str().c_str());
  return 0;
}

int RunSave(const Library& lib, const Args& args) {
  const Parsed p = Parse(args, {"--url", "--title", "--user"}, {"--password-stdin"}, 2, "save");
  if (!p.options.count("--url")) throw UsageError("save needs --url");
  const std::string& file = p.positional[0];
  const Session session = LogOnFor(lib, file, p);
  if (!session.ok) return 1;
  const std::string title = p.options.count("--title") ? p.options.at("--title") : "";
  const int result = lib.Find<KwRunSaveWebFormPageFn>("KwRunSaveWebFormPage")(
      file.c_str(), session.key.str().c_str(), session.userId, session.rights, p.positional[1].c_str(),
      p.options.at("--url").c_str(), title.c_str());
  std::printf("%s\n", result == 1 ? "saved a new web form" : result == 2 ? "no new web form saved" : "failed");
  return result == 1 ? 0 : 1;
}

int RunWebForms(const Library& lib, const Args& args) {
  const Parsed p = Parse(args, {"--user"}, {"--password-stdin"}, 1, "webforms");
  const std::string& file = p.positional[0];
  const Session session = LogOnFor(lib, file, p);
  if (!session.ok) return 1;
  int code = -1, id = -1;
  OutString address(lib);
  lib.Find<KwRunWebFormsDlgFn>("RunWebFormsDlg")(&code, &id, file.c_str(), SettingsFilePath(lib).c_str(),
                                                 session.key.str().c_str(), session.userId, session.rights,
                                                 address.get());
  std::printf("operation %d, object %d, address %s\n", code, id, address.str().c_str());
  return 0;
}

}  // namespace host
