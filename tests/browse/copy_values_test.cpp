// The values the window copies: by field id, else by the types of the
// object's fields (a web form's captured inputs among them).
#include "core/browse/copy_values.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/browse/browse_rules.h"
#include "core/webforms/webform_data.h"
#include "tests/browse/browse_fixture.h"

namespace {

namespace kwdb = keyward::db;

struct CopyCase {
  const char* object;
  int kind;
  const char* expected;
};

class CopyValue : public kwtest::BrowseTest, public testing::WithParamInterface<CopyCase> {
 protected:
  void SetUp() override {
    keyward::db::Transaction transaction(db);
    const int login = AddObject(2, 2, "Login");
    SetValue(login, 9, "alice");
    SetValue(login, 10, "hunter2");
    SetValue(login, 11, "https://mail.example/");
    // A web form: the address of its page, and the inputs a capture stored
    // in document order.
    const int form = AddObject(7, 7, "Form");
    SetValue(form, 100, "https://shop.example/login");
    kwdb::WebFormFieldWriter writer(db, form, kKey);
    writer.Write({"search", "search", "shoes"});
    writer.Write({"nick", "text", ""});
    writer.Write({"mail", "email", "bob@shop.example"});
    writer.Write({"login", "text", "bob"});
    writer.Write({"pass", "password", "s3cret"});
    // A contact: its default user id and password, behind a hidden custom
    // field that a search by type alone would take first.
    const int contact = AddObject(5, 5, "Contact");
    kwdb::WriteCustomField(db, contact, "0000", "PIN", "password", 0, 0, kKey);
    SetValue(contact, 89, "carol");
    SetValue(contact, 90, "c0ntact");
    const int note = AddObject(1, 2, "Note");
    objects = {{"login", login}, {"webform", form}, {"contact", contact}, {"note", note}};
    transaction.Commit();
  }
  std::map<std::string, int> objects;
};

TEST_P(CopyValue, FindsTheFirstValueOfItsKind) {
  EXPECT_EQ(kwdb::ReadCopyValue(db, kKey, objects.at(GetParam().object), GetParam().kind),
            GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Objects, CopyValue,
    testing::Values(CopyCase{"login", keyward::kCopyUserName, "alice"},
                    CopyCase{"login", keyward::kCopyPassword, "hunter2"},
                    CopyCase{"login", keyward::kCopyAddress, "https://mail.example/"},
                    CopyCase{"webform", keyward::kCopyUserName, "bob@shop.example"},
                    CopyCase{"webform", keyward::kCopyPassword, "s3cret"},
                    CopyCase{"webform", keyward::kCopyAddress, "https://shop.example/login"},
                    CopyCase{"contact", keyward::kCopyUserName, "carol"},
                    CopyCase{"contact", keyward::kCopyPassword, "c0ntact"},
                    CopyCase{"contact", keyward::kCopyAddress, ""},
                    CopyCase{"note", keyward::kCopyUserName, ""},
                    CopyCase{"note", keyward::kCopyPassword, ""},
                    CopyCase{"note", keyward::kCopyAddress, ""}),
    [](const auto& info) { return std::string(info.param.object) + "_" + std::to_string(info.param.kind); });

TEST_F(CopyValue, AMissingObjectOrKindIsAnError) {
  EXPECT_THROW(kwdb::ReadCopyValue(db, kKey, 999, keyward::kCopyPassword), keyward::BrowseError);
  EXPECT_THROW(kwdb::ReadCopyValue(db, kKey, objects.at("login"), 4), keyward::BrowseError);
}

}  // namespace
