// The address side of the calendar download: the failure every download problem raises, an
// address split into its parts, the https check of an address a person gave, the judgement of
// where a server's redirect may lead, and the host shown in place of an address. A calendar's
// address is a credential, so nothing here logs, and no message holds more than the host.
#pragma once

#include <netinet/in.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace feed_fetch {

// The sentence to show the person, unchanged; it names at most the host.
class FeedFetchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An address split into the generic parts of RFC 3986 and what the authority gives.
struct SplitAddress {
  std::string scheme;    // lower case; empty when there is none
  std::string netloc;    // the authority as written
  std::string path;      // as written
  std::string query;     // after the first "?"; empty when none
  std::string fragment;  // after the first "#"; empty when none
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;  // lower case but its zone; no brackets, no port
  std::string port_text;                // read only by read_port, which tells none from bad

  // False for a port that is not ASCII digits or lies past 65535; an empty one gives none.
  bool read_port(std::optional<int>& port) const;
};

// The parts of a text, or none when its brackets or the address between them can't be read.
std::optional<SplitAddress> split_address(std::string_view text);

// The address's host in lower case, zone identifier too; "" when it has none or can't be split.
std::string host_of(std::string_view url);

// The parts of a plain https address that names a host, or FeedFetchError with the sentence
// to show. User information and local hosts pass: the person chose the address.
SplitAddress check_https(std::string_view url);

// The IPv4 address a numeric or shorthand host names ("127.1", "0x7f000001"), as the system's
// resolver reads it; none for anything else.
std::optional<in_addr> _numeric_ipv4(std::string_view name);

// True when the host's text names this computer or the local network. A name is never
// resolved here: the connection's own lookup is judged where it connects.
bool _local_host(std::string_view host);

// `host` + " sent Orvane to this computer or the local network, so it stopped.": the refusal of
// a redirect whose target's text, or every address its name reached, is local.
std::string _local_refusal(std::string_view host);

// Where a redirect's Location leads from `parts`, when it is a secure address without user
// information off this computer and its network; else FeedFetchError naming `host`.
SplitAddress _redirect_target(const SplitAddress& parts, std::string_view location, std::string_view host);

}  // namespace feed_fetch
