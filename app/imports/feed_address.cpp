/*
 * Splits addresses into parts, resolves redirect locations against the address they came from, and
 * judges whether the result may be followed. Text runs through parse_reference, which accepts
 * anything, then split_address, which takes the authority apart and can fail, then check_https,
 * which turns each failure into a sentence thrown as FeedFetchError. A redirect is resolved first,
 * passes the same https check, and then also has to be free of user information and not name a
 * local host. No state is kept between calls, and no name is looked up.
 */
#include "imports/feed_address.h"

#include <arpa/inet.h>

#include "core/base/text_trim.h"
#include "core/base/text_words.h"
#include "imports/address_class.h"

namespace feed_fetch {

namespace {

// An RFC 3986 reference, each part told apart from an empty one by whether it was there.
struct Reference {
  std::optional<std::string> scheme;  // lower case
  std::optional<std::string> authority;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

bool ascii_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool ascii_hex(char c) { return ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// A colon starts a scheme only when the text before it passes here: "a/b:c" has none because of
// the slash, while "host:80" reads as scheme "host".
bool is_scheme(std::string_view s) {
  if (s.empty() || !ascii_alpha(s.front())) return false;
  for (char c : s)
    if (!ascii_alpha(c) && !ascii_digit(c) && c != '+' && c != '-' && c != '.') return false;
  return true;
}

// Never fails: every text is some reference.
Reference parse_reference(std::string_view text) {
  Reference ref;
  std::string_view rest = text;
  const std::size_t colon = text.find(':');
  if (colon != std::string_view::npos && is_scheme(text.substr(0, colon))) {
    ref.scheme = ascii_lower(text.substr(0, colon));
    rest = text.substr(colon + 1);
  }
  if (rest.substr(0, 2) == "//") {
    // The authority runs to the first "/", "?" or "#", so "//host?x" gives authority "host", an
    // empty path and query "x".
    const std::size_t end = rest.find_first_of("/?#", 2);
    ref.authority = std::string(rest.substr(2, end == std::string_view::npos ? std::string_view::npos : end - 2));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
  }
  // The fragment is cut off before the query is looked for, since a "?" after the "#" belongs to
  // the fragment: "/a#b?c" has fragment "b?c" and no query.
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    ref.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const std::size_t mark = rest.find('?'); mark != std::string_view::npos) {
    ref.query = std::string(rest.substr(mark + 1));
    rest = rest.substr(0, mark);
  }
  ref.path = std::string(rest);
  return ref;
}

// "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
bool is_ipv_future(std::string_view s) {
  if (s.size() < 4 || (s[0] != 'v' && s[0] != 'V')) return false;
  std::size_t i = 1;
  while (i < s.size() && ascii_hex(s[i])) ++i;
  // Refuses a text with no hex digit after the "v", no dot after the digits, or nothing after the
  // dot; the shortest that passes looks like "v1.a".
  if (i == 1 || i >= s.size() || s[i] != '.' || i + 1 == s.size()) return false;
  for (++i; i < s.size(); ++i) {
    const char c = s[i];
    if (!ascii_alpha(c) && !ascii_digit(c) && std::string_view("-._~!$&'()*+,;=:").find(c) == std::string_view::npos)
      return false;
  }
  return true;
}

// An IPv6 address in text form, with an optional zone after "%".
bool is_bracket_ipv6(std::string_view s) {
  const std::size_t percent = s.find('%');
  if (percent != std::string_view::npos && percent + 1 == s.size()) return false;
  // inet_pton reads a C string and would stop at a NUL, accepting a text whose rest was never
  // looked at.
  if (s.find('\0') != std::string_view::npos) return false;
  in6_addr address{};
  return inet_pton(AF_INET6, std::string(s.substr(0, percent)).c_str(), &address) == 1;
}

// The host in lower case but for a zone identifier, which keeps its case.
std::string lower_host(std::string_view host) {
  const std::size_t percent = host.find('%');
  if (percent == std::string_view::npos) return orvane::text_lower_unicode(host);
  return orvane::text_lower_unicode(host.substr(0, percent)) + std::string(host.substr(percent));
}

[[noreturn]] void refuse(const std::string& sentence) { throw FeedFetchError(sentence); }

// Moves the path segment by segment from input to out, with ".." taking back the last one.
// "/a/b/../c" builds "/a/b", meets "/../", drops "/b" and ends as "/a/c". A ".." with nothing left
// to drop is ignored, so the path can't climb above its root.
std::string remove_dot_segments(std::string_view input) {
  std::string out;
  auto drop_last_segment = [&out] {
    const std::size_t slash = out.rfind('/');
    out.erase(slash == std::string::npos ? 0 : slash);
  };
  while (!input.empty()) {
    if (input.substr(0, 3) == "../") {
      input.remove_prefix(3);
    } else if (input.substr(0, 2) == "./") {
      input.remove_prefix(2);
    } else if (input.substr(0, 3) == "/./") {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.substr(0, 4) == "/../") {
      input.remove_prefix(3);
      drop_last_segment();
    } else if (input == "/..") {
      input = "/";
      drop_last_segment();
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      // The search skips a leading slash, so each round takes at least one character and the loop
      // ends.
      const std::size_t next = input.find('/', input.front() == '/' ? 1 : 0);
      const std::size_t take = next == std::string_view::npos ? input.size() : next;
      out.append(input.substr(0, take));
      input.remove_prefix(take);
    }
  }
  return out;
}

// RFC 3986 section 5.2.2, reading a reference that repeats the base's scheme as relative.
std::string resolve(const SplitAddress& base, Reference ref) {
  if (ref.scheme && *ref.scheme == base.scheme) ref.scheme.reset();
  Reference t;
  if (ref.scheme) {
    t = std::move(ref);
    t.path = remove_dot_segments(t.path);
  } else {
    t.scheme = base.scheme;
    if (ref.authority) {
      t.authority = std::move(ref.authority);
      t.path = remove_dot_segments(ref.path);
      t.query = std::move(ref.query);
    } else {
      t.authority = base.netloc;
      if (ref.path.empty()) {
        t.path = base.path;
        // The base's query survives only when the reference has neither path nor query. A bare "?"
        // counts as a query, an empty one, and replaces it.
        t.query = ref.query ? std::move(ref.query) : (base.query.empty() ? std::nullopt : std::optional(base.query));
      } else {
        if (ref.path.front() == '/') {
          t.path = remove_dot_segments(ref.path);
        } else {
          const std::size_t slash = base.path.rfind('/');
          // A relative path replaces what follows the base's last slash: "/cal/old.ics" with
          // "new.ics" gives "/cal/new.ics". An empty base path counts as "/", so that the host and
          // the path stay apart.
          const std::string merged = base.path.empty() ? "/" + ref.path
                                     : slash == std::string::npos ? ref.path
                                                                  : base.path.substr(0, slash + 1) + ref.path;
          t.path = remove_dot_segments(merged);
        }
        t.query = std::move(ref.query);
      }
    }
    t.fragment = std::move(ref.fragment);
  }
  std::string out;
  if (t.scheme) out += *t.scheme + ":";
  if (t.authority) out += "//" + *t.authority;
  out += t.path;
  if (t.query) out += "?" + *t.query;
  if (t.fragment) out += "#" + *t.fragment;
  return out;
}

}  // namespace

bool SplitAddress::read_port(std::optional<int>& port) const {
  port.reset();
  if (port_text.empty()) return true;
  long value = 0;
  for (char c : port_text) {
    if (!ascii_digit(c)) return false;
    value = value * 10 + (c - '0');
    // Checked after each digit, so a long run of digits is refused before value can overflow:
    // 65535 passes, 65536 does not.
    if (value > 65535) return false;
  }
  port = static_cast<int>(value);
  return true;
}

std::optional<SplitAddress> split_address(std::string_view text) {
  Reference ref = parse_reference(text);
  SplitAddress out;
  out.scheme = ref.scheme.value_or("");
  out.netloc = ref.authority.value_or("");
  out.path = std::move(ref.path);
  out.query = ref.query.value_or("");
  out.fragment = ref.fragment.value_or("");

  const std::string_view netloc = out.netloc;
  const bool opens = netloc.find('[') != std::string_view::npos;
  const bool closes = netloc.find(']') != std::string_view::npos;
  if (opens != closes) return std::nullopt;
  std::string_view host_info = netloc;
  // The last "@" ends the user information and the first colon inside it ends the user name:
  // "u:p:q@host" gives user "u", password "p:q" and host "host".
  if (const std::size_t at = netloc.rfind('@'); at != std::string_view::npos) {
    const std::string_view user_info = netloc.substr(0, at);
    const std::size_t colon = user_info.find(':');
    out.username = std::string(user_info.substr(0, colon));
    if (colon != std::string_view::npos) out.password = std::string(user_info.substr(colon + 1));
    host_info = netloc.substr(at + 1);
  }
  std::string_view host;
  if (const std::size_t open = host_info.find('['); open != std::string_view::npos) {
    const std::size_t close = host_info.find(']', open);
    // A bracketed host must start right after any user information, and only a port may follow it:
    // "[::1]:8443" gives host "::1" and port text "8443".
    if (open != 0 || close == std::string_view::npos) return std::nullopt;
    host = host_info.substr(1, close - 1);
    const std::string_view after = host_info.substr(close + 1);
    if (!after.empty() && after.front() != ':') return std::nullopt;
    if (!is_bracket_ipv6(host) && !is_ipv_future(host)) return std::nullopt;
    if (!after.empty()) out.port_text = std::string(after.substr(1));
  } else {
    // Everything after the first colon becomes port text unchecked; "host:80:90" splits here but
    // read_port refuses its "80:90".
    const std::size_t colon = host_info.find(':');
    host = host_info.substr(0, colon);
    if (colon != std::string_view::npos) out.port_text = std::string(host_info.substr(colon + 1));
  }
  // An empty host leaves hostname unset, which callers test to tell that the address names none.
  if (!host.empty()) out.hostname = lower_host(host);
  return out;
}

std::string host_of(std::string_view url) {
  const std::optional<SplitAddress> parts = split_address(orvane::text_trim_unicode(url));
  if (!parts || !parts->hostname) return "";
  return orvane::text_lower_unicode(*parts->hostname);
}

SplitAddress check_https(std::string_view url) {
  const std::string_view text = orvane::text_trim_unicode(url);
  if (text.empty()) refuse("Paste the calendar's address first.");
  for (std::size_t i = 0; i < text.size();) {
    // The call moves i past the code point it read; the loop has no step of its own. Control
    // characters, line ends and NUL among them, are refused along with white space before the text
    // is split.
    const char32_t c = orvane::text_next_code_point(text, i);
    if (orvane::text_is_unicode_white_space(c) || c < 0x20 || c == 0x7F)
      refuse("The calendar address can't contain spaces.");
  }
  std::optional<SplitAddress> parts = split_address(text);
  std::optional<int> port;
  // The port's value is dropped; it is read only so that a bad one fails here and later readers of
  // these parts can count on it.
  if (!parts || !parts->read_port(port)) refuse("That isn't a calendar address Orvane can read.");
  if (parts->scheme != "https") refuse("Orvane only downloads calendars over a secure connection (https://).");
  if (!parts->hostname) refuse("That calendar address has no host.");
  return std::move(*parts);
}

std::optional<in_addr> _numeric_ipv4(std::string_view name) {
  // Only lower-case letters are let through, so the caller lowers the name first. A word such as
  // "cafe" passes this filter but then fails in inet_aton.
  if (name.empty() || name.find_first_not_of("0123456789abcdefx.") != std::string_view::npos) return std::nullopt;
  in_addr address{};
  if (inet_aton(std::string(name).c_str(), &address) == 0) return std::nullopt;
  return address;
}

// Strips brackets and trailing dots, so "[::1]" and "localhost." are judged like their bare forms,
// then tries the name, the strict address readers and the loose numeric one in turn. A host with
// nothing left counts as local.
bool _local_host(std::string_view host) {
  std::string_view name = orvane::text_trim_unicode(host);
  while (!name.empty() && (name.front() == '[' || name.front() == ']')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == '[' || name.back() == ']')) name.remove_suffix(1);
  while (!name.empty() && name.back() == '.') name.remove_suffix(1);
  const std::string lower = orvane::text_lower_unicode(name);
  if (lower.empty()) return true;
  constexpr std::string_view kLocalhost = "localhost";
  if (lower == kLocalhost || (lower.size() > kLocalhost.size() && lower.ends_with(".localhost"))) return true;
  // The zone is cut off because inet_pton would refuse it: "fe80::1%eth0" is judged as "fe80::1",
  // which is link-local.
  const std::string address_text = lower.substr(0, lower.find('%'));
  // The C readers would stop at a NUL and judge only the text before it.
  if (address_text.find('\0') == std::string::npos) {
    in_addr v4{};
    if (inet_pton(AF_INET, address_text.c_str(), &v4) == 1) return is_local_address(v4);
    in6_addr v6{};
    if (inet_pton(AF_INET6, address_text.c_str(), &v6) == 1) return is_local_address(v6);
  }
  if (const std::optional<in_addr> numeric = _numeric_ipv4(lower)) return is_local_address(*numeric);
  return false;
}

std::string _local_refusal(std::string_view host) {
  return std::string(host) + " sent Orvane to this computer or the local network, so it stopped.";
}

SplitAddress _redirect_target(const SplitAddress& parts, std::string_view location, std::string_view host) {
  // Location may be relative, so it is made a full address before any check; the checks then see
  // exactly the address that would be requested.
  const std::string target = resolve(parts, parse_reference(orvane::text_trim_unicode(location)));
  const std::string server(host);
  std::optional<SplitAddress> checked;
  try {
    checked = check_https(target);
  } catch (const FeedFetchError&) {
    // The sentences of check_https speak to someone who pasted an address, so a failure here is
    // replaced by one naming the server that redirected.
    refuse(server + " sent Orvane to an address that isn't secure (https://), so it stopped.");
  }
  if (checked->username || checked->password || checked->netloc.find('@') != std::string::npos)
    refuse(server + " sent Orvane to an address with a user name or password in it, so it stopped.");
  // The hostname is there to read because check_https refuses an address without one.
  if (_local_host(*checked->hostname)) refuse(_local_refusal(server));
  return std::move(*checked);
}

}  // namespace feed_fetch
