#pragma once
// What both web form dialogs do with a chosen web form object: open it in
// the object editor, or delete it.
#include <string>

namespace keyward {

// Opens the object in the editor (template 7, existing object). After OK
// records "Edit object" when a page changed something, else "Open object",
// with the object's name. True when the editor ended with OK.
bool OpenWebFormObject(int objectId);

// Deletes the object of the current database after the delete-right check
// (message 32996) and the question 33019; recordEvent writes a "Delete
// object" record first. Errors are reported with errorSuffix. True when
// the object was deleted.
bool DeleteWebFormObject(int objectId, const std::string& name, bool recordEvent,
                         const std::string& errorSuffix);

}  // namespace keyward
