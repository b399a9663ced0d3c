// Splitting page addresses, and which stored web forms belong to a page.
#include <gtest/gtest.h>

#include "core/webforms/url_parts.h"

namespace {

using keyward::webforms::MatchHost;
using keyward::webforms::SplitUrl;
using keyward::webforms::UrlParts;
using keyward::webforms::WebFormMatcher;

TEST(UrlParts, SplitsTheStandardSyntax) {
  UrlParts p;
  ASSERT_TRUE(SplitUrl("https://al:pw@Login.Example.com:8443/a/b.html?x=1&y=2#top", p));
  EXPECT_EQ(p.scheme, "https");
  EXPECT_EQ(p.userName, "al");
  EXPECT_EQ(p.password, "pw");
  EXPECT_EQ(p.host, "Login.Example.com");
  EXPECT_EQ(p.port, 8443);
  EXPECT_EQ(p.path, "/a/b.html");
  EXPECT_EQ(p.extra, "?x=1&y=2#top");

  ASSERT_TRUE(SplitUrl("http://[::1]:80?q", p));
  EXPECT_EQ(p.host, "[::1]");
  EXPECT_EQ(p.path, "");
  EXPECT_EQ(p.extra, "?q");
  ASSERT_TRUE(SplitUrl("file:///home/me/page.html", p));
  EXPECT_EQ(p.host, "");
  EXPECT_EQ(p.path, "/home/me/page.html");
  ASSERT_TRUE(SplitUrl("about:blank", p));
  EXPECT_EQ(p.host, "");
  EXPECT_EQ(p.path, "blank");
  // The user part ends at the last "@" of the authority.
  ASSERT_TRUE(SplitUrl("http://a@b@host.com/", p));
  EXPECT_EQ(p.userName, "a@b");
  EXPECT_EQ(p.host, "host.com");
}

TEST(UrlParts, RefusesAddressesItCannotSplit) {
  const std::string longest =
      "http://" + std::string(256, 'h') + "/" + std::string(2047, 'p') + "?" + std::string(2047, 'e');
  UrlParts p;
  EXPECT_TRUE(SplitUrl(longest, p));
  EXPECT_TRUE(SplitUrl("http://" + std::string(128, 'u') + ":" + std::string(128, 'w') + "@h/", p));
  const std::string cannot[] = {
      "",
      "www.example.com/login",  // no scheme
      "://example.com",
      "1http://example.com",
      "ht tp://example.com",
      "http://example.com:80x/",
      "http://example.com:99999/",
      "http://[::1/",
      "http://" + std::string(257, 'h') + "/",
      "http://" + std::string(129, 'u') + "@h/",
      "http://u:" + std::string(129, 'w') + "@h/",
      "http://h/" + std::string(2048, 'p'),
      "http://h/?" + std::string(2048, 'e'),
  };
  for (const auto& address : cannot) EXPECT_FALSE(SplitUrl(address, p)) << address.substr(0, 40);
}

TEST(UrlParts, HostOfAnAddressWithoutASchemeIsReadAsHttp) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://www.site.example/login", "www.site.example"},
      {"www.site.example/login", "www.site.example"},
      {"www.site.example", "www.site.example"},
      {"site.example:8080/login", "site.example"},
      {"localhost:3000", "localhost"},
      {"user@site.example/x", "site.example"},
      {"site.example?next=/", "site.example"},
      // A scheme of its own keeps its meaning.
      {"about:blank", ""},
      {"mailto:a@site.example", ""},
      {"file:///home/me/page.html", ""},
      {"", ""},
  };
  for (const auto& [address, host] : cases)
    EXPECT_EQ(keyward::webforms::HostOfAddress(address), host) << address;
}

TEST(UrlParts, MatchHostDropsOneLabelButNeverReachesAPublicSuffix) {
  const std::pair<const char*, const char*> cases[] = {
      {"w.a.b", "a.b"},
      {"www.Example.com", "example.com"},
      {"m.s.a.b", "m.s.a.b"},  // three dots: unchanged
      {"example.com", "example.com"},
      {"localhost", "localhost"},
      {"bank.co.uk", "bank.co.uk"},  // not co.uk
      {"alice.github.io", "alice.github.io"},
      {"www.bank.co.uk", "www.bank.co.uk"},
      {"www.example.com.", "example.com"},
      {"", ""},
  };
  for (const auto& [host, match] : cases) EXPECT_EQ(MatchHost(host), match) << host;
}

TEST(UrlParts, StoredFormsMatchOnTheirOwnHost) {
  struct Case {
    std::string page;
    std::string stored;
    bool matches;
  };
  const Case cases[] = {
      {"https://www.bank.com/login", "https://bank.com/", true},
      {"https://www.bank.com/login", "https://online.bank.com/signin?next=/", true},
      {"https://www.bank.com/login", "https://WWW.BANK.COM/", true},
      {"http://w.a.b/", "http://x.a.b/form", true},  // another server of the same domain
      {"http://m.s.a.b/", "http://m.s.a.b/x", true},
      {"http://m.s.a.b/", "http://s.a.b/x", false},
      // The old substring rule offered these; none is the page's site.
      {"https://bank.com/", "https://mybank.com/login", false},
      {"https://bank.com/", "https://evil.example/?next=bank.com", false},
      {"https://bank.com/", "https://evil.example/bank.com/login", false},
      {"https://bank.com/", "https://bank.com.evil.example/", false},
      {"https://bank.com/", "https://user:bank.com@evil.example/", false},
      {"https://www.bank.com/", "https://notbank.com/", false},
      {"https://bank.co.uk/", "https://other.co.uk/", false},
      {"https://www.bank.co.uk/", "https://bank.co.uk/", false},
      {"https://www.bank.co.uk/", "https://login.www.bank.co.uk/", true},
      // A page on a public suffix matches only itself.
      {"https://github.io/", "https://alice.github.io/", false},
      {"https://github.io/", "https://github.io/", true},
      // A page address that gives no host matches nothing...
      {"about:blank", "https://bank.com/", false},
      {"https://evil.example/" + std::string(3000, 'x'), "https://bank.com/", false},
      // ...nor does a stored address that gives none.
      {"https://bank.com/", "about:blank", false},
      {"https://bank.com/", "", false},
      // Addresses typed without a scheme read as http.
      {"https://bank.com/", "bank.com/login", true},
      {"https://www.bank.com/", "online.bank.com:8443/signin", true},
      {"bank.com", "https://bank.com/", true},
      {"https://bank.com/", "evil.example/bank.com", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WebFormMatcher(c.page).Matches(c.stored), c.matches)
        << c.page.substr(0, 40) << " / " << c.stored;
  }
  // Only an empty page address takes every stored web form.
  EXPECT_TRUE(WebFormMatcher("").TakesAll());
  EXPECT_TRUE(WebFormMatcher("").Matches("anything at all"));
  EXPECT_FALSE(WebFormMatcher("about:blank").TakesAll());
}

}  // namespace
