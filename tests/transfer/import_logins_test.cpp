// Logins of other programs' exports read and written as login objects, read
// back object by object.
#include "core/transfer/import_logins.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/browse/folder_tree.h"
#include "core/db/field_ids.h"
#include "core/db/object_fields.h"
#include "core/db/objects.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "core/transfer/csv_records.h"
#include "core/transfer/export_logins.h"
#include "core/transfer/login_file.h"
#include "tests/support/database.h"
#include "tests/support/objects.h"

namespace {

using keyward::LoginFormat;

constexpr char kKey[] = "import key";
constexpr int kUser = 1;
// A valid Base32 secret; the JSON case stores it as a login's one-time code.
constexpr char kSecret[] = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ";

class ImportLogins : public testing::Test {
 protected:
  // Reads the text in the given format, or recognises the format when it is Unknown, and requires
  // reading to find no problem before importing for kUser into folder, where empty means the top.
  keyward::ImportResult Import(const std::string& text, LoginFormat format = LoginFormat::Unknown,
                               const std::string& folder = "") {
    keyward::LoginFile file = keyward::ReadLoginFile(text, format);
    EXPECT_EQ(file.problem, "");
    keyward::db::Database db(path);
    return keyward::db::ImportLogins(db, kUser, kKey, file, folder);
  }

