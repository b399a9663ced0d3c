// What the custom field page and its dialog read and write, without their
// widgets; and the field listing of the host, which masks secrets.
#include <gtest/gtest.h>

#include "core/crypto/encryption.h"
#include "core/db/object_fields.h"
#include "core/db/objects.h"
#include "core/editor/custom_fields_data.h"
#include "core/frame/session.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"

using keyward::CustomFieldSave;
using keyward::DataKeyEncryption;

namespace {

// Each test has a session for user 1 with the empty key on its own database copy, and two new
// objects of templates 7 and 5. SetUp also checks that the second object got the larger id.
class CustomFieldsData : public testing::Test {
 protected:
  void SetUp() override {
    keyward::CurrentSession().rights.fill(1);
    object = keyward::CreateNewObject(7, 1);
    other = keyward::CreateNewObject(5, 1);
    ASSERT_GT(other, object);
  }
  CustomFieldSave Add(int objectId, const std::string& name, const std::string& value,
                      keyward::CustomFieldKind kind) {
    // Clearing lastType first means a call that writes no type leaves it empty rather than holding
    // an earlier value.
    lastType.clear();
    // AddCustomField hands back the definition's id and its stored type through lastId and
    // lastType.
    return keyward::AddCustomField(objectId, name, value, kind, lastId, lastType);
  }
  CustomFieldSave Add(int objectId, const std::string& name, const std::string& value, bool isUrl) {
    // Maps the URL box onto the two kinds it chooses between.
    return Add(objectId, name, value, isUrl ? keyward::CustomFieldKind::Url : keyward::CustomFieldKind::Text);
  }
  // The definitions of that name, and the type of the first.
  int Definitions(const std::string& name) {
    // Names are stored encrypted under the data key, so the query matches on ciphertext. This
    // relies on the same name always encrypting to the same text.
    return kwtest::QueryInt(path, "SELECT count(*) FROM field WHERE name = ? AND is_custom = 1",
                            {DataKeyEncryption().Encrypt(name)});
  }
  std::string TypeOf(const std::string& name) {
    return kwtest::QueryText(path, "SELECT type FROM field WHERE name = ? AND is_custom = 1",
                             {DataKeyEncryption().Encrypt(name)});
  }
  std::vector<std::string> Names(int objectId) {
    std::vector<std::string> names;
    // The pairs come in ListCustomFields order, each joined as name=value.
    for (const auto& row : keyward::ListCustomFields(objectId)) names.push_back(row.name + "=" + row.value);
    return names;
  }

  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  // The administrator of a new database, whose key is the empty password.
  kwtest::SessionScope session{path, "", 1};
  kwtest::MessageBoxRecorder boxes;
  int object = -1, other = -1;
  // Holds the id of the definition the last Add used, and -1 before any.
  int lastId = -1;
  std::string lastType;
};

TEST_F(CustomFieldsData, AddingAnExistingNameReusesItsDefinitionWhoseTypeFollowsTheUrlBox) {
  // A field added with the URL box ticked stores its definition as url.
  ASSERT_EQ(Add(object, "Portal", "https://portal.example/", true), CustomFieldSave::Saved);
  const int first = lastId;
  EXPECT_EQ(TypeOf("Portal"), "url");
  EXPECT_EQ(lastType, "url");

  ASSERT_EQ(Add(other, "Portal", "not an address", false), CustomFieldSave::Saved);
  // The same name on another object reuses the first definition instead of adding one.
  EXPECT_EQ(lastId, first);
  EXPECT_EQ(Definitions("Portal"), 1);
  // The type belongs to the definition, so the unticked box on the second add turns it into string
  // for the first object too.
  EXPECT_EQ(TypeOf("Portal"), "string");  // for every object that has it
  EXPECT_EQ(Names(other), std::vector<std::string>{"Portal=not an address"});
  EXPECT_EQ(Names(object), std::vector<std::string>{"Portal=https://portal.example/"});
  // Names under the data key, values under the user key.
  EXPECT_EQ(kwtest::QueryText(path, "SELECT value FROM object_data WHERE object_id = ? AND field_id = ?",
                              {other, first}),
            [] {
              // The value is encrypted under the session's user key, which is empty here, not
              // under the data key used for names.
              keyward::CEncryption user;
              user.SetKey("");
              return user.Encrypt("not an address");
            }());
  // A successful add shows no message.
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(CustomFieldsData, ANameTheObjectHasAlreadyIsRefusedAndNothingIsWritten) {
  ASSERT_EQ(Add(object, "Portal", "a", false), CustomFieldSave::Saved);
  // A web form field of the same name counts as well.
  keyward::InsertCustomField(other, "x", "login", "text", 1, 0);
  const std::string before = kwtest::Dump(path);
  // Refused for the object that already has the name. The next call is refused for the name that
  // the web form field (value x, name login, type text) holds on the other object.
  EXPECT_EQ(Add(object, "Portal", "b", true), CustomFieldSave::NameTaken);
  EXPECT_EQ(Add(other, "login", "b", false), CustomFieldSave::NameTaken);
  EXPECT_EQ(kwtest::Dump(path), before);
  EXPECT_TRUE(boxes.shown.empty());  // the dialog tells the user
}

// A captured web form input keeps its input type: turning a "password"
// definition into "string" would unmask that value in every web form.
TEST_F(CustomFieldsData, AWebFormInputTypeStaysWhenTheNameIsAddedElsewhere) {
  keyward::InsertCustomField(object, "s3cret", "pass", "password", 1, 0);
  // Adding a plain text field under the name of a captured password input must keep the password
  // type.
  ASSERT_EQ(Add(other, "pass", "typed", false), CustomFieldSave::Saved);
  EXPECT_EQ(TypeOf("pass"), "password");
  EXPECT_EQ(lastType, "password");
}

// A bare Base32 secret, and an otpauth address that carries the same secret.
constexpr char kSecret[] = "JBFHX9CSUMMI2IFV";
constexpr char kAddress[] = "otpauth://totp/Bank:ann?secret=JBFHX9CSUMMI2IFV&issuer=Bank";

TEST_F(CustomFieldsData, AOneTimeCodeFieldTakesOnlyAUsableSecretAndTellsWhyNot) {
  using Kind = keyward::CustomFieldKind;
  const struct {
    const char* value;
    const char* told;  // "" when stored
  } cases[] = {
      {kSecret, ""},
      {"jbsw y3dp-ehpk 3pxp", ""},
      {kAddress, ""},
      {"otpauth://totp/x?secret=not-base32!", "The secret is not Base32"},
      {"otpauth://hotp/x?secret=JBFHX9CSUMMI2IFV&counter=1", "Counter-based codes"},
      {"otpauth://totp/x?secret=JBFHX9CSUMMI2IFV&digits=9", "The number of digits must be from 6 to 8"},
      {"https://bank.example/", "not an otpauth://totp/ address"},
      {"", "The secret is empty."},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // A fresh name per case keeps earlier saves from making the name taken.
    const std::string name = "Code " + std::to_string(++n);
    const std::string before = kwtest::Dump(path);
    boxes.shown.clear();
    const CustomFieldSave saved = Add(object, name, c.value, Kind::OneTimeCode);
    // An empty reason marks a case that must be stored.
    if (*c.told == '\0') {
      EXPECT_EQ(saved, CustomFieldSave::Saved);
      EXPECT_EQ(TypeOf(name), "totp");
      EXPECT_EQ(lastType, "totp");
      EXPECT_TRUE(boxes.shown.empty());
      continue;
    }
    EXPECT_EQ(saved, CustomFieldSave::UnusableSecret);
    // The refusal comes before anything is written, the definition included.
    EXPECT_EQ(kwtest::Dump(path), before);  // not even the definition
    ASSERT_EQ(boxes.shown.size(), 1u);
    // Every refusal starts with the same sentence and then gives its reason.
    EXPECT_EQ(boxes.shown[0].text.rfind("This one-time code secret cannot be used: ", 0), 0u);
    EXPECT_NE(boxes.shown[0].text.find(c.told), std::string::npos) << boxes.shown[0].text;
    // Masks the icon bits of the style to check that a warning icon is shown.
    EXPECT_EQ(boxes.shown[0].style & 0xF0, platform::MB_ICONWARNING);
    // The refusal text must not repeat the secret.
    EXPECT_EQ(boxes.shown[0].text.find("JBSWY3DP"), std::string::npos);
  }
}

// Definitions are shared by every object: a one-time code definition never
// turns into text, which would show the secrets of the objects holding it,
// and a new value of it must be a secret too.
TEST_F(CustomFieldsData, AOneTimeCodeDefinitionStaysOneForEveryObject) {
  using Kind = keyward::CustomFieldKind;
  ASSERT_EQ(Add(object, "Code", kAddress, Kind::OneTimeCode), CustomFieldSave::Saved);
  const int code = lastId;
  const std::string before = kwtest::Dump(path);
  // A text value under a one-time code name is refused, since the shared definition stays a
  // one-time code.
  EXPECT_EQ(Add(other, "Code", "1234", Kind::Text), CustomFieldSave::UnusableSecret);
  // The same rule holds when the value of an existing field is changed.
  EXPECT_EQ(keyward::SetCustomFieldValue(object, code, "1234"), CustomFieldSave::UnusableSecret);
  EXPECT_EQ(kwtest::Dump(path), before);
  EXPECT_EQ(Names(object), std::vector<std::string>{std::string("Code=") + kAddress});

  // The Url kind is overridden: the value is stored because it is a usable secret, and the
  // definition stays totp.
  ASSERT_EQ(Add(other, "Code", kSecret, Kind::Url), CustomFieldSave::Saved);
  EXPECT_EQ(lastType, "totp");
  EXPECT_EQ(TypeOf("Code"), "totp");
  // A bare secret may replace the address.
  EXPECT_EQ(keyward::SetCustomFieldValue(object, code, kSecret), CustomFieldSave::Saved);
  EXPECT_EQ(Names(object), std::vector<std::string>{std::string("Code=") + kSecret});
  EXPECT_EQ(boxes.shown.size(), 2u);  // the two refusals only

  // A text definition another object holds stays text: its values would
  // turn into secrets that cannot be used. Unheld, it becomes one.
  ASSERT_EQ(Add(object, "Label", "plain", Kind::Text), CustomFieldSave::Saved);
  const int label = lastId;
  // Refused because the first object still holds text under this definition.
  EXPECT_EQ(Add(other, "Label", kSecret, Kind::OneTimeCode), CustomFieldSave::UnusableSecret);
  ASSERT_EQ(boxes.shown.size(), 3u);
  EXPECT_EQ(boxes.shown[2].text,
            "Other items hold text in the field \"Label\": give the one-time code field a name of its own.");
  EXPECT_EQ(TypeOf("Label"), "string");
  // Once no object holds the text, the definition can become a one-time code, and it keeps its id.
  ASSERT_TRUE(keyward::RemoveCustomField(object, label));
  ASSERT_EQ(Add(other, "Label", kSecret, Kind::OneTimeCode), CustomFieldSave::Saved);
  EXPECT_EQ(lastId, label);
  EXPECT_EQ(TypeOf("Label"), "totp");
}

TEST_F(CustomFieldsData, ConstraintRefusalIsSilentAndOtherErrorsAreReported) {
  {
    // The block closes this connection before the code under test opens its own.
    keyward::db::Database db(path);
    // The trigger aborts every insert into object_data.
    db.Execute(
        "CREATE TRIGGER refuse BEFORE INSERT ON object_data BEGIN SELECT RAISE(ABORT, 'refused'); END");
  }
  const std::string before = kwtest::Dump(path);
  // The abort counts as a constraint refusal: the result reports it, and no box is shown.
  EXPECT_EQ(Add(object, "Portal", "a", false), CustomFieldSave::Constraint);
  // The definition written before the refused value is not left behind.
  EXPECT_EQ(kwtest::Dump(path), before);  // no definition left behind
  EXPECT_TRUE(boxes.shown.empty());

  {
    keyward::db::Database db(path);
    db.Execute("DROP TRIGGER refuse");
    // A missing table is an ordinary error, which each call reports in a box.
    db.Execute("ALTER TABLE object_data RENAME TO object_data_gone");
  }
  EXPECT_EQ(Add(object, "Portal", "a", false), CustomFieldSave::Failed);
  // Field 200 only gives the update an id; it fails at the missing table.
  EXPECT_EQ(keyward::SetCustomFieldValue(object, 200, "a"), CustomFieldSave::Failed);
  ASSERT_EQ(boxes.shown.size(), 2u);
  EXPECT_EQ(boxes.shown[0].text.rfind("Database error \xB9 ", 0), 0u) << boxes.shown[0].text;
  // The report names the dialog's OK handler as the place of the error.
  EXPECT_NE(boxes.shown[0].text.find(" in proc. CCustomFieldDlg::OnOK."), std::string::npos);
}

TEST_F(CustomFieldsData, ListsOnlyCustomFieldsAndRemovingLeavesTheDefinition) {
  ASSERT_EQ(Add(object, "Portal", "p", true), CustomFieldSave::Saved);
  const int portal = lastId;
  ASSERT_EQ(Add(object, "Code", "c", false), CustomFieldSave::Saved);
  const auto rows = keyward::ListCustomFields(object);
  // Only the two custom fields are listed.
  ASSERT_EQ(rows.size(), 2u);  // none of the built-in fields
  // Rows come in the order the fields were added here.
  EXPECT_EQ(rows[0].fieldId, portal);
  EXPECT_EQ(rows[0].type, "url");
  EXPECT_EQ(rows[1].name, "Code");

  ASSERT_TRUE(keyward::RemoveCustomField(object, portal));
  EXPECT_EQ(Names(object), std::vector<std::string>{"Code=c"});
  // Removing drops the object's value, not the shared definition.
  EXPECT_EQ(Definitions("Portal"), 1);
}

TEST_F(CustomFieldsData, TheDialogOffersNamesNotOnTheObjectAndNoWebFormFields) {
  ASSERT_EQ(Add(other, "Portal", "p", true), CustomFieldSave::Saved);
  ASSERT_EQ(Add(other, "Code", "c", false), CustomFieldSave::Saved);
  ASSERT_EQ(Add(object, "Code", "c", false), CustomFieldSave::Saved);
  keyward::InsertCustomField(other, "x", "login", "text", 1, 0);
  // Code is on the object already and login is a web form field, so only Portal is offered.
  EXPECT_EQ(keyward::ListAvailableFieldNames(object), std::vector<std::string>{"Portal"});

  // The lookup finds the type by name; a missing name is still ok, only not found.
  const auto portal = keyward::LookUpCustomFieldType("Portal", keyward::TypeLookupCaller::Dialog);
  EXPECT_TRUE(portal.ok && portal.found);
  EXPECT_EQ(portal.type, "url");
  const auto missing = keyward::LookUpCustomFieldType("Nothing", keyward::TypeLookupCaller::Page);
  EXPECT_TRUE(missing.ok);
  EXPECT_FALSE(missing.found);

  keyward::CustomFieldRow row;
  // lastId is still the Code definition from the third add, which the object holds.
  ASSERT_TRUE(keyward::ReadObjectCustomField(object, lastId, row));
  EXPECT_EQ(row.name, "Code");
  // The new value is read back through the same row the earlier read returned.
  EXPECT_EQ(keyward::SetCustomFieldValue(object, lastId, "new"), CustomFieldSave::Saved);
  ASSERT_TRUE(keyward::ReadObjectCustomField(object, lastId, row));
  EXPECT_EQ(row.value, "new");
}

TEST_F(CustomFieldsData, ListSettingsAreKeptPerUser) {
  // A user without settings gets the defaults.
  keyward::CurrentSession().userId = 2;
  // User 2 has no stored settings in the image.
  const auto defaults = keyward::LoadCustomListSettings();
  // The defaults: both columns 100 wide, sorted by the second column, descending.
  EXPECT_EQ(defaults.nameWidth, 100);
  EXPECT_EQ(defaults.valueWidth, 100);
  EXPECT_EQ(defaults.sortColumn, 1);
  EXPECT_FALSE(defaults.ascending);
  // Sort and width are saved separately, and the width not saved keeps its default.
  keyward::SaveCustomListSort(0, true);
  keyward::SaveCustomListWidth(1, 240);
  const auto saved = keyward::LoadCustomListSettings();
  EXPECT_EQ(saved.sortColumn, 0);
  EXPECT_TRUE(saved.ascending);
  EXPECT_EQ(saved.valueWidth, 240);
  EXPECT_EQ(saved.nameWidth, 100);
  // The administrator keeps those of a new database.
  keyward::CurrentSession().userId = 1;
  // User 1 has settings stored in a new database, and they differ from the defaults.
  const auto administrator = keyward::LoadCustomListSettings();
  EXPECT_EQ(administrator.valueWidth, 200);
  EXPECT_EQ(administrator.nameWidth, 150);
}

// The host's listing: secrets masked with a mask of one length, unless revealed.
TEST_F(CustomFieldsData, FieldLinesMaskSecretsUnlessRevealed) {
  // A password value with a tab inside it.
  keyward::InsertCustomField(object, "s3cret\tpass", "pass", "password", 1, 0);
  keyward::InsertCustomField(object, "alice", "user", "text", 1, 0);
  keyward::SetObjectFieldValue("Bank", object, 1);
  keyward::db::Database db(path);
  // The empty string is the session's key, used to read the values.
  const auto fields = keyward::db::ReadObjectFields(db, object, "");
  const std::string masked = keyward::FormatObjectFieldLines(fields, false);
  // Each field is one line of name, tab and value.
  EXPECT_NE(masked.find("Subject\tBank\n"), std::string::npos) << masked;
  EXPECT_NE(masked.find("user\talice\n"), std::string::npos) << masked;
  // A password shows as eight asterisks whatever its length, and its value appears nowhere.
  EXPECT_NE(masked.find("pass\t********\n"), std::string::npos) << masked;
  EXPECT_EQ(masked.find("s3cret"), std::string::npos) << masked;
  // Revealed, the value appears with its tab written as backslash-t, so the line keeps a single
  // tab.
  EXPECT_NE(keyward::FormatObjectFieldLines(fields, true).find("pass\ts3cret\\tpass\n"), std::string::npos);

  const struct {
    int fieldId;
    const char* type;
    bool secret;
  } cases[] = {{10, "password", true}, {73, "string", true}, {104, "string", true},  {9, "string", false},
               {11, "url", false},     {300, "text", false}, {300, "password", true}};
  // Fields 10, 73 and 104 are secret by id even when typed string; for the custom id 300, only the
  // password type makes the field secret.
  for (const auto& c : cases)
    EXPECT_EQ(keyward::IsSecretField(c.fieldId, c.type), c.secret) << c.fieldId << " " << c.type;
}

}  // namespace
