#pragma once
// The browsing exports the window calls, until the public header declares
// them (the same types: a second identical typedef is allowed).
#include "keyward/keyward.h"

extern "C" {
typedef int (*KwReadSettingFn)(const char*, const char*, KwString*);
typedef int (*KwWriteSettingFn)(const char*, const char*, const char*);
typedef int (*KwOpenAddressFn)(const char*);
typedef int (*KwMoveObjectsFn)(const char*, const char*, int, const int*, const int*, int, int);
typedef int (*KwDeleteObjectsFn)(const char*, const char*, int, const int*, const int*, int);
typedef int (*KwListTemplatesFn)(const char*, KwString*);
typedef int (*KwGetObjectCopyValueFn)(const char*, const char*, int, int, KwString*);
typedef int (*KwAddSearchHistoryFn)(const char*, const char*, int, const char*);
typedef int (*KwListSearchHistoryFn)(const char*, const char*, int, KwString*);
typedef void (*KwForgetSearchCacheFn)(void);
}