  // "folder path|name|user|password|url|notes|custom fields", one per object;
  // only the one-time code of the custom fields when codesOnly.
  std::vector<std::string> Objects(bool codesOnly = false) {
    keyward::db::Database db(path);
    // Folder 1 is the top with an empty path; each other folder's path is its parent's path plus
    // its name, so a parent must come before its children, or operator[] would give the child an
    // empty parent path.
    std::map<int, std::string> folders{{1, ""}};
    for (const auto& row : keyward::db::ReadFolderTree(db, kUser, kKey).rows)
      if (row.folderId != 1) folders[row.folderId] = folders[row.parentId] + "/" + row.name;
    std::vector<std::string> objects;
    // Sorted by id so that the expected lists have a fixed order.
    for (auto q = db.ExecQuery("SELECT object_id, folder_id FROM object ORDER BY object_id"); !q.Eof();
         q.NextRow()) {
      const int id = q.GetInt(0);
      auto value = [&](int field) { return keyward::db::ReadFieldValue(db, id, field, std::string(kKey)); };
      // Every imported object must carry the login template marker.
      EXPECT_EQ(value(keyward::kFieldTemplateMarker), std::to_string(keyward::kTemplateLogin));
      // The top folder is shown as "/" and others as "/A/B".
      std::string text = (folders[q.GetInt(1)].empty() ? "/" : folders[q.GetInt(1)]) + "|" +
                         value(keyward::kFieldSubject) + "|" + value(keyward::kFieldUserName) + "|" +
                         value(keyward::kFieldPassword) + "|" + value(keyward::kFieldUrl) + "|" +
                         value(keyward::kFieldComments) + "|";
      // Only fields after the built-in ones are custom; with codesOnly only those of type totp are
      // kept, since the grouped CSV export carries no other custom fields.
      for (const auto& field : keyward::db::ReadObjectFields(db, id, kKey))
        if (field.fieldId > keyward::kLastBuiltinField && (!codesOnly || field.type == "totp"))
          text += field.name + "=" + field.type + ":" + field.value + ";";
      objects.push_back(text);
    }
    return objects;
  }

  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
};

// Line numbers of the refused rows, each followed by a space, as in "6 7 "; empty when no row was
// refused.
std::string Lines(const keyward::ImportResult& result) {
  std::string lines;
  for (const auto& row : result.badRows) lines += std::to_string(row.line) + " ";
  return lines;
}

// One import: the text, the format asked for and the target folder, then the format expected to be
// recognised, the counts, the refused lines and the objects expected afterwards.
struct ImportCase {
  const char* what;
  std::string text;
  LoginFormat format;  // Unknown: recognised
  std::string folder;
  LoginFormat recognised;
  int imported;
  int duplicates;
  std::string badLines;
  std::vector<std::string> objects;
};

// A one-time code address built on kSecret, used as the TOTP column of the grouped CSV case.
const std::string kOtp = std::string("otpauth://totp/W:u2?secret=") + kSecret;

const ImportCase kImportCases[] = {
    {"Chromium CSV with a byte-order mark, CRLF, quotes and a line break in a note",
     "\xEF\xBB\xBFname,url,username,password,note\r\n"
     "Mail,https://mail.example/login,ann,\"pa,ss\"\"1\",\"first\r\nsecond\"\r\n"
     "Caf\xC3\xA9 \xC3\x9C"
     "ber,https://cafe.example/,bob,,\r\n"
     "Mail again,https://mail.example/other,ann,\"pa,ss\"\"1\",\r\n"
     "Broken,https://x.example/,carl\r\n"
     ",,,,note only\r\n",
     LoginFormat::Unknown,
     "",
     LoginFormat::Chromium,
     2,
     1,
     "6 7 ",
     {"/|Mail|ann|pa,ss\"1|https://mail.example/login|first\r\nsecond|",
      "/|Caf\xC3\xA9 \xC3\x9C"
      "ber|bob||https://cafe.example/||"}},
    {"Firefox CSV named after the address's host",
     "\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\",\"timeCreated\","
     "\"timeLastUsed\",\"timePasswordChanged\"\n"
     "\"https://shop.example:8443/cart\",\"dora\",\" s3cret "
     "\",,\"https://shop.example\",\"{g1}\",\"1\",\"2\","
     "\"3\"\n"
     "\n"
     "\"https://shop.example/\",\"dora\",\" s3cret \",,\"\",\"{g2}\",\"1\",\"2\",\"3\"\n"
     "\"https://plain.example\",\"eve\",\"\",,\"\",\"{g3}\",\"1\",\"2\",\"3\"\n"
     "\"broken\"\n",
     LoginFormat::Unknown,
     "Web",
     LoginFormat::Firefox,
     2,
     1,
     "6 ",
     {"/Web|shop.example|dora| s3cret |https://shop.example:8443/cart||",
      "/Web|plain.example|eve||https://plain.example||"}},
    {"grouped CSV: nested groups, a one-time code and one that cannot be used",
     "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\",\"Last Modified\","
     "\"Created\"\n"
     "\"Root\",\"Top\",\"u1\",\"p1\",\"https://top.example\",\"\",\"\",\"0\",\"\",\"\"\n"
     "\"Root/Mail/Work\",\"Work mail\",\"u2\",\"p2\",\"https://work.example\",\"multi\nline\",\"" +
         kOtp +
         "\",\"0\",\"\",\"\"\n"
         "\"Root/Mail\",\"Home mail\",\"u3\",\"p3\",\"https://home.example\",\"\",\"\",\"0\",\"\",\"\"\n"
         "\"Root/Bad\",\"Bad "
         "code\",\"u4\",\"p4\",\"https://bad.example\",\"\",\"not-base32!\",\"0\",\"\",\"\"\n",
     LoginFormat::GroupedCsv,
     "Imported",
     LoginFormat::GroupedCsv,
     3,
     0,
     "6 ",
     {"/Imported|Top|u1|p1|https://top.example||",
      "/Imported/Mail/Work|Work mail|u2|p2|https://work.example|multi\nline|One-time code=totp:" + kOtp + ";",
      "/Imported/Mail|Home mail|u3|p3|https://home.example||"}},
    {"JSON vault export: folders, custom fields, the first address, other kinds left out",
     std::string(R"({"encrypted": false, "folders": [{"id": "f1", "name": "Bank/Cards"}], "items": [
  {"type": 1, "name": "Bank", "notes": "n", "folderId": "f1",
   "login": {"username": "ann", "password": "pw", "totp": ")") +
         kSecret + R"(",
             "uris": [{"uri": "https://bank.example/a"}, {"uri": "https://other.example"}]},
   "fields": [{"name": "PIN", "value": "1234", "type": 1}, {"name": "Branch", "value": "North", "type": 0}]},
  {"type": 2, "name": "A note", "notes": "secret"},
  {"type": 1, "name": "\u00dcber", "folderId": null, "login": {"username": "bob", "password": "", "uris": []}},
  {"type": 1, "name": "Empty", "login": {}},
  {"type": 1, "name": "Bank copy", "login": {"username": "ann", "password": "pw",
   "uris": [{"uri": "https://bank.example/b"}]}}
]})",
     LoginFormat::Unknown,
     "",
     LoginFormat::VaultJson,
     2,
     1,
     "4 ",
     {"/Bank/Cards|Bank|ann|pw|https://bank.example/a|n|PIN=password:1234;Branch=string:North;One-time "
      "code=totp:" +
          std::string(kSecret) + ";",
      "/|\xC3\x9C"
      "ber|bob||||"}},
};

