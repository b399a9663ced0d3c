// Exports of the log-on subsystem.
#include "core/frame/app.h"
#include "core/frame/kwstring.h"
#include "core/logon/rights.h"
#include "keyward/keyward.h"

extern "C" KW_API void GetUserParamInfo(int user_id, const char* database_path, int* rights) {
  CPasswordManagerDLLApp::Instance();
  keyward::GetUserParamInfo(user_id, keyward::Arg(database_path), rights);
}
