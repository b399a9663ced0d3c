// Nothing thrown inside an export crosses the C boundary: a dependency that
// throws is reported in the usual form and the export hands back its
// failure value, whatever kind of export it is.
#include <cryptopp/cryptlib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <system_error>

#include "core/frame/export_guard.h"
#include "keyward/keyward.h"
#include "tests/support/message_boxes.h"

namespace {

// One way a dependency can fail. `name` becomes part of the test's name, `raise` throws, and
// `reported` is checked as a fragment of the report.
struct ThrowingDependency {
  const char* name;
  std::function<void()> raise;
  const char* reported;  // part of the text the report shows
};

// Four kinds of throw: std::bad_alloc, a Crypto++ exception, a filesystem_error, and an int, which
// is no exception class at all and must show as "unknown error".
const ThrowingDependency kDependencies[] = {
    {"bad_alloc", [] { throw std::bad_alloc(); }, "out of memory"},
    {"crypto", [] { throw CryptoPP::Exception(CryptoPP::Exception::INVALID_DATA_FORMAT, "bad ciphertext"); },
     "bad ciphertext"},
    {"filesystem",
     [] {
       throw std::filesystem::filesystem_error("cannot read", std::filesystem::path("/x"),
                                               std::make_error_code(std::errc::io_error));
     },
     "cannot read"},
    {"not an exception", [] { throw 42; }, "unknown error"},
};

class ExportGuard : public testing::TestWithParam<ThrowingDependency> {
 protected:
  void SetUp() override {
    // Every call to the fault hook throws this test's dependency; the name the hook is given is
    // ignored. TearDown removes the hook, so later suites run without it.
    keyward::SetExportFaultForTesting([this](const char*) { GetParam().raise(); });
  }
  void TearDown() override { keyward::SetExportFaultForTesting(nullptr); }

  // The one report the failed export showed.
  void ExpectReported(const char* exportName) {
    ASSERT_EQ(boxes_.shown.size(), 1u);
    const std::string& text = boxes_.shown[0].text;
    // rfind from position 0 checks that the text starts with the library's error prefix.
    EXPECT_EQ(text.rfind("ERROR \xB9 ", 0), 0u) << text;
    EXPECT_NE(text.find(GetParam().reported), std::string::npos) << text;
    EXPECT_NE(text.find(std::string(" in function ") + exportName), std::string::npos) << text;
    EXPECT_EQ(boxes_.shown[0].caption, "Zorvik Password Manager");
    // Clearing makes the next call's check see only that export's report.
    boxes_.shown.clear();
  }

