// The calendar address rules: the https check, the numeric and local host readings, where a
// redirect may lead, and the host shown for an address.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <string>

#include "imports/address_class.h"
#include "imports/feed_address.h"

namespace feed_fetch {
namespace {

// Exercises the address rules as plain functions, with no download. check_https splits an address
// or throws the sentence to show, _local_host and is_local_address judge where a host points,
// _redirect_target combines both kinds of check for a redirect, and host_of reduces an address to
// what may be displayed. Small helpers turn a thrown FeedFetchError into its text, so tables can
// compare successes and refusals as strings.
constexpr const char* kPaste = "Paste the calendar's address first.";
constexpr const char* kSpaces = "The calendar address can't contain spaces.";
constexpr const char* kUnreadable = "That isn't a calendar address Orvane can read.";
constexpr const char* kInsecure = "Orvane only downloads calendars over a secure connection (https://).";
constexpr const char* kNoHost = "That calendar address has no host.";

// An empty result means the address was accepted. Any exception other than FeedFetchError escapes
// and fails the test.
std::string refusal(std::string_view url) {
  try {
    check_https(url);
  } catch (const FeedFetchError& e) {
    return e.what();
  }
  return "";
}

TEST(FeedAddress, CheckHttpsRefusesWithTheSentenceToShow) {
  // The no-break space and the line separator count as spaces just as ASCII ones do, and so do the
  // control characters 0x7F and NUL. The literals are split before "b" because it is a hex digit
  // and would be read into the escape. The NUL row gives its length, 23, since the string would
  // otherwise end at the NUL.
  const std::pair<std::string, const char*> cases[] = {
      {"", kPaste},
      {"  \t", kPaste},
      {"\xC2\xA0", kPaste},
      {"https://example.com/a b", kSpaces},
      {"https://example.com/a\tb", kSpaces},
      {"https://example.com/a\nb", kSpaces},
      {"https://example.com/a\xC2\xA0"
       "b",
       kSpaces},
      {"https://example.com/a\xE2\x80\xA8"
       "b",
       kSpaces},
      {"https://example.com/a\x7F", kSpaces},
      {std::string("https://example.com/a\0b", 23), kSpaces},
      {"https://example.com:65536/", kUnreadable},
      {"https://example.com:8a/", kUnreadable},
      {"https://[::1/", kUnreadable},
      {"https://::1]/", kUnreadable},
      {"https://x[::1]/", kUnreadable},
      {"https://[::1]x/", kUnreadable},
      {"https://[127.0.0.1]/", kUnreadable},
      {"https://[nothing]/", kUnreadable},
      {"http://example.com/cal", kInsecure},
      {"webcal://example.com/cal", kInsecure},
      {"file:///x", kInsecure},
      {"example.com/cal", kInsecure},
      {"https:///x", kNoHost},
      {"https:x", kNoHost},
      {"https://u@:443/x", kNoHost},
  };
  for (const auto& [url, sentence] : cases) EXPECT_EQ(refusal(url), sentence) << url;
}

TEST(FeedAddress, CheckHttpsGivesThePartsAsWritten) {
  // The outer spaces go and the scheme is lowered; netloc keeps its capitals while hostname is
  // lowered for comparing.
  const SplitAddress parts = check_https(" HTTPS://Example.COM/Cal?x=1 ");
  EXPECT_EQ(parts.scheme, "https");
  EXPECT_EQ(parts.netloc, "Example.COM");
  EXPECT_EQ(parts.hostname, "example.com");
  EXPECT_EQ(parts.path, "/Cal");
  EXPECT_EQ(parts.query, "x=1");
  EXPECT_EQ(parts.fragment, "");
  EXPECT_FALSE(parts.username);

  // These are all accepted. A user name and a private address pass this check, and it is the
  // redirect step that refuses them.
  for (const char* url : {"https://example.com:0/", "https://example.com:/", "https://u:p@10.0.0.1/",
                          "https://[fe80::1%25En0]:8443/", "https://[v1.fe]/", "https://\xC3\x89XAMPLE.org/"})
    EXPECT_EQ(refusal(url), "") << url;

  const SplitAddress user = check_https("https://u:p:q@10.0.0.1:8443/c#f");
  EXPECT_EQ(user.username, "u");
  // The user name ends at the first colon, so later ones belong to the password.
  EXPECT_EQ(user.password, "p:q");
  EXPECT_EQ(user.hostname, "10.0.0.1");
  std::optional<int> port;
  ASSERT_TRUE(user.read_port(port));
  EXPECT_EQ(port, 8443);
  EXPECT_EQ(user.fragment, "f");
  // An empty user name is present but empty, unlike the absent one above; a redirect to this form
  // is refused for having a user name.
  EXPECT_EQ(check_https("https://@x.test/").username, "");
  EXPECT_EQ(check_https("https://\xC3\x89XAMPLE.org/").hostname, "\xC3\xA9xample.org");
  // The address part is lowered, but the zone after % keeps its case.
  EXPECT_EQ(check_https("https://[FE80::1%En0]/").hostname, "fe80::1%En0");
}

std::string dotted(const std::optional<in_addr>& address) {
  if (!address) return "none";
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &*address, text, sizeof text);
  return text;
}

TEST(FeedAddress, NumericHostsReadAsTheResolverReadsThem) {
  const std::pair<const char*, const char*> cases[] = {
      {"127.1", "127.0.0.1"},      {"2130706433", "127.0.0.1"}, {"0x7f000001", "127.0.0.1"},
      {"0177.0.0.1", "127.0.0.1"}, {"010.0.0.1", "8.0.0.1"},    {"0", "0.0.0.0"},
      {"1.2.65535", "1.2.255.255"}, {"cafe", "none"},           {"1.2.3.4.5", "none"},
      {"256.1.1.1", "none"},       {"1..2", "none"},            {"", "none"},
      {"127.0.0.1 ", "none"},      {"127.0.0.1x", "none"},      {"1.2.65536", "none"},
      {"4294967296", "none"},  // a single part past 32 bits, as glibc refuses it
  };
  for (const auto& [name, address] : cases) EXPECT_EQ(dotted(_numeric_ipv4(name)), address) << name;
}

// Each row is judged as text and, where it is an address, through the binary classifier too.
TEST(FeedAddress, LocalHostsByTextAndByAddress) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {" ", true},
      {"localhost", true},
      {"LOCALHOST.", true},
      {"[::1]", true},
      {"x.localhost", true},
      {"10.1.2.3", true},
      {"172.31.0.1", true},
      {"192.168.1.1", true},
      {"100.64.0.1", true},
      {"169.254.169.254", true},
      {"192.0.0.1", true},
      {"198.18.0.1", true},
      {"224.0.0.1", true},
      {"240.0.0.1", true},
      {"255.255.255.255", true},
      {"fe80::1%en0", true},
      {"fc00::1", true},
      {"fd12:3456::1", true},
      {"fec0::1", true},
      {"ff02::1", true},
      {"::", true},
      {"::ffff:127.0.0.1", true},
      {"2002:7f00:1::", true},
      {"2001:0:4136:e378:8000:63bf:80ff:fffe", true},
      {"::127.0.0.1", true},
      {"2001:db8::1", true},
      {"100::1", true},
      {"127.1", true},
      {"0", true},
      {"localhost.example", false},
      {"172.32.0.1", false},
      {"8.8.8.8", false},
      {"192.0.0.9", false},
      {"::ffff:8.8.8.8", false},
      {"2002:808:808::", false},
      {"2606:4700::1", false},
      {"2001:20::1", false},
      {"cafe", false},
      {"010.0.0.1", false},
      {std::string("8.8.8.8\0", 8), false},
  };
  for (const auto& [host, local] : cases) {
    EXPECT_EQ(_local_host(host), local) << host;
    std::string bare = host;
    // inet_pton takes neither brackets nor a zone, so both come off first. Names and short forms
    // such as 127.1 still match neither family and are judged by text alone.
    if (bare.size() > 2 && bare.front() == '[') bare = bare.substr(1, bare.size() - 2);
    bare = bare.substr(0, bare.find('%'));
    in_addr v4{};
    in6_addr v6{};
    if (inet_pton(AF_INET, bare.c_str(), &v4) == 1) {
      EXPECT_EQ(is_local_address(v4), local) << host;
      sockaddr_in socket{};
      socket.sin_family = AF_INET;
      socket.sin_addr = v4;
      EXPECT_EQ(is_local_address(reinterpret_cast<const sockaddr*>(&socket)), local) << host;
    } else if (inet_pton(AF_INET6, bare.c_str(), &v6) == 1) {
      EXPECT_EQ(is_local_address(v6), local) << host;
      sockaddr_in6 socket{};
      socket.sin6_family = AF_INET6;
      socket.sin6_addr = v6;
      EXPECT_EQ(is_local_address(reinterpret_cast<const sockaddr*>(&socket)), local) << host;
    }
  }
  // A family that is neither IPv4 nor IPv6 can't be judged, so it counts as local.
  sockaddr unknown{};
  unknown.sa_family = AF_UNIX;
  EXPECT_TRUE(is_local_address(&unknown));
}

