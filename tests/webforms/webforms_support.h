#pragma once
// Pages, web form objects and their stored fields for the web forms tests.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/crypto/encryption.h"
#include "core/db/sqlite.h"
#include "core/webforms/html_page.h"
#include "core/webforms/memory_page.h"
#include "core/webforms/save_webform.h"
#include "core/webforms/webform_data.h"
#include "tests/support/database.h"
#include "tests/support/message_boxes.h"

namespace kwtest {

inline std::string Fixture(const std::string& name) {
  return ReadFileBytes(std::string(KW_FIXTURES_DIR) + "/" + name);
}

inline std::unique_ptr<keyward::webforms::HtmlPage> Page(
    const std::string& html, const std::string& address = "https://www.example.com/") {
  return std::make_unique<keyward::webforms::HtmlPage>(html, address);
}

// An input of a page as a browser reports it, visibility included.
struct ShownInput {
  const char* name;
  const char* type;
  bool visible = true;
  const char* value = "";
  const char* autocomplete = "";
};

// A page of those inputs and a submit button after them, in one form or
// outside any.
inline std::unique_ptr<keyward::webforms::MemoryPage> InputsPage(
    const std::vector<ShownInput>& inputs, bool inForm = false,
    const std::string& address = "https://www.example.com/login") {
  using keyward::webforms::ElementState;
  auto page = std::make_unique<keyward::webforms::MemoryPage>(address, "Sign in");
  const int group = inForm ? page->AddForm() : keyward::webforms::kFormless;
  for (const ShownInput& input : inputs) {
    ElementState s;
    s.kind = ElementState::Kind::Input;
    s.name = input.name;
    s.type = input.type;
    s.visible = input.visible;
    s.value = input.value;
    s.autocomplete = input.autocomplete;
    page->AddElement(group, s);
  }
  ElementState button;
  button.kind = ElementState::Kind::Input;
  button.type = "submit";
  button.value = "Go";
  button.submitButton = true;
  page->AddElement(group, button);
  return page;
}

// The web form fields of an object: (name, type) -> value, decrypted.
using WebFields = std::map<std::pair<std::string, std::string>, std::string>;

inline WebFields StoredWebFields(const std::string& path, int objectId, const std::string& userKey) {
  const keyward::CEncryption data = keyward::DataKeyEncryption();
  keyward::CEncryption user;
  user.SetKey(userKey);
  keyward::db::Database db(path);
  keyward::db::Query q = db.ExecQuery(
      "SELECT field.name, field.type, object_data.value FROM field, object_data WHERE field.field_id = "
      "object_data.field_id AND field.is_custom = 1 AND field.is_web = 1 AND object_data.object_id = ?",
      {objectId});
  WebFields fields;
  for (; !q.Eof(); q.NextRow()) {
    fields[{data.Decrypt(q.GetString(0)), q.GetString(1)}] = user.Decrypt(q.GetString(2));
  }
  return fields;
}

// A copy of the database image with a session, and message boxes recorded.
class WebFormsTest : public testing::Test {
 protected:
  static constexpr char kKey[] = "the user key";

  // A new web form object with no fields.
  int NewWebForm(const std::string& name = "Example",
                 const std::string& address = "https://www.example.com/login") {
    const auto page = Page("", address);
    const int id = keyward::SaveNewWebForm(&page->browser(), name, address, 1, path, kKey, 1);
    EXPECT_GT(id, 0);
    return id;
  }

  void Capture(keyward::webforms::HtmlPage& page, int objectId) {
    keyward::GetWebFormData(&page.browser(), objectId, 0, path, kKey, 0);
  }

  void Fill(keyward::webforms::HtmlPage& page, int objectId, int submit = 0) {
    keyward::GetWebFormData(&page.browser(), objectId, 1, path, kKey, submit);
  }

  WebFields Fields(int objectId) { return StoredWebFields(path, objectId, kKey); }

  int Count(const std::string& sql, keyward::db::Values values = {}) { return QueryInt(path, sql, values); }

  TempDir dir;
  std::string path = CopyOfImage(dir);
  SessionScope session{path, kKey, 1};
  MessageBoxRecorder boxes;
};

}  // namespace kwtest