  kwtest::MessageBoxRecorder boxes_;
};

TEST_P(ExportGuard, ResultThroughAnOutArgumentReadsFailure) {
  KwString* key = nullptr;
  {
    // KwStringNew is itself a guarded export, so the fault is switched off while the key is made,
    // then switched back on.
    keyward::SetExportFaultForTesting(nullptr);
    key = KwStringNew("secret");
    keyward::SetExportFaultForTesting([this](const char*) { GetParam().raise(); });
  }
  // Outputs start at values unlike the failure values, so the export must overwrite them.
  int id = 7, result = 1, rights[KW_RIGHTS_COUNT] = {};
  OpenDB("/nowhere.zorvik", key, &id, &result, 1, rights);
  // OpenDB reports failure by setting result from 1 to 0.
  EXPECT_EQ(result, 0);
  ExpectReported("OpenDB");

  int code = 5, objectId = 9;
  RunWebFormsDlg(&code, &objectId, "", "", "", 1, rights, nullptr);
  // Both outputs are set to -1.
  EXPECT_EQ(code, -1);
  EXPECT_EQ(objectId, -1);
  ExpectReported("RunWebFormsDlg");

  int answer = 1;
  RunDBPropertiesDlg(&answer, 0, "/nowhere.zorvik", "");
  // The answer changes from 1 to 2.
  EXPECT_EQ(answer, 2);
  ExpectReported("RunDBPropertiesDlg");
  KwStringFree(key);
}

TEST_P(ExportGuard, ReturnedResultIsTheFailureValue) {
  // Each export's own failure value is pinned: -1, 0 or null depending on the export.
  EXPECT_EQ(KwCountObjects("/nowhere.zorvik"), -1);
  ExpectReported("KwCountObjects");
  EXPECT_EQ(KwAddUser("/nowhere.zorvik", 1, "", "Bob", "pw"), -1);
  ExpectReported("KwAddUser");
  EXPECT_EQ(KwPutObjectFile("/nowhere.zorvik", "", nullptr, 1, "/x"), -1);
  ExpectReported("KwPutObjectFile");
  EXPECT_EQ(KwGetObjectFile("/nowhere.zorvik", "", 1, "/tmp", 0, nullptr), 0);
  ExpectReported("KwGetObjectFile");
  EXPECT_EQ(KwListObjectFiles("/nowhere.zorvik", "", 1, nullptr), 0);
  ExpectReported("KwListObjectFiles");
  EXPECT_EQ(KwBackUpDatabase("/nowhere.zorvik", nullptr), 0);
  ExpectReported("KwBackUpDatabase");
  EXPECT_EQ(KwRestoreBackup("/nowhere.bzorvik", "/nowhere.zorvik"), 0);
  ExpectReported("KwRestoreBackup");
  EXPECT_EQ(KwListBackupCopies("/nowhere.zorvik", nullptr, nullptr), 0);
  ExpectReported("KwListBackupCopies");
  EXPECT_EQ(KwImportLogins("/nowhere.zorvik", "", 1, nullptr, "/nowhere.csv", "", "", nullptr), 0);
  ExpectReported("KwImportLogins");
  EXPECT_EQ(KwExportLogins("/nowhere.zorvik", "", 1, "/nowhere.csv", nullptr), 0);
  ExpectReported("KwExportLogins");
  EXPECT_EQ(KwReadPasswordReport("/nowhere.zorvik", "", 1, 0, nullptr), 0);
  ExpectReported("KwReadPasswordReport");
  EXPECT_EQ(KwPreviewLogins("/nowhere.csv", "", 5, nullptr), 0);
  ExpectReported("KwPreviewLogins");
  EXPECT_EQ(KwListObjectSummaries("/nowhere.zorvik", "", 1, 0, nullptr), 0);
  ExpectReported("KwListObjectSummaries");
  EXPECT_EQ(KwGetUserName("/nowhere.zorvik", 1, nullptr), 0);
  ExpectReported("KwGetUserName");
  EXPECT_EQ(KwCheckPassword("/nowhere.zorvik", 1, "", nullptr), -1);
  ExpectReported("KwCheckPassword");
  EXPECT_EQ(KwWipeNamedFile("/nowhere.csv", 0), 0);
  ExpectReported("KwWipeNamedFile");
  EXPECT_EQ(KwImageListLoad("BitmapUsersIco"), nullptr);
  ExpectReported("KwImageListLoad");
  EXPECT_EQ(KwStringNew("text"), nullptr);
  ExpectReported("KwStringNew");
}

TEST_P(ExportGuard, StringOutArgumentIsEmptied) {
  keyward::SetExportFaultForTesting(nullptr);
  KwString* path = KwStringNew("old");
  keyward::SetExportFaultForTesting([this](const char*) { GetParam().raise(); });
  GetFolderPathEx(28, path);
  // Unlike the field listing below, this export empties its string output.
  EXPECT_STREQ(KwStringGet(path), "");
  ExpectReported("GetFolderPathEx");
  KwStringFree(path);
}

TEST_P(ExportGuard, FieldListingReadsFailureAndLeavesItsLinesAlone) {
  keyward::SetExportFaultForTesting(nullptr);
  KwString* lines = KwStringNew("old");
  keyward::SetExportFaultForTesting([this](const char*) { GetParam().raise(); });
  EXPECT_EQ(KwListObjectFields("/nowhere.zorvik", "", 1, 0, lines), 0);
  // The lines keep their old text while the return value reads failure.
  EXPECT_STREQ(KwStringGet(lines), "old");
  ExpectReported("KwListObjectFields");
  KwStringFree(lines);
}

TEST_P(ExportGuard, VersionIsNotReadAndItsOutputsStay) {
  std::uint16_t major = 9, minor = 9, third = 9, fourth = 9;
  EXPECT_EQ(GetAppVersion(&major, &minor, &third, &fourth, "libkeyward.so"), 0);
  // All four outputs still hold 9, so their sum is 4 × 9 = 36.
  EXPECT_EQ(major + minor + third + fourth, 36);
  ExpectReported("GetAppVersion");
}

TEST_P(ExportGuard, BrowsingExportsReadFailure) {
  // Eleven entries, all granted.
  const int rights[KW_RIGHTS_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const int ids[] = {1};
  EXPECT_EQ(KwListFolders("/nowhere.zorvik", "", 1, nullptr, nullptr), 0);
  ExpectReported("KwListFolders");
  EXPECT_EQ(KwAddFolder("/nowhere.zorvik", "", 1, rights, 1, "x"), -1);
  ExpectReported("KwAddFolder");
  EXPECT_EQ(KwDeleteFolder("/nowhere.zorvik", "", 1, rights, 2), 0);
  ExpectReported("KwDeleteFolder");
  EXPECT_EQ(KwMoveObjects("/nowhere.zorvik", "", 1, rights, ids, 1, 2), 0);
  ExpectReported("KwMoveObjects");
  EXPECT_EQ(KwDuplicateObject("/nowhere.zorvik", "", 1, rights, 1), -1);
  ExpectReported("KwDuplicateObject");
  EXPECT_EQ(KwOpenAddress("https://example.com/"), 0);
  ExpectReported("KwOpenAddress");
  keyward::SetExportFaultForTesting(nullptr);
  KwString* value = KwStringNew("old");
  keyward::SetExportFaultForTesting([this](const char*) { GetParam().raise(); });
  EXPECT_EQ(KwGetObjectCopyValue("/nowhere.zorvik", "", 1, 2, value), 0);
  // The copy value is emptied as well as failure returned.
  EXPECT_STREQ(KwStringGet(value), "");
  ExpectReported("KwGetObjectCopyValue");
  EXPECT_EQ(KwReadSetting("Options", "brwmode", value), 0);
  ExpectReported("KwReadSetting");
  KwStringFree(value);
}

INSTANTIATE_TEST_SUITE_P(Dependencies, ExportGuard, testing::ValuesIn(kDependencies),
                         [](const testing::TestParamInfo<ThrowingDependency>& info) {
                           // gtest test names allow only letters, digits and underscores, so the
                           // space in "not an exception" becomes an underscore.
                           std::string name = info.param.name;
                           for (char& c : name)
                             if (c == ' ') c = '_';
                           return name;
                         });

TEST(ExportGuardCount, ReportedErrorsAreCountedAndTakenOnce) {
  kwtest::MessageBoxRecorder boxes;
  // The first call only drains any count left by earlier tests. This test installs no fault hook;
  // the failure comes from a database that does not exist.
  KwTakeReportedErrors();
  EXPECT_EQ(KwCountObjects("/nowhere/missing.zorvik"), -1);
  EXPECT_GE(KwTakeReportedErrors(), 1);
  // Taking the count resets it, so a second take gives 0.
  EXPECT_EQ(KwTakeReportedErrors(), 0);
}

}  // namespace