TEST_F(ImportLogins, EachFormatBecomesLoginObjectsInTheirFolders) {
  // Each case gets a fresh copy of the image, so no case sees the objects of another.
  for (const ImportCase& c : kImportCases) {
    SCOPED_TRACE(c.what);
    kwtest::TempDir caseDir;
    path = kwtest::CopyOfImage(caseDir);
    const keyward::ImportResult result = Import(c.text, c.format, c.folder);
    EXPECT_EQ(result.format, c.recognised);
    // Duplicates and refused rows are not counted as imported: the Chromium case has 5 rows, 2
    // imported, 1 duplicate and 2 refused.
    EXPECT_EQ(result.imported, c.imported);
    EXPECT_EQ(result.duplicates, c.duplicates);
    EXPECT_EQ(Lines(result), c.badLines);
    EXPECT_EQ(Objects(), c.objects);
  }
}

TEST_F(ImportLogins, FilesOfNoKnownFormatAreRefusedWithTheirReason) {
  // A text of only spaces and line breaks counts as empty; a format asked for is checked against
  // the file's header; an encrypted JSON export and JSON that is not an object are refused.
  const struct {
    std::string text;
    LoginFormat format;
    const char* reason;
  } cases[] = {
      {"", LoginFormat::Unknown, "The file is empty."},
      {" \r\n", LoginFormat::Unknown, "The file is empty."},
      {"hello,world\n1,2\n", LoginFormat::Unknown, "no known export"},
      {"name,url,username,password,note\nA,https://a.example,u,p,\n", LoginFormat::Firefox,
       "not that of the firefox format"},
      {R"({"encrypted": true, "data": "2.AAAA"})", LoginFormat::Unknown, "encrypted export"},
      {"[1, 2]", LoginFormat::VaultJson, "not a JSON export"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A refused file yields only the problem: no logins and no refused rows.
    const keyward::LoginFile file = keyward::ReadLoginFile(c.text, c.format);
    EXPECT_NE(file.problem.find(c.reason), std::string::npos) << file.problem;
    EXPECT_TRUE(file.logins.empty());
    EXPECT_TRUE(file.badRows.empty());
  }
}

TEST_F(ImportLogins, ALoginAlreadyInTheDatabaseIsADuplicate) {
  // An existing login with the same user name and password as the first imported row, on the same
  // host.
  kwtest::AddObject(path, kKey, kUser,
                    {keyward::kTemplateLogin,
                     1,
                     {{keyward::kFieldSubject, "Old"},
                      {keyward::kFieldUserName, "ann"},
                      {keyward::kFieldPassword, "pw"},
                      {keyward::kFieldUrl, "https://mail.example/"}}});
  const auto result = Import(
      "name,url,username,password,note\n"
      "Mail,https://mail.example/in,ann,pw,\n"
      "Mail,https://mail.example/in,ann,other,\n");
  // The first row is a duplicate, though its name and path differ; the second differs in password
  // and is imported.
  EXPECT_EQ(result.imported, 1);
  EXPECT_EQ(result.duplicates, 1);
  EXPECT_EQ(Objects().back(), "/|Mail|ann|other|https://mail.example/in||");
}

TEST_F(ImportLogins, ADatabaseErrorMidwayLeavesNothingOfTheImport) {
  // The second object cannot be made: the first and the new folder go too.
  keyward::db::Database(path).Execute(
      "CREATE TRIGGER refuse_second BEFORE INSERT ON object WHEN (SELECT count(*) FROM object) >= 1 "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  // Equal dumps before and after show that the new folder and the first object were rolled back
  // with the rest.
  const std::string before = kwtest::Dump(path);
  const keyward::LoginFile file = keyward::ReadLoginFile(
      "name,url,username,password,note\nA,https://a.example,u,p,\nB,https://b.example,u,p,\n",
      LoginFormat::Unknown);
  keyward::db::Database db(path);
  // The database error comes out as DbException instead of being counted as a refused row.
  EXPECT_THROW(keyward::db::ImportLogins(db, kUser, kKey, file, "New folder"), keyward::db::DbException);
  EXPECT_EQ(kwtest::Dump(path), before);
}

// What the export writes the import reads back as the same objects, in the
// same folders, for every shape of the table; the grouped CSV has a column
// for the one-time code alone of the custom fields.
TEST_F(ImportLogins, AnExportImportedIntoAFreshDatabaseGivesTheSameObjects) {
  for (const ImportCase& c : kImportCases) {
    SCOPED_TRACE(c.what);
    kwtest::TempDir caseDir;
    // Each case exports from from.zorvik and imports into a separate to.zorvik in the same
    // directory.
    path = kwtest::CopyOfImage(caseDir, "from.zorvik");
    Import(c.text, c.format, c.folder);
    // Only the one-time code custom fields are compared, because the grouped CSV carries no
    // others.
    const std::vector<std::string> exported = Objects(true);
    std::string csv;
    {
      keyward::db::Database db(path);
      // The export needs a user who sees every folder (see the next test), so the fixture user
      // must.
      ASSERT_TRUE(keyward::db::SeesEveryFolder(db, kUser));
      csv = keyward::FormatGroupedCsv(keyward::db::ReadLoginsForExport(db, kUser, kKey));
    }
    const std::string file = caseDir.File("out.csv");
    // WriteNewPrivateFile refuses a file that already exists and makes a new one readable and
    // writable by its owner alone.
    ASSERT_TRUE(keyward::WriteNewPrivateFile(file, csv));
    EXPECT_FALSE(keyward::WriteNewPrivateFile(file, "again"));
    EXPECT_EQ(std::filesystem::status(file).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    path = kwtest::CopyOfImage(caseDir, "to.zorvik");
    // Imported with format Unknown and no folder: the export must be recognised as grouped CSV,
    // with every row accepted.
    const keyward::ImportResult result = Import(csv);
    EXPECT_EQ(result.format, LoginFormat::GroupedCsv);
    EXPECT_EQ(Lines(result), "");
    EXPECT_EQ(Objects(true), exported);
  }
}

TEST_F(ImportLogins, OnlyAUserWhoSeesEveryFolderExports) {
  keyward::db::Database db(path);
  EXPECT_TRUE(keyward::db::SeesEveryFolder(db, kUser));
  // Removing the user's folder rights on every folder but the top is enough to stop seeing every
  // folder.
  db.Execute("DELETE FROM folder_param WHERE user_id = ? AND folder_id <> 1;", {kUser});
  EXPECT_FALSE(keyward::db::SeesEveryFolder(db, kUser));
}

TEST_F(ImportLogins, ReportListsCountsFormatAndBadLines) {
  // The report is built from the result alone, here filled in by hand: the counts, the format's
  // name, then one line per refused row.
  keyward::ImportResult result;
  result.format = LoginFormat::GroupedCsv;
  result.imported = 3;
  result.duplicates = 1;
  result.badRows = {{4, "no user name, password or address"}};
  EXPECT_EQ(keyward::FormatImportReport(result),
            "imported 3\nduplicates 1\nformat grouped-csv\nline 4: no user name, password or address\n");
}

// The preview shows what would come in, never a password, and escapes what
// would break its lines.
TEST(ImportPreview, ListsTheFirstLoginsWithoutPasswordsAndTheLinesLeftOut) {
  const std::string csv =
      "Group,Title,Username,Password,URL,Notes\n"
      "Root/Work,\"Mail\tbox\",ann,hunter2-secret,https://mail.example/,\n"
      ",,,,,\n"
      "Root,Shop,\"b\\ob\",,https://shop.example/,\"two\nlines\"\n"
      "Root,Bank,carol,bank-pw-9,https://bank.example/,\n";
  keyward::LoginFile file = keyward::ReadLoginFile(csv, LoginFormat::Unknown);
  ASSERT_EQ(file.problem, "");
  // 2 lists only two of the three logins, but the count line still says 3 and the refused lines
  // still follow; the group loses its leading Root, so Shop, in Root, shows an empty folder.
  const std::string preview = keyward::FormatImportPreview(file, 2);
  EXPECT_EQ(preview,
            "format grouped-csv\nlogins 3\n"
            "login\tMail\\tbox\tann\thttps://mail.example/\tWork\t1\n"
            "login\tShop\tb\\\\ob\thttps://shop.example/\t\t0\n"
            "line 3: no user name, password or address\n");
  EXPECT_EQ(preview.find("hunter2"), std::string::npos);
  EXPECT_EQ(keyward::FormatImportPreview(file, 0),
            "format grouped-csv\nlogins 3\nline 3: no user name, password or address\n");
}

TEST(CsvRecords, EachRecordKnowsTheLineItStartsOn) {
  const auto records = keyward::ParseCsvRecords(
      "\xEF\xBB\xBF"
      "a,b\r\n\r\n\"x\ny\",\" z \"\n last,\n");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].line, 1);
  EXPECT_EQ(records[0].fields, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(records[1].line, 3);
  EXPECT_EQ(records[1].fields, (std::vector<std::string>{"x\ny", " z "}));
  EXPECT_EQ(records[2].line, 5);
  EXPECT_EQ(records[2].fields, (std::vector<std::string>{" last", ""}));
}

}  // namespace
