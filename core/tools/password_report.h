#pragma once
// The password health report: which passwords of the objects a user sees
// are weak, used by more than one object, unchanged for a long time, or
// past or near their expiry date. No password leaves it: the report holds
// names, dates and classes only.
#include <ctime>
#include <string>
#include <vector>

#include "core/db/sqlite_fwd.h"

namespace keyward {

// The classes, as bits of ReportedObject::classes; an object may be in
// several.
enum PasswordClass : int {
  kPasswordWeak = 1,      // below kWeakBelowBits by PasswordStrengthBits
  kPasswordReused = 2,    // the same value as another object's password
  kPasswordOld = 4,       // modified (field 5) kOldAfterDays or more ago
  kPasswordExpired = 8,   // expiry date (field 8) at or before now
  kPasswordExpiring = 16  // expiry date within the next kExpiringWithinDays
};
inline constexpr int kPasswordClasses[] = {kPasswordWeak, kPasswordReused, kPasswordOld, kPasswordExpired,
                                           kPasswordExpiring};

inline constexpr int kWeakBelowBits = 60;
inline constexpr int kOldAfterDays = 365;
inline constexpr int kExpiringWithinDays = 30;

// "weak", "reused", "old", "expired", "expiring"; "" for anything else.
const char* PasswordClassName(int passwordClass);

// An object with a password. The dates are stored dates read as UTC; 0 when
// the object has none or it cannot be read.
struct ReportedObject {
  int objectId = 0;
  int folderId = 0;
  std::string name;
  std::string folderName;
  int classes = 0;  // PasswordClass bits; 0: healthy
  int bits = 0;     // PasswordStrengthBits
  std::time_t modified = 0;
  std::time_t expiry = 0;
};

struct PasswordReport {
  // Every object with a password the user sees, in object id order.
  std::vector<ReportedObject> objects;

  // How many objects are in the class.
  int Count(int passwordClass) const;
};

namespace db {

// The report on the objects of the folders the user sees (visible, with a
// view row for the user, as the folder tree and the search show them),
// those in the recycle bin left out. Objects without a password or with an
// empty one are left out. Whether a password is old goes by the object's
// modified date: the file keeps no date of a password's own change.
PasswordReport ReadPasswordReport(Database& db, int userId, const std::string& userKey, std::time_t now);

}  // namespace db

// "checked<TAB>N" (the objects with a password), then one line per object
// in a class: "object_id<TAB>folder_id<TAB>classes<TAB>bits<TAB>modified<TAB>
// expiry<TAB>name<TAB>folder name", classes as names joined by ",", dates as
// UTC "yyyy-mm-dd" ("" for none), texts through EscapeLineValue.
std::string FormatPasswordReportLines(const PasswordReport& report);

}  // namespace keyward
