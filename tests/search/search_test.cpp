// The search box's search: what it finds and what it never finds, its
// result lines, and the decrypted values it keeps between searches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/db/field_ids.h"
#include "core/db/objects.h"
#include "core/db/sqlite.h"
#include "core/db/template_ids.h"
#include "core/search/search.h"
#include "core/search/search_cache.h"
#include "tests/support/database.h"

namespace {

using keyward::SearchCache;
using keyward::SearchHit;
namespace db = keyward::db;

// The ids below are those of the copied database image; folder 6 is expected to be named "Work".
constexpr char kKey[] = "search test key";
constexpr int kUser = 1;
constexpr int kFolderInternet = 2;
constexpr int kFolderWork = 6;
constexpr int kFieldCardNumber = 68;
constexpr int kFieldCardPin = 73;

class Search : public testing::Test {
 protected:
  // The cache is bound to this file and key before any search; one test binds it again to another
  // key.
  void SetUp() override { cache.Bind(path, kKey); }

  // A new object of the template in the folder with the given values.
  int AddObject(int templateId, int folderId, const std::vector<std::pair<int, std::string>>& values) {
    db::Database db(path);
    // Insert and values commit together, so a search never sees an object without its values.
    db::Transaction transaction(db);
    const int objectId = db::InsertObject(db, templateId, folderId, kUser, kKey);
    for (const auto& [fieldId, value] : values) db::WriteFieldValue(db, value, objectId, fieldId, kKey);
    transaction.Commit();
    return objectId;
  }

  // Each search opens a new connection but reuses the one cache, so decrypted values outlive the
  // connection.
  std::vector<SearchHit> Find(const std::string& text, int maxRows = 100) {
    db::Database db(path);
    return db::SearchObjects(db, kKey, kUser, text, maxRows, cache);
  }

  // "name|matched field|matched value" of each hit.
  std::vector<std::string> Found(const std::string& text, int maxRows = 100) {
    std::vector<std::string> found;
    for (const SearchHit& hit : Find(text, maxRows))
      found.push_back(hit.name + "|" + hit.fieldName + "|" + hit.value);
    return found;
  }

  // Declaration order matters: path is initialised from dir, and members are built in the order
  // they are declared.
  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  SearchCache cache;
};

struct FindCase {
  const char* description;
  const char* text;
  std::vector<std::string> found;
};

class SearchFinds : public Search, public testing::WithParamInterface<FindCase> {};

TEST_P(SearchFinds, ByNameAndNonSecretValuesOnly) {
  // One login with a secret password and three values that are not secret; only the password must
  // stay unfound.
  AddObject(keyward::kTemplateLogin, kFolderInternet,
            {{keyward::kFieldSubject, "Mail Account"},
             {keyward::kFieldUserName, "Alice.Smith@example.com"},
             {keyward::kFieldPassword, "Hunter2-Secret"},
             {keyward::kFieldComments, "Lives at Müller Straße, Город Привет"}});
  // The card's PIN is secret; its number may be found but must come back masked.
  AddObject(keyward::kTemplateCreditCard, kFolderInternet,
            {{keyward::kFieldSubject, "Visa card"},
             {kFieldCardPin, "4321"},
             {kFieldCardNumber, "4111 2222 3333 4444"}});
  {
    // A web form whose captured password input became a custom field.
    db::Database db(path);
    db::Transaction transaction(db);
    const int webForm = db::InsertObject(db, keyward::kTemplateWebForm, kFolderInternet, kUser, kKey);
    db::WriteFieldValue(db, "Shop login", webForm, keyward::kFieldSubject, kKey);
    // The "password" custom field plays the captured password input, which must never match; the
    // "text" one must.
    db::WriteCustomField(db, webForm, "formSecret77", "pass", "password", 1, 0, kKey);
    db::WriteCustomField(db, webForm, "shopper", "login", "text", 1, 0, kKey);
    transaction.Commit();
  }
  EXPECT_EQ(Found(GetParam().text), GetParam().found);
}

// Matching ignores case, including non-ASCII, so "MÜLLER STRAẞE" matches "Straße". One hit per
// object names the field that matched. The empty text and the creation date find nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchFinds,
    testing::Values(
        FindCase{"name", "account", {"Mail Account|Subject|Mail Account"}},
        FindCase{"name_matched_before_other_fields", "mail", {"Mail Account|Subject|Mail Account"}},
        FindCase{"field_value_other_case", "ALICE.SMITH", {"Mail Account|User Name|Alice.Smith@example.com"}},
        FindCase{"non_ascii_latin",
                 "MÜLLER STRAẞE",
                 {"Mail Account|Comments|Lives at Müller Straße, Город Привет"}},
        FindCase{"non_ascii_cyrillic",
                 "ГОРОД ПРИВЕТ",
                 {"Mail Account|Comments|Lives at Müller Straße, Город Привет"}},
        FindCase{"captured_text_input", "SHOPPER", {"Shop login|login|shopper"}},
        FindCase{"card_number_found_but_masked", "3333 4", {"Visa card|Card Number|********"}},
        FindCase{"not_a_password_value", "hunter2", {}},
        FindCase{"not_a_captured_password_input", "formsecret77", {}}, FindCase{"not_a_card_pin", "4321", {}},
        FindCase{"not_the_creation_date", "/20", {}}, FindCase{"empty_text", "", {}}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.description); });

