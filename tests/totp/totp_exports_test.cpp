// An object's one-time code through the library, as `keyward totp` asks.
#include <gtest/gtest.h>

#include <string>

#include "core/db/objects.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "keyward/keyward.h"
#include "tests/support/database.h"
#include "tests/support/library_test.h"
#include "tests/support/objects.h"

namespace {

// Each test works on its own copy of the database image in a temporary directory, always with the
// same host key.
class TotpExports : public kwtest::LibraryTest {
 protected:
  // Adds a login object and stores the given text in a custom field named Code of type totp; the
  // unusable secret of a later test is stored the same way.
  int ObjectWithSecret(const std::string& secret) {
    const int id = kwtest::AddObject(path, kKey, 1, {keyward::kTemplateLogin, 1, {{1, "Bank"}}});
    keyward::db::Database db(path);
    keyward::db::WriteCustomField(db, id, secret, "Code", "totp", 0, 1, kKey);
    return id;
  }

  // The code and seconds left at the time, or the export's 0.
  std::pair<std::string, int> Code(int objectId, long long time) {
    // The export writes into a KwString the caller makes and must free; any result other than 1
    // becomes ("failed", 0), whatever left holds.
    KwString* s = KW(KwStringNew)("");
    int left = -1;
    const int ok = KW(KwObjectOneTimeCode)(path.c_str(), kKey, objectId, time, s, &left);
    std::string code = KW(KwStringGet)(s);
    KW(KwStringFree)(s);
    return ok == 1 ? std::make_pair(code, left) : std::make_pair(std::string("failed"), 0);
  }

  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  static constexpr char kKey[] = "host key";
};

TEST_F(TotpExports, GivesTheCodeOfTheObjectsSecretAndMasksTheSecret) {
  const int id =
      ObjectWithSecret("otpauth://totp/Bank:ann?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&issuer=Bank");
  // 59 is one second before the step ends, hence 1 second left; the expected code is the last six
  // digits of the SHA1 test vector.
  EXPECT_EQ(Code(id, 59), std::make_pair(std::string("287082"), 1));
  EXPECT_EQ(KW(KwTakeReportedErrors)(), 0);

  KwString* lines = KW(KwStringNew)("");
  // The listing must show the one-time code field masked and must never contain its Base32 text.
  ASSERT_EQ(KW(KwListObjectFields)(path.c_str(), kKey, id, 0, lines), 1);
  const std::string listed = KW(KwStringGet)(lines);
  KW(KwStringFree)(lines);
  EXPECT_NE(listed.find("Code\t********"), std::string::npos) << listed;
  EXPECT_EQ(listed.find("GEZDGNBV"), std::string::npos);
}

TEST_F(TotpExports, ObjectsWithoutAUsableSecretAreReported) {
  const int plain = kwtest::AddObject(path, kKey, 1, {keyward::kTemplateLogin, 1, {{1, "Mail"}}});
  EXPECT_EQ(Code(plain, 59).first, "failed");
  // Each failed lookup, whether for a missing field or for an unusable secret, must report exactly
  // one error.
  EXPECT_EQ(KW(KwTakeReportedErrors)(), 1);
  const int broken = ObjectWithSecret("otpauth://totp/x?secret=not-base32!");
  EXPECT_EQ(Code(broken, 59).first, "failed");
  EXPECT_EQ(KW(KwTakeReportedErrors)(), 1);
}

// The window asks at every selection: only a database error is reported.
TEST_F(TotpExports, TheWindowsLookupSaysWhatItFoundWithoutReporting) {
  // Result 1 gives the code, 2 means the object has no one-time code field, and 3 means the secret
  // cannot be used, with the reason as the text.
  const struct {
    const char* secret;  // nullptr: no one-time code field
    int result;
    const char* code;  // or the start of the reason
  } cases[] = {
      {"otpauth://totp/Bank:ann?secret=GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ&issuer=Bank", 1, "287082"},
      {nullptr, 2, ""},
      {"otpauth://totp/x?secret=GEZDGNBV1", 3,
       "The one-time code secret of \"Code\" cannot be used: The secret"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.result);
    const int id = c.secret != nullptr
                       ? ObjectWithSecret(c.secret)
                       : kwtest::AddObject(path, kKey, 1, {keyward::kTemplateLogin, 1, {{1, "Mail"}}});
    KwString* s = KW(KwStringNew)("");
    int left = -1;
    EXPECT_EQ(KW(KwFindObjectOneTimeCode)(path.c_str(), kKey, id, 59, s, &left), c.result);
    const std::string text = KW(KwStringGet)(s);
    KW(KwStringFree)(s);
    // rfind at position 0 tests for a prefix; the empty expected text of result 2 matches any
    // text.
    EXPECT_EQ(text.rfind(c.code, 0), 0u) << text;
    // Neither a code nor a reason may quote the secret.
    EXPECT_EQ(text.find("GEZDGNBV"), std::string::npos) << text;
    if (c.result == 1) {
      EXPECT_EQ(left, 1);
    }
    EXPECT_EQ(KW(KwTakeReportedErrors)(), 0);
  }
}

}  // namespace
