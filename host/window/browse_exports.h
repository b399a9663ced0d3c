/*
 * Function-pointer types for library exports that the window looks up by name, as the folder tree
 * does with lib.Find<KwListFoldersFn>("KwListFolders"), so each call is checked against one
 * signature. Each returns int, and text comes back through a KwString out-parameter.
 */
#pragma once
// The browsing exports the window calls, until the library's header declares
// them (the same types: a repeated typedef is allowed).
#include "keyward/keyward.h"

extern "C" {
// As the folder tree calls it: path, user key and user id, then the KwString that receives one
// record per folder, then an int that receives how many folders hang loose from the tree.
typedef int (*KwListFoldersFn)(const char*, int, KwString*, int*);
typedef int (*KwAddFolderFn)(const char*, const char*, int, const int*, int, const char*);
typedef int (*KwRenameFolderFn)(const char*, int, const int*, int, const char*);
typedef int (*KwDeleteFolderFn)(const char*, const char*, int, const int*, int);
typedef int (*KwMoveFolderFn)(const char*, int, const int*, int, int);
typedef int (*KwSetFolderExpandedFn)(const char*, int, int, int);
typedef int (*KwListFolderColumnsFn)(const char*, int, int, KwString*);
typedef int (*KwSetColumnWidthFn)(const char*, int, int, int, int);
typedef int (*KwSetFolderSortFn)(const char*, int, int, int, int);
typedef int (*KwListFolderObjectsFn)(const char*, const char*, int, int, KwString*);
// The first const int* takes the user's rights and the second the object ids, followed by their
// count and the target folder; 1 means moved.
typedef int (*KwMoveObjectsFn)(const char*, const char*, int, const int*, const int*, int, int);
typedef int (*KwDeleteObjectsFn)(const char*, const char*, int, const int*, const int*, int);
typedef int (*KwListTemplatesFn)(const char*, KwString*);
typedef int (*KwGetObjectCopyValueFn)(const char*, const char*, int, int, KwString*);
typedef int (*KwReadSettingFn)(const char*, const char*, KwString*);
typedef int (*KwWriteSettingFn)(const char*, const char*, const char*);
typedef int (*KwOpenAddressFn)(const char*);
}
