// keyward edit FILE (--template T --new [--folder F] | --id N) [--user ID --password-stdin]
#include <cstdio>

#include "host/commands.h"

namespace host {

int RunEdit(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  int templateId = args.IntValue("template", "template id", 0);
  const int objectId = args.IntValue("id", "object id", 0);
  const int folderId = args.IntValue("folder", "folder id", 1);
  const bool isNew = args.IsSet("new");
  // A new object needs a template and no id; an existing one needs an id. For example, --new
  // --template 5 passes, --new --id 3 throws, and --template 5 alone throws.
  if (isNew ? templateId == 0 || objectId != 0 : objectId == 0) {
    throw UsageError("edit needs either --template T --new or --id N");
  }
  Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  if (!isNew) {
    // For an existing object, the template comes from the object itself; any --template value is
    // overwritten, and a negative result means the object does not exist.
    templateId = lib.Find<KwGetObjectTemplateFn>("KwGetObjectTemplate")(file.c_str(), objectId);
    if (lib.ReportedAnError()) return 1;
    if (templateId < 0) {
      std::fprintf(stderr, "keyward: there is no object %d\n", objectId);
      return 1;
    }
  }
  // The zero-initialised array is filled by the library, then handed to the web form run.
  int logSettings[KW_LOG_SETTINGS_COUNT] = {};
  lib.Find<KwGetLogSettingsFn>("KwGetLogSettings")(file.c_str(), logSettings);
  const std::string settingsPath = SettingsFilePath(lib);
  if (settingsPath.empty() || lib.ReportedAnError()) return 1;
  // -1 marks a new object; the library writes the resulting id back through &id, and that id is
  // what gets printed.
  int result = 0, changed = 0, id = isNew ? -1 : objectId;
  lib.Find<KwRunObjectWebFormFn>("RunObjectWebForm")(
      &result, file.c_str(), settingsPath.c_str(), session.key.str().c_str(), session.userId, folderId, &id,
      session.rights, isNew ? 1 : 0, templateId, &changed, logSettings);
  // Result 0 means failure; 1 prints OK; any other value prints Cancel and also exits with 1.
  if (result == 0 || lib.ReportedAnError()) return 1;
  std::printf("%s, object %d, %s\n", result == 1 ? "OK" : "Cancel", id, changed ? "changed" : "unchanged");
  return result == 1 ? 0 : 1;
}

}  // namespace host