// Gives the resolved address or the refusal sentence, in one string. Relative locations resolve
// against /a/b on h.test, which is also the host named in the sentences.
std::string redirect(std::string_view location) {
  const SplitAddress from = check_https("https://h.test/a/b");
  try {
    const SplitAddress to = _redirect_target(from, location, "h.test");
    return to.scheme + "://" + to.netloc + to.path + (to.query.empty() ? "" : "?" + to.query);
  } catch (const FeedFetchError& e) {
    return e.what();
  }
}

TEST(FeedAddress, RedirectsResolveAndAreJudged) {
  const std::string insecure = "h.test sent Orvane to an address that isn't secure (https://), so it stopped.";
  const std::string user = "h.test sent Orvane to an address with a user name or password in it, so it stopped.";
  const std::string local = "h.test sent Orvane to this computer or the local network, so it stopped.";
  // Surplus ../ steps stop at the root, and an empty location gives the same address again.
  // "https:x" has the base's scheme but no host, so it resolves like the relative "x". A space in
  // the host or a port out of range gets the same sentence as a wrong scheme.
  const std::pair<const char*, std::string> cases[] = {
      {"c", "https://h.test/a/c"},
      {"./c/./d/../e", "https://h.test/a/c/e"},
      {"../../../x", "https://h.test/x"},
      {"?q=1", "https://h.test/a/b?q=1"},
      {"//other.test/x", "https://other.test/x"},
      {"https:/x", "https://h.test/x"},
      {"https:x", "https://h.test/a/x"},
      {"  /y  ", "https://h.test/y"},
      {"", "https://h.test/a/b"},
      {"HTTPS://New.test/z", "https://New.test/z"},
      {"HTTP://x.test/", insecure},
      {"ftp://x.test/", insecure},
      {"https://x y.test/", insecure},
      {"https://x.test:99999/", insecure},
      {"https://@x.test/", user},
      {"https://u:p@x.test/", user},
      {"https://127.1/", local},
      {"https://[::1]:8443/", local},
      {"https://localhost./", local},
      {"//192.168.0.1/cal", local},
  };
  for (const auto& [location, answer] : cases) EXPECT_EQ(redirect(location), answer) << location;
}

TEST(FeedAddress, HostOfNeverFailsAndShowsOnlyTheHost) {
  // A bad port doesn't hide the host, while an address that can't be split gives an empty string
  // instead of throwing. Path, query and user name are left out, and here the zone is lowered too.
  const std::pair<const char*, const char*> cases[] = {
      {" https://Cal.Example.COM/secret?token=1 ", "cal.example.com"},
      {"https://example.com:8a/", "example.com"},
      {"https://[FE80::1%En0]/", "fe80::1%en0"},
      {"https://u:p@host.test/", "host.test"},
      {"https://[::1/", ""},
      {"not an address", ""},
      {"", ""},
  };
  for (const auto& [url, host] : cases) EXPECT_EQ(host_of(url), host) << url;
}

}  // namespace
}  // namespace feed_fetch
