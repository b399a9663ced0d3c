// The password health report:
//   keyward report FILE [--user ID] [--password-stdin]
// Logs on first, as `keyward logon` does, and prints each class's count
// with the names of its objects below it; never a password.
#include <cstdio>

#include "host/commands.h"
#include "host/password_report.h"

namespace host {

int RunReport(const Library& lib, const Args& args) {
  const std::string& file = args.Positional(0);
  const Session session = LogOnFor(lib, file, args);
  if (!session.ok) return 1;
  PasswordReportLines report;
  if (!ReadPasswordReport(lib, file, session.key.str(), session.userId, 0, report)) {
    std::fprintf(stderr, "keyward: report: the database could not be read\n");
    return 1;
  }
  std::printf("checked %d\n", report.checked);
  for (const std::string& passwordClass : kPasswordClassNames) {
    std::printf("%s %d\n", passwordClass.c_str(), report.Count(passwordClass));
    for (const ReportedPassword& object : report.objects)
      if (object.IsIn(passwordClass)) std::printf("  %s\n", object.name.c_str());
  }
  return 0;
}

}  // namespace host
