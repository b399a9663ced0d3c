#include "core/webforms/url_parts.h"

#include <libpsl.h>

#include <algorithm>

namespace keyward::webforms {
namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Host names compare without case and without a final dot.
std::string CanonicalHost(std::string host) {
  for (char& c : host) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  // "Site.Example." and "site.example" compare equal after lowering and dropping the final dot.
  if (!host.empty() && host.back() == '.') host.pop_back();
  return host;
}

const psl_ctx_t* SuffixList() {
  // The newest list the system has (built-in or the publicsuffix package's).
  static const psl_ctx_t* const list = [] {
    const psl_ctx_t* latest = psl_latest(nullptr);
    return latest != nullptr ? latest : psl_builtin();
  }();
  return list;
}

}  // namespace

bool SplitUrl(const std::string& address, UrlParts& parts) {
  UrlParts p;
  const size_t colon = address.find(':');
  // A scheme starts with a letter and runs to the first colon, which must not be the first
  // character.
  if (colon == std::string::npos || colon == 0 || !IsAlpha(address[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    const char c = address[i];
    if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  p.scheme = address.substr(0, colon);
  size_t pos = colon + 1;
  if (address.compare(pos, 2, "//") == 0) {
    pos += 2;
    const size_t authorityEnd = std::min(address.find_first_of("/?#", pos), address.size());
    std::string authority = address.substr(pos, authorityEnd - pos);
    pos = authorityEnd;
    // rfind takes the last "@", so an "@" inside the password stays with the user part.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) {
      const std::string user = authority.substr(0, at);
      const size_t split = user.find(':');
      p.userName = user.substr(0, split);
      if (split != std::string::npos) p.password = user.substr(split + 1);
      authority.erase(0, at + 1);
    }
    size_t portStart = std::string::npos;
    if (!authority.empty() && authority[0] == '[') {
      const size_t close = authority.find(']');
      if (close == std::string::npos) return false;
      // A bracketed host keeps its brackets, and only a colon may follow the closing bracket.
      p.host = authority.substr(0, close + 1);
      if (close + 1 < authority.size()) {
        if (authority[close + 1] != ':') return false;
        portStart = close + 2;
      }
    } else {
      const size_t portColon = authority.find(':');
      p.host = authority.substr(0, portColon);
      if (portColon != std::string::npos) portStart = portColon + 1;
    }
    if (portStart != std::string::npos) {
      const std::string port = authority.substr(portStart);
      // At most five digits are accepted before stoi, so stoi cannot overflow; "host:" gives port
      // 0.
      if (port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit)) return false;
      p.port = port.empty() ? 0 : std::stoi(port);
      if (p.port > 65535) return false;
    }
  }
  const size_t extraStart = std::min(address.find_first_of("?#", pos), address.size());
  p.path = address.substr(pos, extraStart - pos);
  p.extra = address.substr(extraStart);
  if (p.host.size() > kMaxHostLength || p.userName.size() > kMaxUserNameLength ||
      p.password.size() > kMaxPasswordLength || p.path.size() > kMaxPathLength ||
      p.extra.size() > kMaxExtraLength) {
    return false;
  }
  // parts is written only on success, so a failed parse leaves the caller's value as it was.
  parts = std::move(p);
  return true;
}

bool StartsWithScheme(const std::string& address) {
  const size_t colon = address.find(':');
  if (colon == std::string::npos || colon == 0 || !IsAlpha(address[0])) return false;
  for (size_t i = 1; i < colon; ++i) {
    const char c = address[i];
    if (!IsAlpha(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  // "site.example:8080/login" is a host and port, not a scheme.
  return colon + 1 == address.size() || !IsDigit(address[colon + 1]);
}

std::string HostOfAddress(const std::string& address) {
  UrlParts parts;
  const std::string full = StartsWithScheme(address) ? address : "http://" + address;
  return SplitUrl(full, parts) ? parts.host : std::string();
}

bool IsPublicSuffix(const std::string& host) {
  const psl_ctx_t* list = SuffixList();
  // Without a list every host counts as one, which keeps matching strict.
  if (list == nullptr) return true;
  // PSL_TYPE_NO_STAR_RULE keeps libpsl's implicit "*" rule from making every unknown top-level
  // name a suffix.
  return psl_is_public_suffix2(list, CanonicalHost(host).c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0;
}

std::string MatchHost(const std::string& pageHost) {
  const std::string host = CanonicalHost(pageHost);
  if (std::count(host.begin(), host.end(), '.') != 2) return host;
  const std::string domain = host.substr(host.find('.') + 1);
  return IsPublicSuffix(domain) ? host : domain;
}

WebFormMatcher::WebFormMatcher(const std::string& pageAddress) {
  // An empty page address matches every stored web form.
  all_ = pageAddress.empty();
  if (all_) return;
  host_ = MatchHost(HostOfAddress(pageAddress));
  // When the match host is itself a public suffix, subdomain matching is off, so the site never
  // matches other registrants' hosts.
  exactOnly_ = !host_.empty() && IsPublicSuffix(host_);
}

bool WebFormMatcher::Matches(const std::string& storedAddress) const {
  if (all_) return true;
  // A page address without a host matches nothing.
  if (host_.empty()) return false;
  const std::string stored = CanonicalHost(HostOfAddress(storedAddress));
  if (stored == host_) return true;
  // The subdomain must end at a dot: "login.site.example" matches "site.example", but
  // "badsite.example" does not.
  return !exactOnly_ && stored.size() > host_.size() && stored.ends_with(host_) &&
         stored[stored.size() - host_.size() - 1] == '.';
}

}  // namespace keyward::webforms
