// The web form exports as their callers reach them: libkeyward.so loaded by
// path, functions found by name and by ordinal.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "keyward/keyward.h"
#include "tests/support/library_test.h"
#include "tests/webforms/webforms_support.h"

namespace {

using kwtest::Fixture;

// Each test gets its own temporary directory holding a copy of the image at path; every export is
// reached through Find, which looks the function up by name in the loaded library rather than
// linking to it.
class WebFormExports : public kwtest::LibraryTest {
 protected:
  // A KwString of the library's.
  struct Text {
    // Kept so the destructor can reach KwStringFree in the same library that allocated s.
    WebFormExports& t;
    // Allocated by the library's KwStringNew, so it is freed only through KwStringFree and never
    // with delete.
    KwString* s;
    explicit Text(WebFormExports& owner, const char* initial = "")
        : t(owner), s(owner.Find<decltype(&KwStringNew)>("KwStringNew")(initial)) {}
    ~Text() { t.Find<decltype(&KwStringFree)>("KwStringFree")(s); }
    // Reads the library's current text on each call, so it shows whatever the last list or fill
    // wrote into s.
    std::string str() { return t.Find<decltype(&KwStringGet)>("KwStringGet")(s); }
  };

  // Members are initialised in declaration order, so dir must come first: path and page are both
  // built inside it.
  kwtest::TempDir dir;
  std::string path = kwtest::CopyOfImage(dir);
  std::string page = dir.File("login.html");
  static constexpr char kKey[] = "host key";
};

// For each export in the table, the address found through KwExportByOrdinal must equal the one
// found by name.
TEST_F(WebFormExports, OrdinalsMatchNames) {
  auto byOrdinal = Find<decltype(&KwExportByOrdinal)>("KwExportByOrdinal");
  const std::pair<int, const char*> exports[] = {
      {10, "GetWebFormData"},   {11, "GetCurrentWebForms"}, {12, "GetWebFormURL"},
      {23, "GetWebFormAction"}, {24, "SetWebFormAction"},
  };
  for (const auto& [ordinal, name] : exports) {
    EXPECT_EQ(reinterpret_cast<void*>(byOrdinal(ordinal)), library_.Symbol(name)) << name;
  }
}

TEST_F(WebFormExports, HostSavesListsOverwritesAndFillsPages) {
  kwtest::WriteFileBytes(page, Fixture("login_filled.html"));
  auto save = Find<KwSaveWebFormPageFn>("KwSaveWebFormPage");
  auto overwrite = Find<KwOverwriteWebFormPageFn>("KwOverwriteWebFormPage");
  auto list = Find<KwListWebFormsFn>("KwListWebForms");
  auto fill = Find<KwFillWebFormPageFn>("KwFillWebFormPage");

  // The tab in the name comes back escaped as \t in the listing, so the tab between id and name
  // stays the only real separator.
  const int object = save(path.c_str(), kKey, 1, page.c_str(), "Bank\tmain", "https://www.bank.example/", 1);
  ASSERT_GT(object, 0);
  const int second = save(path.c_str(), kKey, 1, page.c_str(), "Other", "https://other.example/", 1);
  Text lines(*this);
  ASSERT_EQ(list(path.c_str(), "https://login.bank.example/", lines.s), 1);
  EXPECT_EQ(lines.str(), std::to_string(object) + "\tBank\\tmain\n");
  ASSERT_EQ(list(path.c_str(), "", lines.s), 1);
  EXPECT_EQ(lines.str(), std::to_string(object) + "\tBank\\tmain\n" + std::to_string(second) + "\tOther\n");

  const std::string out = dir.File("out.html");
  // Starts as "old" so the check below proves the fill replaced it rather than leaving it alone.
  Text submitted(*this, "old");
  // The blank login page replaces the filled one, so any user name in out.html can only come from
  // the stored fields.
  kwtest::WriteFileBytes(page, Fixture("login.html"));
  const char kPageAddress[] = "https://www.bank.example/login";
  // With the seventh argument 1, submitted reads "0"; with it 0 at the later fill, submitted reads
  // empty.
  ASSERT_EQ(fill(path.c_str(), kKey, object, page.c_str(), kPageAddress, out.c_str(), 1, 0, submitted.s), 1);
  EXPECT_EQ(submitted.str(), "0");
  const std::string html = kwtest::ReadFileBytes(out);
  EXPECT_NE(html.find("value=\"alice@example.com\""), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);  // it holds the password

  // Overwriting from the blank page clears the stored user name.
  ASSERT_EQ(overwrite(path.c_str(), kKey, 1, page.c_str(), object, "https://bank.example/"), 1);
  ASSERT_EQ(fill(path.c_str(), kKey, object, page.c_str(), kPageAddress, out.c_str(), 0, 0, submitted.s), 1);
  EXPECT_EQ(submitted.str(), "");
  EXPECT_EQ(kwtest::ReadFileBytes(out).find("alice"), std::string::npos);

  // A page of another site is refused, and nothing written, unless any_site
  // says otherwise.
  const std::string other = dir.File("other.html");
  EXPECT_EQ(fill(path.c_str(), kKey, second, page.c_str(), kPageAddress, other.c_str(), 1, 0, submitted.s),
            2);
  EXPECT_FALSE(std::filesystem::exists(other));
  EXPECT_EQ(fill(path.c_str(), kKey, second, page.c_str(), kPageAddress, other.c_str(), 1, 1, submitted.s),
            1);
  EXPECT_EQ(submitted.str(), "0");

  // Files that cannot be read or written.
  const std::string missing = dir.File("missing.html");
  // The failure codes differ by export: save gives -1, while overwrite and fill give 0.
  EXPECT_EQ(save(path.c_str(), kKey, 1, missing.c_str(), "x", "https://x.example/", 1), -1);
  EXPECT_EQ(overwrite(path.c_str(), kKey, 1, missing.c_str(), object, ""), 0);
  EXPECT_EQ(fill(path.c_str(), kKey, object, missing.c_str(), kPageAddress, out.c_str(), 0, 0, submitted.s),
            0);
  EXPECT_EQ(fill(path.c_str(), kKey, object, page.c_str(), kPageAddress, dir.File("no/such/dir.html").c_str(),
                 0, 0, submitted.s),
            0);
  // No object 999 exists in the fresh copy, so overwrite returns 0.
  EXPECT_EQ(overwrite(path.c_str(), kKey, 1, page.c_str(), 999, ""), 0);
}

TEST_F(WebFormExports, SystemExportsTakeACallersBrowser) {
  // The caller's own page object crosses into the library, as a toolbar's
  // browser bridge does.
  auto source = kwtest::Page(Fixture("two_forms.html"), "https://www.example.com/");
  auto save = Find<KwSaveWebFormPageFn>("KwSaveWebFormPage");
  // The saved page has no forms, so the new object holds no fields until GetWebFormData captures
  // them from the caller's page.
  kwtest::WriteFileBytes(page, "<p>no forms</p>");
  const int object = save(path.c_str(), kKey, 1, page.c_str(), "Two", "https://www.example.com/", 1);
  ASSERT_GT(object, 0);
  auto data = Find<KwGetWebFormDataFn>("GetWebFormData");
  data(&source->browser(), object, 0, path.c_str(), kKey, 0);
  auto target = kwtest::Page("<form><input name=q></form><form><input name=q></form>");
  // Here the call fills target; with the last argument 1, both of its forms end up submitted.
  data(&target->browser(), object, 1, path.c_str(), kKey, 1);
  EXPECT_EQ(target->browser().Element(1, 0).value, "second");
  EXPECT_EQ(target->browser().SubmittedForms(), (std::vector<int>{0, 1}));

  // The export appends to what is already there: ids gains "," and the object id after ",0", and
  // names gains "\t\n\r" before "Two".
  Text names(*this), ids(*this, ",0");
  Find<KwGetCurrentWebFormsFn>("GetCurrentWebForms")(names.s, ids.s, "https://example.com/", path.c_str());
  EXPECT_EQ(names.str(), "\t\n\rTwo");
  EXPECT_EQ(ids.str(), ",0," + std::to_string(object));
  Text address(*this);
  Find<KwGetWebFormURLFn>("GetWebFormURL")(object, address.s, path.c_str());
  EXPECT_EQ(address.str(), "https://www.example.com/");
  int action = 0;
  Find<KwSetWebFormActionFn>("SetWebFormAction")(7, object, 1, path.c_str());
  Find<KwGetWebFormActionFn>("GetWebFormAction")(&action, object, 1, path.c_str());
  EXPECT_EQ(action, 7);
  // A null result pointer must be tolerated; the test only needs the call to return.
  Find<KwGetWebFormActionFn>("GetWebFormAction")(nullptr, object, 1, path.c_str());
}

}  // namespace
