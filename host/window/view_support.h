#pragma once
// What the window's views share: the records the browsing exports answer
// with, the library's wording and pictures, and the object drag.
#include <QList>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "host/library.h"
#include "platform/gui/image_list.h"

class QMimeData;

namespace host {

inline constexpr char kMessageCaption[] = "Zorvik Password Manager";

// The records of a lines answer: one per line, its fields split at tabs and
// unescaped (\\, \t and \n).
std::vector<std::vector<std::string>> SplitRecords(const std::string& lines);

// A field as a widget shows it.
QString DecodeField(std::string_view field);

// A decimal field; fallback when it is not one.
int FieldInt(const std::vector<std::string>& record, size_t index, int fallback = 0);

// The library's string resource ("" when it lacks the id).
std::string LibraryString(const Library& lib, int id);

// A message box of the window (Qt boxes once a window shows them; tests
// answer them through the message-box hook). The answer.
int ShowWindowMessage(const QString& text, unsigned style);

// The library's message for a refused right, in a box.
inline constexpr int kMsgNoPrivileges = 32996;
void ShowNoPrivileges(const Library& lib);

// Rights of the session's record the views' operations need, and what the
// browsing exports return when one is refused.
inline constexpr int kRightEdit = 1;
inline constexpr int kRightCreate = 2;
inline constexpr int kRightDelete = 3;
inline constexpr int kRefusedRight = 3;

// A copy of one of the library's image strips ("BitmapAccountsIco" ...);
// empty when it has none of that name.
platform::ImageList LoadLibraryStrip(const Library& lib, const char* name);

// An integer of the library's settings file; fallback when it is missing
// or not a number.
int ReadIntSetting(const Library& lib, const char* section, const char* key, int fallback);

// Objects dragged from the object list: their ids under a type of ours.
inline constexpr char kObjectIdsMimeType[] = "application/x-keyward-object-ids";
QMimeData* MakeObjectDrag(const QList<int>& objectIds);
// The ids a drag carries; empty for any other drag.
QList<int> DraggedObjects(const QMimeData* data);

}  // namespace host
