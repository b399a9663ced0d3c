#pragma once
// Filling a login object (a name, user name, password and address, as an
// import brings them) into a page it was never saved from: by the role of
// the page's inputs rather than by stored names. The user name goes into the
// visible text or e-mail input just before the first visible password input
// (or into the page's one such input when it has no password input: the
// first page of a login over several), the password into every visible
// password input.
#include <string>
#include <vector>

#include "core/db/sqlite.h"
#include "core/webforms/dom.h"
#include "core/webforms/webform_data.h"

namespace keyward {
namespace db {

struct LoginEntry {
  int objectId;
  std::string name;
  std::string address;
};

// The login objects in the folders the user sees whose address is on the
// page's site (the rule that lists web forms), in object order.
std::vector<LoginEntry> FindLogins(Database& db, const std::string& pageAddress, const std::string& userKey,
                                   int userId);
bool IsLoginObject(Database& db, int objectId);

}  // namespace db

// Fills the login object into the page, submitting the forms filled when
// submit is set. The site check is FillWebForm's, against the login's
// address.
FillResult FillLogin(dom::IWebBrowser2* browser, int objectId, const std::string& dbPath,
                     const std::string& userKey, bool submit, SiteCheck check);

}  // namespace keyward
