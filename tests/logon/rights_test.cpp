/*
 * Checks how a slash-separated rights string fills an 11-int record and how a user's record is
 * read from the database. By the parse cases, empty fields are skipped, each other field gives its
 * leading integer (0 when there is none, so "a" is 0 and "2x" is 2), fields fill the record in
 * order, and the slot after the last field is set to 0. Fields past the eleventh are dropped, and
 * a text with no fields writes nothing, so "1//1" gives 1, 1, 0 and leaves the rest. LoadUserParam
 * returns a whole record with unwritten slots 0, while GetUserParamInfo fills a caller's record in
 * place.
 */
#include <gtest/gtest.h>

#include <array>

#include "core/crypto/encryption.h"
#include "core/logon/rights.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"

using keyward::DataKeyEncryption;

namespace {

using Record = std::array<int, 11>;
constexpr int X = 7;  // a caller's value that the parse must not touch

TEST(Rights, ParseTheString) {
  const struct {
    const char* text;
    Record expected;
  } cases[] = {
      {"1/1/1/1/0/1/0/0/0/0/0", {1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0}},
      {"1/0", {1, 0, 0, X, X, X, X, X, X, X, X}},
      {"1//1", {1, 1, 0, X, X, X, X, X, X, X, X}},
      {"/1", {1, 0, X, X, X, X, X, X, X, X, X}},
      {"1/2/3/4/5/6/7/8/9/10/11/12/13", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
      {"1/1/1/1/1/1/1/1/1/1", {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0}},
      {"a/2x/-1", {0, 2, -1, 0, X, X, X, X, X, X, X}},
      {"", {X, X, X, X, X, X, X, X, X, X, X}},
      {"///", {X, X, X, X, X, X, X, X, X, X, X}},
  };
  for (const auto& c : cases) {
    Record record;
    record.fill(X);
    keyward::ParseRightsString(c.text, record.data());
    EXPECT_EQ(record, c.expected) << '"' << c.text << '"';
  }
}

TEST(Rights, LoadedFromTheUserRow) {
  kwtest::TempDir dir;
  const std::string path = kwtest::CopyOfImage(dir);
  // User 2 gets a rights string of only two fields, so the readers below differ on the rest:
  // LoadUserParam gives zeros, GetUserParamInfo leaves X.
  keyward::db::Database(path).Execute(
      "INSERT INTO user (user_id, name, check_string, custom_2) VALUES (2, 'b', 'c', ?)",
      {DataKeyEncryption().Encrypt("1/0")});
  EXPECT_EQ(keyward::LoadUserParam(1, path), (Record{1, 1, 1, 1, 0, 1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(keyward::LoadUserParam(2, path), (Record{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  Record record;
  record.fill(X);
  keyward::GetUserParamInfo(2, path, record.data());
  EXPECT_EQ(record, (Record{1, 0, 0, X, X, X, X, X, X, X, X}));
  record.fill(X);
  keyward::GetUserParamInfo(99, path, record.data());  // no such user: nothing
  EXPECT_EQ(record, (Record{X, X, X, X, X, X, X, X, X, X, X}));

  kwtest::MessageBoxRecorder boxes;
  // A file that cannot be opened is reported in exactly one message box naming GetUserParamInfo.
  keyward::GetUserParamInfo(1, dir.File("missing.zorvik"), record.data());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text,
            "ERROR \xB9 SQLITE_CANTOPEN[14]: unable to open database file in function GetUserParamInfo");
}

}  // namespace
