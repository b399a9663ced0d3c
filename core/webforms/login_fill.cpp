/*
 * Finds login objects for a page and fills one into its forms by the role of each input.
 * FindLogins picks login objects by their encrypted template marker in folders the user sees, then
 * decrypts each address and keeps those the page's matcher accepts. FillLogin stores the path and
 * key in the session and checks that the document can be walked. It then reads the login's fields
 * and, if the site check passes, maps visible inputs to targets and walks every form with
 * LoginFillVisitor. The plaintext user name and password are wiped before it returns.
 */
#include "core/webforms/login_fill.h"

#include <algorithm>

#include "core/crypto/encryption.h"
#include "core/db/field_ids.h"
#include "core/db/keys.h"
#include "core/db/objects.h"
#include "core/db/report.h"
#include "core/db/template_ids.h"
#include "core/frame/session.h"
#include "core/webforms/form_walk.h"
#include "core/webforms/url_parts.h"
#include "core/webforms/webform_steps.h"
#include "platform/secure_memory.h"

namespace keyward {
namespace db {
namespace {

// The queries compare this value for equality with the stored marker, so it must give the same
// bytes as when the marker was stored.
std::string LoginMarker() { return DataKeyEncryption().EncryptInt(kTemplateLogin); }

}  // namespace

std::vector<LoginEntry> FindLogins(Database& db, const std::string& pageAddress, const std::string& userKey,
                                   int userId) {
  const webforms::WebFormMatcher matcher(pageAddress);
  // Unlike FindWebForms, a matcher that takes every page gives no logins at all.
  if (matcher.TakesAll()) return {};
  const ValueKeys keys(userKey);
  std::vector<int> candidates;
  {
    Query q = db.ExecQuery(
        "SELECT o.object_id FROM object_data m JOIN object o ON o.object_id = m.object_id JOIN folder f ON "
        "f.folder_id = o.folder_id AND f.visible = 1 JOIN folder_param p ON p.folder_id = o.folder_id AND "
        "p.user_id = ? WHERE m.field_id = 2 AND m.value = ? ORDER BY o.object_id;",
        {userId, LoginMarker()});
    // The ids are gathered and the query closes before the field reads, which run queries of their
    // own on the same connection.
    for (; !q.Eof(); q.NextRow()) candidates.push_back(q.GetInt(0));
  }
  std::vector<LoginEntry> found;
  for (int objectId : candidates) {
    const std::string address = ReadFieldValue(db, objectId, kFieldUrl, keys);
    // Objects with no stored address are skipped.
    if (address.empty() || !matcher.Matches(address)) continue;
    found.push_back({objectId, ReadFieldValue(db, objectId, kFieldSubject, keys), address});
  }
  return found;
}

bool IsLoginObject(Database& db, int objectId) {
  return db.ScalarInt("SELECT count(*) FROM object_data WHERE object_id = ? AND field_id = 2 AND value = ?;",
                      {objectId, LoginMarker()}) > 0;
}

}  // namespace db

namespace webforms {
namespace {

// The inputs a login fills, by their index among the page's visible
// fillable elements: the user name's (-1 for none) and the passwords'.
struct LoginTargets {
  int user = -1;
  std::vector<int> passwords;
};

// Ordinals are positions in inputs. The user target is the last text input before the first
// password, and later passwords leave it alone. Example: [text, text, password, password] gives
// user 1 and passwords {2, 3}, while a password first leaves user at -1.
LoginTargets FindTargets(const std::vector<PageInput>& inputs) {
  LoginTargets targets;
  int lastText = -1;
  int texts = 0;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const InputRole role = RoleOfType(inputs[i].type);
    if (role == InputRole::Password) {
      if (targets.passwords.empty()) targets.user = lastText;
      targets.passwords.push_back(static_cast<int>(i));
    } else if (role == InputRole::Text) {
      lastText = static_cast<int>(i);
      ++texts;
    }
  }
  // A first step that asks for the user name alone.
  if (targets.passwords.empty() && texts == 1) targets.user = lastText;
  return targets;
}

class LoginFillVisitor : public FormVisitor {
 public:
  LoginFillVisitor(const LoginTargets& targets, const std::string& user, const std::string& password,
                   bool submit)
      : targets_(targets), user_(user), password_(password), submit_(submit) {}

  void Element(dom::IHTMLFormElement&, dom::IDomObject& element) override {
    std::string name, type;
    bool visible = false;
    if (!ReadFillable(element, name, type, visible) || !visible) return;
    // The ordinal is taken before the input check, so a visible fillable non-input still advances
    // the count. The counter runs across all forms and is never reset, so it lines up with the
    // indexes from ReadVisibleInputs.
    const int ordinal = visible_++;
    dom::IHTMLInputElement* input = element.AsInputElement();
    if (input == nullptr) return;
    // An empty stored user name leaves the field as it is.
    if (ordinal == targets_.user && !user_.empty()) {
      filled_ = input->put_value(user_) || filled_;
    } else if (std::find(targets_.passwords.begin(), targets_.passwords.end(), ordinal) !=
               targets_.passwords.end()) {
      filled_ = input->put_value(password_) || filled_;
    }
  }

  void FormEnd(dom::IHTMLFormElement& form) override {
    // Only forms where some put_value succeeded are submitted, and the flag is reset for the next
    // form.
    if (submit_ && filled_) form.submit();
    filled_ = false;
  }

 private:
  // These are references, so the visitor must not outlive what FillLogin holds on its stack.
  const LoginTargets& targets_;
  const std::string& user_;
  const std::string& password_;
  bool submit_;
  int visible_ = 0;
  bool filled_ = false;  // in the form being walked
};

}  // namespace
}  // namespace webforms

FillResult FillLogin(dom::IWebBrowser2* browser, int objectId, const std::string& dbPath,
                     const std::string& userKey, bool submit, SiteCheck check) {
  CurrentSession().databasePath = dbPath;
  CurrentSession().userKey = userKey;
  const webforms::WalkResult ready = webforms::CheckDocument(browser);
  if (ready != webforms::WalkResult::Walked) {
    webforms::ReportWalkFailure(ready);
    return FillResult::NotReached;
  }
  std::string user, password, address;
  try {
    db::Database db(dbPath);
    if (!db::IsLoginObject(db, objectId)) {
      ShowMessage("Object " + std::to_string(objectId) + " is not a login.");
      // A non-login object is reported and gives Filled, not NotReached or OtherSite.
      return FillResult::Filled;
    }
    const ValueKeys keys(userKey);
    user = db::ReadFieldValue(db, objectId, kFieldUserName, keys);
    password = db::ReadFieldValue(db, objectId, kFieldPassword, keys);
    address = db::ReadFieldValue(db, objectId, kFieldUrl, keys);
  } catch (const db::DbException& e) {
    ReportDbError(ReportForm::DatabaseError, e, " in proc. FillLogin");
    return FillResult::Filled;
  }
  // OtherSite stands unless SiteAllowed accepts the login's stored address.
  FillResult result = FillResult::OtherSite;
  if (webforms::SiteAllowed(*browser, address, check)) {
    const webforms::LoginTargets targets = webforms::FindTargets(webforms::ReadVisibleInputs(browser));
    webforms::LoginFillVisitor visitor(targets, user, password, submit);
    webforms::WalkForms(browser, visitor);
    result = FillResult::Filled;
  }
  platform::WipeString(user);
  platform::WipeString(password);
  return result;
}

}  // namespace keyward
