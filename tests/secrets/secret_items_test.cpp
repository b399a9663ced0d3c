// The secret service's items as the data side keeps them: objects of one
// folder, their custom fields the attributes, their password the secret.
#include "core/secrets/secret_items.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/browse/browse_rules.h"
#include "core/db/field_ids.h"
#include "core/db/objects.h"
#include "core/db/sqlite.h"
#include "tests/browse/browse_fixture.h"

namespace {

using kwtest::kAllRights;
using kwtest::kNoRights;
namespace kwdb = keyward::db;

// BrowseTest supplies db, path, kKey, Count and AddObject.
class SecretItems : public kwtest::BrowseTest {
 protected:
  // Finds or, with the last argument true, creates the "Secret Service" folder for user 1.
  int Folder() { return kwdb::FindSecretFolder(db, 1, kKey, kAllRights, "Secret Service", true); }
  int Store(const keyward::SecretAttributes& attributes, const std::string& secret, bool replace,
            const int* rights = kAllRights) {
    int objectId = 0;
    const int result =
        kwdb::StoreSecretItem(db, 1, kKey, rights, Folder(), "Label", attributes, secret, replace, &objectId);
    // Results 1 and 2 give the item's id; any other result is negated, so a refusal reads as
    // -kRefusedRight.
    return result == 1 || result == 2 ? objectId : -result;
  }
};

TEST_F(SecretItems, TheFolderIsMadeOnceUnderTheRootAndOnlyWithTheCreateRight) {
  // Without create the missing folder gives 0; with create but no rights it is refused.
  EXPECT_EQ(kwdb::FindSecretFolder(db, 1, kKey, kAllRights, "Secret Service", false), 0);
  EXPECT_EQ(kwdb::FindSecretFolder(db, 1, kKey, kNoRights, "Secret Service", true), -keyward::kRefusedRight);
  const int folder = Folder();
  ASSERT_GT(folder, 0);
  // A second call finds the folder it made instead of making another.
  EXPECT_EQ(Folder(), folder);
  EXPECT_EQ(Count("SELECT parent_id FROM folder WHERE folder_id = ?", {folder}), keyward::kRootFolderId);
}

// Replace matches only an item whose attributes are all equal, in any order; a subset, or a store
// without replace, makes a new item.
TEST_F(SecretItems, AttributesAreTheCustomFieldsThatHoldNoSecretAndReplaceMatchesThemAll) {
  const int first = Store({{"user", "ann"}, {"service", "mail"}}, "pw 1", true);
  ASSERT_GT(first, 0);
  EXPECT_EQ(Store({{"service", "mail"}, {"user", "ann"}}, "pw 2", true), first) << "the same attributes";
  EXPECT_NE(Store({{"service", "mail"}}, "pw 3", true), first) << "a subset is another item";
  EXPECT_NE(Store({{"service", "mail"}, {"user", "ann"}}, "pw 4", false), first) << "without replace";
  // A secret custom field is never an attribute.
  kwdb::WriteCustomField(db, first, "code", "PIN", "password", 0, 0, kKey);

  // Three items from the four stores, since one replaced; the PIN custom field is not among the
  // first item's attributes.
  const std::vector<keyward::SecretItem> items = kwdb::ReadSecretItems(db, kKey, 1, Folder());
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].objectId, first);
  EXPECT_EQ(items[0].attributes, (keyward::SecretAttributes{{"service", "mail"}, {"user", "ann"}}));
  EXPECT_GT(items[0].created, 0);
  // The secret is the item's password field, holding the value of the replacing store.
  EXPECT_EQ(kwdb::ReadSecretItemSecret(db, 1, kKey, Folder(), first, "client (1)"), "pw 2");
  EXPECT_EQ(kwdb::ReadFieldValue(db, first, keyward::kFieldPassword, kKey), "pw 2");
}

TEST_F(SecretItems, EachChangeNeedsItsRightAndAnObjectOutsideTheFolderIsNoItem) {
  const int item = Store({{"site", "shop"}}, "pw", true);
  // An object in another folder, which the secret calls must treat as no item.
  const int outside = AddObject(2, 1, "Elsewhere");
  const std::string label = "New label";
  // Only the label changes; the two null parts leave the rest as it is.
  const kwdb::SecretItemChange change{&label, nullptr, nullptr};
  // The dump compares every row, so the refused calls must leave the file untouched.
  const std::string before = kwtest::Dump(path);
  EXPECT_EQ(Store({{"site", "shop"}}, "other", true, kNoRights), -keyward::kRefusedRight);
  EXPECT_EQ(Store({{"site", "new"}}, "other", false, kNoRights), -keyward::kRefusedRight);
  EXPECT_EQ(kwdb::ChangeSecretItem(db, 1, kKey, kNoRights, Folder(), item, change), keyward::kRefusedRight);
  EXPECT_EQ(kwtest::Dump(path), before);
  // An object outside the folder throws BrowseError instead of returning a code.
  EXPECT_THROW(kwdb::ChangeSecretItem(db, 1, kKey, kAllRights, Folder(), outside, change),
               keyward::BrowseError);
  EXPECT_THROW(kwdb::ReadSecretItemSecret(db, 1, kKey, Folder(), outside, "client"), keyward::BrowseError);
  // With all rights the change returns 1 and the new label is read back.
  EXPECT_EQ(kwdb::ChangeSecretItem(db, 1, kKey, kAllRights, Folder(), item, change), 1);
  EXPECT_EQ(kwdb::ReadSecretItems(db, kKey, 1, Folder())[0].label, "New label");
}

}  // namespace
