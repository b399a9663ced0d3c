/*
 * Helpers the views share. They parse the tab- and line-separated answers of the library's
 * exports, read its strings, settings and image strips, show message boxes, and encode object ids
 * for drag and drop. Most calls go through Library::Find, and parsed numbers pass through
 * FieldInt.
 */
#include "host/window/view_support.h"

#include <QMimeData>
#include <cstdlib>

#include "keyward/keyward.h"
#include "platform/gui/application.h"
#include "platform/msgbox.h"
#include "platform/text.h"

namespace host {

// Example: 7, tab, Name, backslash, t, X, tab, 3, line feed gives one record {"7", "Name" tab "X",
// "3"}. A backslash takes the next character literally, except that n and t become a line feed and
// a tab. Empty input gives no records.
std::vector<std::vector<std::string>> SplitRecords(const std::string& lines) {
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool escaped = false;
  for (const char c : lines) {
    if (escaped) {
      field += c == 'n' ? '\n' : c == 't' ? '\t' : c;
      escaped = false;
    } else if (c == '\\') {
      escaped = true;
    } else if (c == '\t') {
      record.push_back(std::move(field));
      field.clear();
    } else if (c == '\n') {
      record.push_back(std::move(field));
      field.clear();
      records.push_back(std::move(record));
      record.clear();
    } else {
      field += c;
    }
  }
  // For 1, tab, 2 with no line feed this still yields {"1", "2"}. Input that ends in a line feed
  // adds nothing here.
  if (!field.empty() || !record.empty()) {  // a last line without its line feed
    record.push_back(std::move(field));
    records.push_back(std::move(record));
  }
  return records;
}

QString DecodeField(std::string_view field) { return platform::DecodeText(field); }

int FieldInt(const std::vector<std::string>& record, size_t index, int fallback) {
  if (index >= record.size() || record[index].empty()) return fallback;
  char* end = nullptr;
  const long value = std::strtol(record[index].c_str(), &end, 10);
  // The whole field must parse, after optional leading space and sign: "42" gives 42, "-3" gives
  // -3, and "42x" gives the fallback.
  return *end == '\0' ? static_cast<int>(value) : fallback;
}

std::string LibraryString(const Library& lib, int id) {
  OutString text(lib);
  lib.Find<KwLoadStringFn>("KwLoadString")(id, text.get());
  return text.str();
}

int ShowWindowMessage(const QString& text, unsigned style) {
  // A function-local static, so the Qt boxes are installed once, on the first message.
  static const bool qtBoxes = [] {
    platform::InstallQtMessageBoxes();
    return true;
  }();
  (void)qtBoxes;
  return platform::MessageBox(platform::EncodeText(text), kMessageCaption, style);
}

void ShowNoPrivileges(const Library& lib) {
  ShowWindowMessage(DecodeField(LibraryString(lib, kMsgNoPrivileges)),
                    platform::MB_OK | platform::MB_ICONWARNING);
}

platform::ImageList LoadLibraryStrip(const Library& lib, const char* name) {
  KwImageList* loaded = lib.Find<KwImageListLoadFn>("KwImageListLoad")(name);
  if (loaded == nullptr) return platform::ImageList();
  // Copied before the library frees its own strip, so the result does not depend on the library's
  // memory.
  platform::ImageList copy = *loaded;
  lib.Find<KwImageListFreeFn>("KwImageListFree")(loaded);
  return copy;
}

int ReadIntSetting(const Library& lib, const char* section, const char* key, int fallback) {
  OutString value(lib);
  if (lib.Find<KwReadSettingFn>("KwReadSetting")(section, key, value.get()) != 1) return fallback;
  // Any answer other than 1 counts as missing. The value is then parsed as a one-field record.
  return FieldInt({value.str()}, 0, fallback);
}

// Ids are joined with commas, e.g. {4, 17} gives "4,17". The caller owns the returned data.
QMimeData* MakeObjectDrag(const QList<int>& objectIds) {
  QByteArray ids;
  for (const int id : objectIds) {
    if (!ids.isEmpty()) ids += ',';
    ids += QByteArray::number(id);
  }
  auto* data = new QMimeData;
  data->setData(QString::fromLatin1(kObjectIdsMimeType), ids);
  return data;
}

QList<int> DraggedObjects(const QMimeData* data) {
  QList<int> ids;
  if (data == nullptr || !data->hasFormat(QString::fromLatin1(kObjectIdsMimeType))) return ids;
  for (const QByteArray& piece : data->data(QString::fromLatin1(kObjectIdsMimeType)).split(',')) {
    bool ok = false;
    const int id = piece.toInt(&ok);
    // Pieces that are not numbers or are not positive are dropped: "4,,x,-2" gives {4}.
    if (ok && id > 0) ids.push_back(id);
  }
  return ids;
}

}  // namespace host
