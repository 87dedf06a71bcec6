// Whether an IP address names this computer or a network that is not the public internet:
// loopback, private, link-local, multicast, unspecified, reserved and site-local blocks. One
// rule for the text of a redirect's host and for the address a connection really reaches.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

namespace feed_fetch {

// IPv4-mapped, 6to4 and Teredo addresses are judged by the IPv4 address they carry.
bool is_local_address(const in_addr& address);
bool is_local_address(const in6_addr& address);
// A socket address as a connection reports it; a family other than IPv4 and IPv6 counts as
// local, so that nothing unknown is ever let through.
bool is_local_address(const sockaddr* address);

}  // namespace feed_fetch
