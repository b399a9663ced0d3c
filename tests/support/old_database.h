#pragma once
// Password databases as earlier versions of the product left them, at any
// schema version from 1 to 16: the tables and triggers that existed before
// each upgrade step, the reserved field rows, users, folders, view rows and
// objects of several templates, web forms included.
#include <string>

namespace kwtest {

struct OldDatabaseContent {
  int users = 3;
  int folders = 4;             // below the root
  int objectsPerTemplate = 2;  // for templates 1, 2, 3, 4 and 6
  int webForms = 3;            // template 7, from version 2
  std::string userKey = "old user key";
};

void MakeOldDatabase(const std::string& path, int version, const OldDatabaseContent& content = {});

}  // namespace kwtest
