// The password health report: which objects land in which class, which are
// left out, and that its lines carry no password.
#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "core/browse/folder_tree.h"
#include "core/db/dates.h"
#include "core/db/field_ids.h"
#include "core/db/objects.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "core/tools/password_report.h"
#include "tests/support/database.h"

namespace {

namespace db = keyward::db;
using keyward::PasswordReport;
using keyward::ReportedObject;

// Builds login objects in a fresh copy of a test database image. It then reads the password health
// report for user kUser at the fixed time kNow and checks the class bits each object gets, the
// objects left out, the per-class counts and the text lines FormatPasswordReportLines makes.
// Report::Add writes all given logins in one committed transaction, using kKey for every field.
// Read opens the file again and must pass the same user and key for the objects to be found.
constexpr char kKey[] = "report test key";
constexpr int kUser = 1;
constexpr int kFolderInternet = 2;
constexpr int kFolderWork = 6;
constexpr std::time_t kDay = 24 * 60 * 60;
// 2026-06-01 12:00 UTC.
constexpr std::time_t kNow = 1780315200;

constexpr char kStrong[] = "Xk4#pQ9zLm2@Rt";       // 86 bit
constexpr char kSharedByTwo[] = "Vb7!nM3$kL8?pQ";  // 86 bit
// This one is also 14 characters drawn from all four classes, so it is as strong as the other two
// and only its reuse can flag it.
constexpr char kSharedByThree[] = "Tz5&wE2+hJ6=yU";

// The defaults give a login changed ten days before kNow, with no expiry, in the Internet folder,
// so a case sets only what it tests.
struct Login {
  const char* name;
  const char* password;  // nullptr: no password field
  std::time_t modified = kNow - 10 * kDay;
  std::time_t expiry = 0;  // 0: none
  int folderId = kFolderInternet;
};

class Report : public testing::Test {
 protected:
  void Add(const std::vector<Login>& logins) {
    db::Database db(path);
    db::Transaction transaction(db);
    for (const Login& login : logins) {
      const int id = db::InsertObject(db, keyward::kTemplateLogin, login.folderId, kUser, kKey);
      db::WriteFieldValue(db, login.name, id, keyward::kFieldSubject, kKey);
      // A null password writes no password field at all, which differs from writing an empty one.
      if (login.password != nullptr)
        db::WriteFieldValue(db, login.password, id, keyward::kFieldPassword, kKey);
      db::WriteFieldValue(db, keyward::FormatStoredDate(login.modified), id, keyward::kFieldModified, kKey);
      if (login.expiry != 0)
        db::WriteFieldValue(db, keyward::FormatStoredDate(login.expiry), id, keyward::kFieldExpiry, kKey);
    }
    transaction.Commit();
  }

  PasswordReport Read() {
    db::Database db(path);
    return db::ReadPasswordReport(db, kUser, kKey, kNow);
  }

  // The classes of each reported object by name.
  std::map<std::string, int> ClassesByName() {
    std::map<std::string, int> classes;
    // A later object with the same name would overwrite an earlier one, so every test uses
    // distinct names.
    for (const ReportedObject& object : Read().objects) classes[object.name] = object.classes;
    return classes;
  }

  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
};

struct ClassCase {
  const char* description;
  Login login;
  int classes;
};

class ReportClasses : public Report, public testing::WithParamInterface<ClassCase> {};

// Each case beside the same two objects sharing one password and three
// sharing another, so reuse is always in play.
TEST_P(ReportClasses, PutsTheObjectInItsClasses) {
  Add({{"Shop A", kSharedByTwo},
       {"Shop B", kSharedByTwo},
       {"Mail 1", kSharedByThree},
       {"Mail 2", kSharedByThree},
       {"Mail 3", kSharedByThree},
       GetParam().login});
  const auto classes = ClassesByName();
  EXPECT_EQ(classes.at(GetParam().login.name), GetParam().classes);
  // The shared objects must carry only the reuse bit: they are strong, changed ten days ago and
  // have no expiry.
  for (const char* shared : {"Shop A", "Shop B", "Mail 1", "Mail 2", "Mail 3"})
    EXPECT_EQ(classes.at(shared), keyward::kPasswordReused) << shared;
}

// The cases fix the boundaries. 59 bit is weak while 61 is not, a password unchanged for 365 days
// is old while 364 is not, an expiry at or before kNow is expired, and one within 30 days is
// expiring while 31 is not. An object matching several rules gets all their bits ORed.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReportClasses,
    testing::Values(
        ClassCase{"strong_recent_no_expiry", {"X", kStrong}, 0},
        ClassCase{"weak_at_59_bit", {"X", "Abcdefgh12"}, keyward::kPasswordWeak},
        ClassCase{"strong_at_61_bit", {"X", "abcdefghijklm"}, 0},
        ClassCase{"weak_at_56_bit", {"X", "abcdefghijkl"}, keyward::kPasswordWeak},
        ClassCase{"a_third_user_of_a_shared_password", {"X", kSharedByTwo}, keyward::kPasswordReused},
        ClassCase{"unchanged_for_a_year", {"X", kStrong, kNow - 365 * kDay}, keyward::kPasswordOld},
        ClassCase{"unchanged_for_a_day_less", {"X", kStrong, kNow - 364 * kDay}, 0},
        ClassCase{"expired_yesterday", {"X", kStrong, kNow, kNow - kDay}, keyward::kPasswordExpired},
        ClassCase{"expires_now", {"X", kStrong, kNow, kNow}, keyward::kPasswordExpired},
        ClassCase{"expiring_in_ten_days", {"X", kStrong, kNow, kNow + 10 * kDay}, keyward::kPasswordExpiring},
        ClassCase{
            "expiring_in_thirty_days", {"X", kStrong, kNow, kNow + 30 * kDay}, keyward::kPasswordExpiring},
        ClassCase{"expiring_later", {"X", kStrong, kNow, kNow + 31 * kDay}, 0},
        ClassCase{"weak_old_and_expired",
                  {"X", "abc", kNow - 400 * kDay, kNow - kDay},
                  keyward::kPasswordWeak | keyward::kPasswordOld | keyward::kPasswordExpired}),
    [](const testing::TestParamInfo<ClassCase>& info) { return std::string(info.param.description); });

