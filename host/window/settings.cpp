#include "host/window/settings.h"

#include <cctype>
#include <cstdlib>

#include "host/window/browse_exports.h"

namespace host {

std::string ReadSetting(const Library& lib, const char* section, const char* key,
                        const std::string& fallback) {
  OutString value(lib);
  return lib.Find<KwReadSettingFn>("KwReadSetting")(section, key, value.get()) == 1 ? value.str() : fallback;
}

int ReadIntSetting(const Library& lib, const char* section, const char* key, int fallback) {
  const std::string text = ReadSetting(lib, section, key, "");
  size_t start = 0;
  while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  size_t end = start;
  if (end < text.size() && (text[end] == '-' || text[end] == '+')) ++end;
  const size_t digits = end;
  while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
  if (end == digits) return fallback;
  return std::atoi(text.substr(start, end - start).c_str());
}

bool WriteSetting(const Library& lib, const char* section, const char* key, const std::string& value) {
  return lib.Find<KwWriteSettingFn>("KwWriteSetting")(section, key, value.c_str()) == 1;
}

std::vector<std::vector<std::string>> SplitExportLines(const std::string& lines) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> fields;
  std::string field;
  bool inRecord = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const char c = lines[i];
    inRecord = true;
    if (c == '\\' && i + 1 < lines.size()) {
      const char escaped = lines[++i];
      field += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
    } else if (c == '\t') {
      fields.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      fields.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(fields));
      fields.clear();
      inRecord = false;
    } else {
      field += c;
    }
  }
  if (inRecord) {
    fields.push_back(std::move(field));
    records.push_back(std::move(fields));
  }
  return records;
}

}  // namespace host
