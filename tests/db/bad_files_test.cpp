// Each data function meets real bad files with its report and failure value.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "core/db/names.h"
#include "core/db/objects.h"
#include "core/db/params.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"

namespace {

using keyward::db::Database;

class BadFiles : public testing::Test {
 protected:
  kwtest::TempDir dir;
  kwtest::MessageBoxRecorder boxes;

  std::string LastBox() const { return boxes.shown.empty() ? "<none>" : boxes.shown.back().text; }
};

TEST_F(BadFiles, MissingFileIsNeverCreated) {
  const std::string path = dir.File("missing.zorvik");
  // Opening a missing file reports SQLITE_CANTOPEN and returns an empty string; each function
  // words its report its own way, so the expected texts must match exactly.
  EXPECT_EQ(keyward::GetDBParamString("dbversion", path, ""), "");
  EXPECT_EQ(
      LastBox(),
      "Database error \xB9 SQLITE_CANTOPEN[14]: unable to open database file in proc. GetDBParamString.");
  EXPECT_EQ(boxes.shown.back().caption, "Zorvik Password Manager");
  // On the same missing file SetDBParam gives 0 and WhatObjects gives -1.
  EXPECT_EQ(keyward::SetDBParam("x", "y", path, ""), 0);
  EXPECT_EQ(keyward::WhatObjects(path), -1);
  EXPECT_EQ(LastBox(),
            "ERROR \xB9 SQLITE_CANTOPEN[14]: unable to open database file in function WhatObjects");
  // None of the three calls may leave a new file behind.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(BadFiles, NotADatabase) {
  const std::string path = dir.File("notes.txt");
  // 4096 bytes of text make a file that SQLite rejects as not a database.
  kwtest::WriteFileBytes(path, std::string(4096, 'x'));
  // GetDBParamInt returns -1, and its report names GetDBParamString.
  EXPECT_EQ(keyward::GetDBParamInt("dbversion", path, ""), -1);
  EXPECT_EQ(LastBox(),
            "Database error \xB9 SQLITE_NOTADB[26]: file is not a database in proc. GetDBParamString.");
  EXPECT_EQ(keyward::GetTemplateName(1, path), "");
  EXPECT_EQ(LastBox(), "ERROR \xB9 SQLITE_NOTADB[26]: file is not a database in function GetTemplateName");
}

TEST_F(BadFiles, TableMissing) {
  const std::string path = kwtest::CopyOfImage(dir);
  // The table is dropped through a separate short-lived connection before the session opens.
  Database(path).Execute("DROP TABLE bookmarks");
  kwtest::SessionScope session(path);
  Database db(path);
  EXPECT_EQ(keyward::IsBookmark(1, db), -1);
  EXPECT_EQ(LastBox(), "ERROR N SQLITE_ERROR[1]: no such table: bookmarks in function  IsBookmark");
  Database(path).Execute("DROP TABLE template");
  // Once the template table is gone, CreateNewObject returns -1 and leaves no object row behind.
  EXPECT_EQ(keyward::CreateNewObject(2, 1), -1);
  EXPECT_EQ(LastBox(), "ERROR \xB9 SQLITE_ERROR[1]: no such table: templateCreateNewObject");
  EXPECT_EQ(kwtest::QueryInt(path, "SELECT count(*) FROM object"), 0);
}

TEST_F(BadFiles, LockedFileWaitsThenReportsBusy) {
  const std::string path = kwtest::CopyOfImage(dir);
  Database holder(path);
  // An exclusive transaction on a second connection keeps every other writer out.
  holder.Execute("BEGIN EXCLUSIVE");
  // A 200 ms busy timeout keeps the wait short, and the long timeout is put back before the retry.
  Database::SetBusyTimeoutMs(200);
  EXPECT_EQ(keyward::SetDBParam("title", "t", path, ""), 0);
  Database::SetBusyTimeoutMs(60000);
  EXPECT_EQ(LastBox(), "Database error \xB9 SQLITE_BUSY[5]: database is locked in function SetDBParam.");
  holder.Execute("ROLLBACK");
  // After the holder rolls back, the same write succeeds and returns 1.
  EXPECT_EQ(keyward::SetDBParam("title", "t", path, ""), 1);
}

TEST_F(BadFiles, ReadOnlyFileSaysSo) {
  const std::string path = kwtest::CopyOfImage(dir);
  chmod(dir.path().c_str(), 0755);
  // The file is made 0444, inside a directory that other users may enter.
  chmod(path.c_str(), 0444);
  // Root writes any file: drop to an unprivileged user for the real check.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::exit(90);
        platform::SetMessageBoxHook([](const std::string& text, const std::string&, unsigned) {
          // In the death-test child the hook prints each box to stderr, where the regex expects
          // the read-only report; exit code 0 means SetDBParam returned 0, and 90 means dropping
          // privileges failed.
          std::fprintf(stderr, "box: %s\n", text.c_str());
          return platform::IDOK;
        });
        std::exit(keyward::SetDBParam("testwrite", "", path, "") == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "box: File read-only\\.");
  // The parent keeps its own rights and can still read the file after the refused write.
  EXPECT_EQ(keyward::GetDBParamString("dbversion", path, ""), "17");  // still readable
}

}  // namespace
