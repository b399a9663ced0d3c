/*
 * Turns the text that the library's KwReadPasswordReport writes into a PasswordReportLines. A
 * two-field "checked" record gives the count, and every other record of at least eight fields
 * becomes one ReportedPassword. ReadPasswordReport calls the library into an OutString and parses
 * only after a successful call. Count tallies objects by class through IsIn.
 */
#include "host/password_report.h"

#include <algorithm>

#include "host/window/view_support.h"

namespace host {

bool ReportedPassword::IsIn(const std::string& passwordClass) const {
  return std::find(classes.begin(), classes.end(), passwordClass) != classes.end();
}

int PasswordReportLines::Count(const std::string& passwordClass) const {
  return static_cast<int>(std::count_if(objects.begin(), objects.end(), [&](const ReportedPassword& object) {
    return object.IsIn(passwordClass);
  }));
}

PasswordReportLines ParsePasswordReport(const std::string& lines) {
  PasswordReportLines report;
  for (const auto& record : SplitRecords(lines)) {
    // If several "checked" records appear, the last one wins.
    if (record.size() == 2 && record[0] == "checked") {
      report.checked = FieldInt(record, 1);
      continue;
    }
    // Shorter records are skipped. Fields past the eighth are ignored.
    if (record.size() < 8) continue;
    ReportedPassword& object = report.objects.emplace_back();
    object.objectId = FieldInt(record, 0);
    object.folderId = FieldInt(record, 1);
    // "weak,old" gives the classes "weak" and "old". An empty field gives no classes. "weak,"
    // gives only "weak", because the loop stops once start reaches the end.
    for (size_t start = 0; start < record[2].size();) {
      size_t end = record[2].find(',', start);
      if (end == std::string::npos) end = record[2].size();
      object.classes.push_back(record[2].substr(start, end - start));
      start = end + 1;
    }
    object.bits = FieldInt(record, 3);
    object.modified = record[4];
    object.expiry = record[5];
    object.name = record[6];
    object.folderName = record[7];
  }
  return report;
}

bool ReadPasswordReport(const Library& lib, const std::string& file, const std::string& userKey, int userId,
                        long long now, PasswordReportLines& report) {
  OutString lines(lib);
  // Earlier errors are forgotten first, so ReportedAnError below reflects only this call.
  lib.ForgetReportedErrors();
  const int read = lib.Find<KwReadPasswordReportFn>("KwReadPasswordReport")(file.c_str(), userKey.c_str(),
                                                                            userId, now, lines.get());
  // On failure, report is left as the caller passed it.
  if (read != 1 || lib.ReportedAnError()) return false;
  report = ParsePasswordReport(lines.str());
  return true;
}

}  // namespace host
