#pragma once
// The password health report as the library's KwReadPasswordReport lines
// give it, read for the command line and the window. It holds names, dates
// and classes; never a password.
#include <string>
#include <vector>

#include "host/library.h"

namespace host {

// The classes in the order the report lists them.
inline const std::vector<std::string> kPasswordClassNames = {"weak", "reused", "old", "expired", "expiring"};

struct ReportedPassword {
  int objectId = 0;
  int folderId = 0;
  std::vector<std::string> classes;  // names of kPasswordClassNames
  int bits = 0;
  std::string modified;  // "yyyy-mm-dd" (UTC) or ""
  std::string expiry;
  std::string name;
  std::string folderName;

  bool IsIn(const std::string& passwordClass) const;
};

struct PasswordReportLines {
  int checked = 0;  // objects with a password
  std::vector<ReportedPassword> objects;

  int Count(const std::string& passwordClass) const;
};

PasswordReportLines ParsePasswordReport(const std::string& lines);

// The library's report on the file for the logged-on user (now: seconds
// since 1970; 0 for the current time). False on a database error (the
// library reported it).
bool ReadPasswordReport(const Library& lib, const std::string& file, const std::string& userKey, int userId,
                        long long now, PasswordReportLines& report);

}  // namespace host
