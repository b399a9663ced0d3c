/*
 * Thin wrappers over the library's exports: a read counts only when the export returns 1,
 * otherwise the fallback is returned; a write succeeds only on 1.
 */
#include "host/window/settings.h"

namespace host {

std::string ReadSetting(const Library& lib, const char* section, const char* key,
                        const std::string& fallback) {
  OutString value(lib);
  return lib.Find<KwReadSettingFn>("KwReadSetting")(section, key, value.get()) == 1 ? value.str() : fallback;
}

bool WriteSetting(const Library& lib, const char* section, const char* key, const std::string& value) {
  return lib.Find<KwWriteSettingFn>("KwWriteSetting")(section, key, value.c_str()) == 1;
}

}  // namespace host