TEST_F(Report, LeavesOutObjectsWithoutPasswordAndThoseTheUserDoesNotSee) {
  Add({{"No password", nullptr},
       {"Empty password", ""},
       {"Hidden", "abc", kNow - 400 * kDay, 0, kFolderWork},
       {"Shown", "abc"}});
  {
    db::Database db(path);
    // The file's only user loses the view of Work.
    db.Execute("DELETE FROM folder_param WHERE folder_id = ?;", {kFolderWork});
    // This object goes into the recycle bin and must also stay out of the report.
    const int binned = db::InsertObject(db, keyward::kTemplateLogin, db::RecycleBin(db, kKey), kUser, kKey);
    db::WriteFieldValue(db, "Deleted", binned, keyward::kFieldSubject, kKey);
    db::WriteFieldValue(db, "abc", binned, keyward::kFieldPassword, kKey);
  }
  const PasswordReport report = Read();
  ASSERT_EQ(report.objects.size(), 1u);
  EXPECT_EQ(report.objects[0].name, "Shown");
  EXPECT_EQ(report.objects[0].folderName, "Internet");
  EXPECT_EQ(report.Count(keyward::kPasswordWeak), 1);
  // "abc" of the hidden and the deleted object makes no reuse.
  EXPECT_EQ(report.Count(keyward::kPasswordReused), 0);
  // The hidden object is 400 days old, so an old count of 0 shows it is left out of the counts as
  // well as the list.
  EXPECT_EQ(report.Count(keyward::kPasswordOld), 0);
}

TEST_F(Report, CountsEachClassAndListsOnlyObjectsInOne) {
  Add({{"Healthy", kStrong},
       {"Weak\tname", "abc", kNow - 10 * kDay, kNow + 5 * kDay},
       {"Shop A", kSharedByTwo, kNow - 400 * kDay},
       {"Shop B", kSharedByTwo, kNow - 10 * kDay, kNow - kDay}});
  const PasswordReport report = Read();
  // All four checked objects are returned, including Healthy, which sits in no class.
  EXPECT_EQ(report.objects.size(), 4u);
  EXPECT_EQ(report.Count(keyward::kPasswordWeak), 1);
  EXPECT_EQ(report.Count(keyward::kPasswordReused), 2);
  EXPECT_EQ(report.Count(keyward::kPasswordOld), 1);
  EXPECT_EQ(report.Count(keyward::kPasswordExpired), 1);
  EXPECT_EQ(report.Count(keyward::kPasswordExpiring), 1);

  const std::string lines = keyward::FormatPasswordReportLines(report);
  // Objects are inserted in order with consecutive ids, so the listed ones are objects 1 to 3.
  // Healthy appears only in the "checked" total.
  const int first = report.objects[1].objectId;
  // Each line holds the id, a 2, the class names joined by commas, the bits, the changed and
  // expiry dates (empty when there is none), the name with its tab escaped, and the folder. "abc"
  // measures 3 * log2(26) = 14.1, shown as 14.
  EXPECT_EQ(lines, "checked\t4\n" + std::to_string(first) +
                       "\t2\tweak,expiring\t14\t2026-05-22\t2026-06-06\tWeak\\tname\tInternet\n" +
                       std::to_string(first + 1) + "\t2\treused,old\t86\t2025-04-27\t\tShop A\tInternet\n" +
                       std::to_string(first + 2) +
                       "\t2\treused,expired\t86\t2026-05-22\t2026-05-31\tShop B\tInternet\n");
  // None of the passwords may appear anywhere in the report text.
  for (const char* password : {kStrong, "abc", kSharedByTwo})
    EXPECT_EQ(lines.find(password), std::string::npos) << password;
}

}  // namespace
