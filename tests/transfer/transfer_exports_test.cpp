// The import export as `keyward import` calls it: rights, files it refuses,
// and the report.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "keyward/keyward.h"
#include "tests/support/database.h"
#include "tests/support/library_test.h"

namespace {

// Each test gets a database copy in its own temporary directory; Write puts a file there in
// binary, so line ends stay as given.
class TransferExports : public kwtest::LibraryTest {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string file = dir.File(name);
    std::ofstream(file, std::ios::binary) << text;
    return file;
  }

  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  static constexpr char kKey[] = "host key";
};

TEST_F(TransferExports, ImportsWhatItCanAndSaysWhyNothingWasImportedOtherwise) {
  const std::string chromium =
      Write("a.csv", "name,url,username,password,note\nA,https://a.example,u,p,\n,,,,\n");
  const struct {
    const char* what;
    std::string file;
    const char* format;
    int create;  // the create right
    int result;
    const char* report;
    int reported;  // message boxes shown
  } cases[] = {
      {"an import", chromium, "", 1, 1, "imported 1\nduplicates 0\nformat chromium\nline 3: no user name", 0},
      {"no create right", chromium, "", 0, 0, "", 1},
      {"no known format", Write("b.txt", "just text\n"), "", 1, 0, "no known export", 0},
      {"a missing file", dir.File("missing.csv"), "", 1, 0, "cannot be read", 0},
      {"a format of no name", chromium, "other", 1, 0, "There is no export format \"other\"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kwtest::TempDir caseDir;
    const std::string db = kwtest::CopyOfImage(caseDir);
    const std::string before = kwtest::Dump(db);
    // The third entry is the create right; every other right stays granted.
    int rights[KW_RIGHTS_COUNT] = {1, 1, c.create, 1, 1, 1, 1, 1, 1, 1, 1};
    KwString* report = KW(KwStringNew)("");
    EXPECT_EQ(KW(KwImportLogins)(db.c_str(), kKey, 1, rights, c.file.c_str(), c.format, "", report),
              c.result);
    const std::string text = KW(KwStringGet)(report);
    KW(KwStringFree)(report);
    EXPECT_NE(text.find(c.report), std::string::npos) << text;
    EXPECT_EQ(KW(KwTakeReportedErrors)(), c.reported);
    // A failed import must leave the database exactly as it was.
    if (c.result == 0) {
      EXPECT_EQ(kwtest::Dump(db), before);
    }
    // Only the refusal for a missing create right shows a message box and leaves the report empty;
    // every other failure explains itself in the report and ends with "Nothing was imported."
    if (c.result == 0 && c.create == 1) {
      EXPECT_NE(text.find("Nothing was imported."), std::string::npos);
    }
  }
}

}  // namespace
