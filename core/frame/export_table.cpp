// The ordinal table of the exports and the KwString functions.
#include "core/frame/export_guard.h"
#include "core/frame/kwstring.h"
#include "keyward/keyward.h"
#include "platform/secure_memory.h"

namespace {

// One row of the ordinal table. The function is erased to KwExportFn, and a caller must cast it
// back to its real signature before calling it.
struct ExportEntry {
  int ordinal;
  KwExportFn function;
};

template <typename F>
KwExportFn AsExport(F* function) {
  // Casting between function pointer types is allowed, but calling through KwExportFn without
  // casting back to F* is not.
  return reinterpret_cast<KwExportFn>(function);
}

// Ordinal 22 is never assigned.
const ExportEntry kExports[] = {
    {1, AsExport(&RunPasswordGenerator)}, {2, AsExport(&RunSaveWebForm)},
    {3, AsExport(&GetFolderPathEx)},      {4, AsExport(&OpenDB)},
    {5, AsExport(&RunAboutDlg)},          {6, AsExport(&RunDBPropertiesDlg)},
    {7, AsExport(&RunOptionsBackUp)},     {8, AsExport(&RunOptions)},
    {9, AsExport(&RunObjectWebForm)},     {10, AsExport(&GetWebFormData)},
    {11, AsExport(&GetCurrentWebForms)},  {12, AsExport(&GetWebFormURL)},
    {13, AsExport(&GetAppVersion)},       {14, AsExport(&OpenHelpFile)},
    {15, AsExport(&RunChooseIconDlg)},    {16, AsExport(&GetUserInfo)},
    {17, AsExport(&SendEmail)},           {18, AsExport(&WipeFile)},
    {19, AsExport(&RunSuperPasteDlg)},    {20, AsExport(&UpdateFieldsName)},
    {21, AsExport(&RunWebFormsDlg)},      {23, AsExport(&GetWebFormAction)},
    {24, AsExport(&SetWebFormAction)},    {25, AsExport(&GetUserParamInfo)},
    {26, AsExport(&GetSecureKeyboard)},   {27, AsExport(&RunEditCommentsDlg)},
};

}  // namespace

extern "C" {

// Linear search over the 26 entries. An unknown ordinal, 22 included, gives nullptr.
KW_API KwExportFn KwExportByOrdinal(int ordinal) {
  for (const auto& entry : kExports) {
    if (entry.ordinal == ordinal) return entry.function;
  }
  return nullptr;
}

// The caller owns the result and releases it with KwStringFree. NULL text gives an empty string. A
// failed allocation is reported and gives nullptr.
KW_API KwString* KwStringNew(const char* text) {
  return keyward::GuardExport("KwStringNew", static_cast<KwString*>(nullptr),
                              [&] { return new KwString{keyward::Arg(text)}; });
}

// The returned pointer stays valid only until the string is next set or freed. NULL gives an empty
// literal.
KW_API const char* KwStringGet(const KwString* s) { return s ? s->text.c_str() : ""; }

// Byte length of the stored text; 0 for NULL.
KW_API size_t KwStringLength(const KwString* s) { return s ? s->text.size() : 0; }

KW_API void KwStringSet(KwString* s, const char* text) {
  // Arg copies the text before Assign, so an exception while copying is reported and leaves s
  // unchanged. A NULL s is skipped.
  keyward::GuardVoidExport("KwStringSet", [&] { keyward::Assign(s, keyward::Arg(text)); });
}

KW_API void KwStringFree(KwString* s) {
  if (s == nullptr) return;
  // Strings carry keys and passwords: clear before release.
  platform::WipeString(s->text);
  // Only strings made by KwStringNew may come here, since they were allocated with new.
  delete s;
}

}  // extern "C"
