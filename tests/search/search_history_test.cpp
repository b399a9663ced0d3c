// The search history: newest first, a text once, at most 20 per user, kept
// under the user key.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/crypto/encryption.h"
#include "core/db/sqlite.h"
#include "core/search/search.h"
#include "tests/support/database.h"

namespace {

namespace db = keyward::db;

// Passed to every add and read below; the users test also encrypts with this same text to find a
// stored row.
constexpr char kKey[] = "history key";

struct HistoryCase {
  const char* description;
  // Added through AddSearchHistory in this order; listed is what ReadSearchHistory must return,
  // newest first.
  std::vector<std::string> added;  // oldest first
  std::vector<std::string> listed;
};

// Counts up when from <= to and down otherwise, both ends included; for example Numbered(25, 6)
// gives "text 25" down to "text 6", which is 20 texts.
std::vector<std::string> Numbered(int from, int to) {
  std::vector<std::string> texts;
  for (int i = from; from <= to ? i <= to : i >= to; i += from <= to ? 1 : -1)
    texts.push_back("text " + std::to_string(i));
  return texts;
}

class SearchHistory : public testing::TestWithParam<HistoryCase> {
 protected:
  kwtest::TempDir dir;
  // Each case works on its own fresh copy of the image, so rows from one case never reach another.
  std::string path = kwtest::CopyOfImage(dir);
};

TEST_P(SearchHistory, ListsTheNewestFirst) {
  db::Database db(path);
  for (const std::string& text : GetParam().added) db::AddSearchHistory(db, kKey, 1, text);
  EXPECT_EQ(db::ReadSearchHistory(db, kKey, 1), GetParam().listed);
  // Counting the table's rows checks that a repeated or empty text, or one beyond the limit, is
  // absent from the table and not just left out when reading.
  EXPECT_EQ(db.ScalarInt("SELECT count(*) FROM search_history"), static_cast<int>(GetParam().listed.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SearchHistory,
    testing::Values(HistoryCase{"newest_first", {"a", "b", "c"}, {"c", "b", "a"}},
                    HistoryCase{"added_again_moves_to_the_front", {"a", "b", "c", "a"}, {"a", "c", "b"}},
                    HistoryCase{"other_case_is_another_text", {"a", "A"}, {"A", "a"}},
                    HistoryCase{"empty_text_not_stored", {"a", "", "b"}, {"b", "a"}},
                    HistoryCase{"at_most_twenty_kept", Numbered(1, 25), Numbered(25, 6)}),
    [](const testing::TestParamInfo<HistoryCase>& info) { return std::string(info.param.description); });

// User 2 adds one text before and one after user 1's 25, so the 20-text limit and the move to the
// front must both be counted per user.
TEST(SearchHistoryUsers, EachUserHasHisOwnHistoryUnderTheUserKey) {
  kwtest::TempDir dir;
  const std::string path = kwtest::CopyOfImage(dir);
  db::Database db(path);
  db::AddSearchHistory(db, kKey, 2, "other user's text");
  for (const std::string& text : Numbered(1, 25)) db::AddSearchHistory(db, kKey, 1, text);
  db::AddSearchHistory(db, kKey, 2, "text 25");

  EXPECT_EQ(db::ReadSearchHistory(db, kKey, 1), Numbered(25, 6));
  EXPECT_EQ(db::ReadSearchHistory(db, kKey, 2), (std::vector<std::string>{"text 25", "other user's text"}));
  keyward::CEncryption key;
  key.SetKey(kKey);
  // The stored value is expected to equal CEncryption's output for this key and text, so the text
  // is kept under the user key and not as plain text.
  EXPECT_EQ(db.ScalarInt("SELECT count(*) FROM search_history WHERE user_id = 2 AND value = ?",
                         {key.Encrypt("other user's text")}),
            1);
}

}  // namespace
