// libFuzzer target over a page's way through the web form code: parse it,
// save it as a web form object in a fresh database, fill a second reading of
// it back from that object (submitting), write it out and read that again;
// the page's first line also goes through the address matching.
// Besides crashes and sanitizer reports it stops on a filled text input that
// did not get the value captured from it, when the page's stored names are
// unique (a page can name an element "q[1]" beside two named "q", and the
// naming rule then gives both the same field).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "core/db/sqlite.h"
#include "core/webforms/html_page.h"
#include "core/webforms/save_webform.h"
#include "core/webforms/url_parts.h"
#include "core/webforms/webform_data.h"
#include "database_image_data.h"
#include "platform/msgbox.h"

namespace {

using keyward::webforms::ElementState;
using keyward::webforms::HtmlPage;

constexpr char kKey[] = "fuzz key";

const std::string& DatabasePath() {
  static const std::string path = [] {
    const std::string folder = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return folder + "/kw-webforms-fuzz-" + std::to_string(getpid()) + ".zorvik";
  }();
  return path;
}

void FreshDatabase() {
  std::ofstream(DatabasePath(), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(kDatabaseImage), static_cast<std::streamsize>(kDatabaseImageSize));
}

bool StoredNamesUnique(HtmlPage& page) {
  std::vector<keyward::webforms::CapturedField> fields;
  keyward::webforms::ReadWebFormFields(&page.browser(), fields);
  std::set<std::pair<std::string, std::string>> seen;
  for (const auto& f : fields) {
    if (!seen.insert({f.name, f.type}).second) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  platform::SetMessageBoxHook([](const std::string&, const std::string&, unsigned style) {
    return platform::MessageBoxDefaultAnswer(style);
  });
  std::atexit([] { unlink(DatabasePath().c_str()); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string html(reinterpret_cast<const char*>(data), size);
  // Pages the file loader refuses are never parsed.
  if (!keyward::webforms::RefusalOfPage(html).empty()) return 0;
  // The first line doubles as a page address.
  const std::string address = html.substr(0, html.find('\n'));
  keyward::webforms::WebFormMatcher(address).Matches(html);

  FreshDatabase();
  HtmlPage source(html, address);
  const int object = keyward::SaveNewWebForm(&source.browser(), "fuzz", address, 1, DatabasePath(), kKey, 1);
  if (object <= 0) std::abort();

  HtmlPage blank(html, address);
  // The page is shown at the address it was saved from, or at none: fill
  // without the site check.
  keyward::FillWebForm(&blank.browser(), object, DatabasePath(), kKey, true, keyward::SiteCheck::Skip);
  if (static_cast<int>(blank.browser().SubmittedForms().size()) != blank.browser().FormCount()) std::abort();

  if (StoredNamesUnique(source)) {
    for (int f = 0; f < source.browser().FormCount(); ++f) {
      for (int e = 0; e < source.browser().ElementCount(f); ++e) {
        const ElementState& want = source.browser().Element(f, e);
        if (want.kind != ElementState::Kind::Input || want.type != "text") continue;
        if (blank.browser().Element(f, e).value != want.value) std::abort();
      }
    }
  }

  HtmlPage again(blank.Html(), address);
  // libFuzzer may end by time without running atexit handlers: the scratch
  // database goes after every input, so none is left in /dev/shm.
  unlink(DatabasePath().c_str());
  return 0;
}