struct HiddenCase {
  const char* description;
  const char* hide;  // SQL that takes the folder out of the user's sight
};

class SearchSkips : public Search, public testing::WithParamInterface<HiddenCase> {};

// Two notes match "payroll"; hiding the Work folder must leave only the Internet one.
TEST_P(SearchSkips, ObjectsOfFoldersTheUserCannotSee) {
  AddObject(keyward::kTemplateNote, kFolderWork, {{keyward::kFieldSubject, "Payroll note"}});
  AddObject(keyward::kTemplateNote, kFolderInternet, {{keyward::kFieldSubject, "Payroll site"}});
  {
    db::Database db(path);
    // The hiding statement gets the folder id as its one bound value.
    db.Execute(GetParam().hide, {kFolderWork});
  }
  EXPECT_EQ(Found("payroll"), std::vector<std::string>{"Payroll site|Subject|Payroll site"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchSkips,
    testing::Values(HiddenCase{"folder_not_visible", "UPDATE folder SET visible = 0 WHERE folder_id = ?"},
                    // The file's only user is the one searching.
                    HiddenCase{"no_view_row_for_the_user", "DELETE FROM folder_param WHERE folder_id = ?"}),
    [](const testing::TestParamInfo<HiddenCase>& info) { return std::string(info.param.description); });

// Inserted as C, a, B; the hits come back a, B, C, so the name order ignores case, since byte
// order would put "bank a" last.
TEST_F(Search, LinesAreOrderedByNameAndCutAtMaxRows) {
  const int c = AddObject(keyward::kTemplateLogin, kFolderWork,
                          {{keyward::kFieldSubject, "Bank C"}, {keyward::kFieldUrl, "https://c.example/"}});
  const int a = AddObject(keyward::kTemplateNote, kFolderInternet, {{keyward::kFieldSubject, "bank a\tb"}});
  AddObject(keyward::kTemplateNote, kFolderInternet, {{keyward::kFieldSubject, "Bank B"}});

  EXPECT_EQ(Found("BANK"), (std::vector<std::string>{"bank a\tb|Subject|bank a\tb", "Bank B|Subject|Bank B",
                                                     "Bank C|Subject|Bank C"}));
  // maxRows cuts after sorting, so the first two names in that order are kept.
  EXPECT_EQ(Found("bank", 2),
            (std::vector<std::string>{"bank a\tb|Subject|bank a\tb", "Bank B|Subject|Bank B"}));

  // The line's icon column is read from the object row rather than assumed.
  const int noteIcon = kwtest::QueryInt(path, "SELECT icon FROM \"object\" WHERE object_id = ?", {a});
  // A line is tab-separated and ends in a newline; the tab inside the name is written as a
  // backslash and "t", so the line keeps its column count.
  EXPECT_EQ(keyward::FormatSearchLines(Find("bank", 1)), std::to_string(a) + "\t2\t1\t" +
                                                             std::to_string(noteIcon) +
                                                             "\tbank a\\tb\tInternet\tSubject\tbank a\\tb\n");
  // A match on the URL fills the hit's ids and folder name and names the URL field.
  const std::vector<SearchHit> byUrl = Find("c.example");
  ASSERT_EQ(byUrl.size(), 1u);
  EXPECT_EQ(byUrl[0].objectId, c);
  EXPECT_EQ(byUrl[0].folderId, kFolderWork);
  EXPECT_EQ(byUrl[0].templateId, keyward::kTemplateLogin);
  EXPECT_EQ(byUrl[0].folderName, "Work");
  EXPECT_EQ(byUrl[0].fieldName, "URL");
  // maxRows 0 gives no hits.
  EXPECT_EQ(Found("bank", 0), std::vector<std::string>{});
}

TEST_F(Search, AValueChangedInTheFileIsFoundByItsNewTextOnlyAndTheOldTextLeavesTheCache) {
  const int object = AddObject(keyward::kTemplateLogin, kFolderInternet,
                               {{keyward::kFieldSubject, "Router"}, {keyward::kFieldUserName, "admin-old"}});
  ASSERT_EQ(Found("admin-old").size(), 1u);
  // The cache size after the first search, to be compared once the value has changed.
  const size_t kept = cache.size();
  ASSERT_GT(kept, 0u);
  {
    db::Database db(path);
    // Written without a search, so the next search has to notice the change in the file itself.
    db::WriteFieldValue(db, "admin-new", object, keyward::kFieldUserName, kKey);
  }
  EXPECT_EQ(Found("admin-old"), std::vector<std::string>{});
  EXPECT_EQ(Found("admin-new"), std::vector<std::string>{"Router|User Name|admin-new"});
  // Same size: the old text's entry was replaced by the new one, not kept beside it.
  EXPECT_EQ(cache.size(), kept);
}

TEST_F(Search, AnotherKeyNeverReadsTheTextsKeptForTheFirst) {
  AddObject(keyward::kTemplateLogin, kFolderInternet,
            {{keyward::kFieldSubject, "Router"}, {keyward::kFieldUserName, "operator"}});
  ASSERT_EQ(Found("operator").size(), 1u);
  // Rebinding to another key; the texts decrypted under the first key must not be used, so nothing
  // matches.
  cache.Bind(path, "another key");
  db::Database db(path);
  EXPECT_TRUE(db::SearchObjects(db, "another key", kUser, "operator", 100, cache).empty());
}

TEST_F(Search, ForgettingTheLibraryCacheWipesItAndTheNextSearchDecryptsAgain) {
  AddObject(keyward::kTemplateLogin, kFolderInternet,
            {{keyward::kFieldSubject, "Router"}, {keyward::kFieldUserName, "operator"}});
  // SearchObjectLines uses the library's own cache, not the fixture's.
  const std::string lines = keyward::SearchObjectLines(path, kKey, kUser, "operator", 10);
  ASSERT_NE(lines, "");
  ASSERT_GT(keyward::TheLibrarySearchCache().cache.size(), 0u);
  keyward::ForgetSearchCache();
  EXPECT_EQ(keyward::TheLibrarySearchCache().cache.size(), 0u);
  EXPECT_EQ(keyward::SearchObjectLines(path, kKey, kUser, "operator", 10), lines);
  // Forgotten again so the library cache does not carry this test's values into later tests.
  keyward::ForgetSearchCache();
}

}  // namespace
