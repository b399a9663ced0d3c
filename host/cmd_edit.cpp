// keyward edit FILE (--template T --new [--folder F] | --id N) [--user ID --password-stdin]
#include <cstdio>

#include "host/commands.h"

namespace host {

std::string SettingsFilePath(const Library& lib) {
  OutString home(lib);
  lib.Find<KwGetFolderPathExFn>("GetFolderPathEx")(28, home.get());
  return home.str() + "Zorvik Software/Password Manager/Keyward.ini";
}

int RunEdit(const Library& lib, const Args& args) {
  std::string file;
  int templateId = 0, objectId = 0, folderId = 1, user = 0;
  bool isNew = false, passwordStdin = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "--template" && hasValue) templateId = ParseIntArg(args[++i], "template id");
    else if (args[i] == "--id" && hasValue) objectId = ParseIntArg(args[++i], "object id");
    else if (args[i] == "--folder" && hasValue) folderId = ParseIntArg(args[++i], "folder id");
    else if (args[i] == "--user" && hasValue) user = ParseIntArg(args[++i], "user id");
    else if (args[i] == "--new") isNew = true;
    else if (args[i] == "--password-stdin") passwordStdin = true;
    else if (file.empty() && !args[i].empty() && args[i][0] != '-') file = args[i];
    else throw UsageError("edit: unknown argument " + args[i]);
  }
  if (file.empty() || (isNew ? templateId == 0 || objectId != 0 : objectId == 0)) {
    throw UsageError("edit needs a file and either --template T --new or --id N");
  }
  Session session = LogOn(lib, file, user, passwordStdin);
  if (!session.ok) {
    std::printf("log-on failed\n");
    return 1;
  }
  if (!isNew) {
    templateId = lib.Find<KwGetObjectTemplateFn>("KwGetObjectTemplate")(file.c_str(), objectId);
    if (templateId < 0) {
      std::fprintf(stderr, "keyward: there is no object %d\n", objectId);
      return 1;
    }
  }
  int logSettings[KW_LOG_SETTINGS_COUNT] = {};
  lib.Find<KwGetLogSettingsFn>("KwGetLogSettings")(file.c_str(), logSettings);
  int result = 0, changed = 0, id = isNew ? -1 : objectId;
  lib.Find<KwRunObjectWebFormFn>("RunObjectWebForm")(&result, file.c_str(), SettingsFilePath(lib).c_str(),
                                                     session.key.str().c_str(), session.userId, folderId, &id,
                                                     session.rights, isNew ? 1 : 0, templateId, &changed,
                                                     logSettings);
  std::printf("%s, object %d, %s\n", result == 1 ? "OK" : "Cancel", id, changed ? "changed" : "unchanged");
  return result == 1 ? 0 : 1;
}

}  // namespace host
