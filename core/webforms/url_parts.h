#pragma once
// Page addresses: splitting into their parts, and deciding which stored web
// forms belong to a page.
#include <string>

namespace keyward::webforms {

struct UrlParts {
  std::string scheme;
  std::string userName;
  std::string password;
  std::string host;
  int port = 0;  // 0 when the address names none
  std::string path;
  std::string extra;  // "?query" and "#fragment"
};

// Longest parts an address may have and still be split.
inline constexpr size_t kMaxHostLength = 256;
inline constexpr size_t kMaxUserNameLength = 128;
inline constexpr size_t kMaxPasswordLength = 128;
inline constexpr size_t kMaxPathLength = 2048;
inline constexpr size_t kMaxExtraLength = 2048;

// Splits scheme:[//[user[:password]@]host[:port]]path[?query][#fragment].
// False for an address without a scheme, with a bad port, or with a part
// longer than its limit.
bool SplitUrl(const std::string& address, UrlParts& parts);

// Whether the address begins with "scheme:" ("site.example:8080" does not:
// that is a host and a port).
bool StartsWithScheme(const std::string& address);

// The host of an address; "" when it cannot be split or names none. An
// address without a scheme, as a user may type it ("www.site.example/login"),
// is read as if it began with "http://".
std::string HostOfAddress(const std::string& address);

// The part of a page's host that stored web forms are matched on: a host
// with exactly two dots loses its first label (w.a.b becomes a.b, so forms
// saved from another server of the same domain match), unless what is left
// would be a public suffix (bank.co.uk stays whole). Lower case.
std::string MatchHost(const std::string& pageHost);

// True when the host is a public suffix (co.uk, github.io).
bool IsPublicSuffix(const std::string& host);

// Which stored web forms belong to a page. An empty page address takes
// every one. Otherwise a stored address belongs when its own host equals the
// page's match host or ends with "." followed by it, ignoring case; a match
// host that is a public suffix matches only itself, and a page address that
// gives no host matches nothing.
class WebFormMatcher {
 public:
  explicit WebFormMatcher(const std::string& pageAddress);

  bool TakesAll() const { return all_; }
  bool Matches(const std::string& storedAddress) const;

 private:
  bool all_ = false;
  bool exactOnly_ = false;
  std::string host_;
};

}  // namespace keyward::webforms
