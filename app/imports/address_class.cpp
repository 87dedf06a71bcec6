#include "imports/address_class.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace feed_fetch {

namespace {

// Blocks written out from the IANA IPv4 and IPv6 Special-Purpose Address Registries (every block
// marked not globally reachable) and the IPv6 Address Space registry (every block reserved by the
// IETF), as published in 2024, with loopback, link-local, multicast, unspecified, 240.0.0.0/4
// and fec0::/10.
struct Block4 {
  std::uint32_t base;
  int bits;
};

constexpr std::uint32_t v4(unsigned a, unsigned b, unsigned c, unsigned d) { return a << 24 | b << 16 | c << 8 | d; }

constexpr Block4 kLocal4[] = {
    {v4(0, 0, 0, 0), 8},        // "this network", 0.0.0.0 among it
    {v4(10, 0, 0, 0), 8},       // private
    {v4(100, 64, 0, 0), 10},    // shared address space (carrier NAT)
    {v4(127, 0, 0, 0), 8},      // loopback
    {v4(169, 254, 0, 0), 16},   // link-local
    {v4(172, 16, 0, 0), 12},    // private
    {v4(192, 0, 0, 0), 24},     // IETF protocol assignments (two exceptions below)
    {v4(192, 0, 2, 0), 24},     // documentation
    {v4(192, 168, 0, 0), 16},   // private
    {v4(198, 18, 0, 0), 15},    // benchmarking
    {v4(198, 51, 100, 0), 24},  // documentation
    {v4(203, 0, 113, 0), 24},   // documentation
    {v4(224, 0, 0, 0), 4},      // multicast
    {v4(240, 0, 0, 0), 4},      // reserved, the limited broadcast among it
};
// Inside those blocks, but globally reachable: the PCP and TURN anycast addresses.
constexpr Block4 kGlobal4[] = {{v4(192, 0, 0, 9), 32}, {v4(192, 0, 0, 10), 32}};

bool in4(std::uint32_t address, const Block4& block) {
  const std::uint32_t mask = block.bits == 0 ? 0 : ~std::uint32_t{0} << (32 - block.bits);
  return (address & mask) == (block.base & mask);
}

struct Block6 {
  std::array<std::uint16_t, 8> base;
  int bits;
};

// Inside 2000::/3, the only IPv6 space handed out as global unicast, the blocks that are not
// globally reachable; everything outside it is reserved, unique-local, link-local, site-local
// or multicast.
constexpr Block6 kLocal6InGlobal[] = {
    {{0x2001, 0, 0, 0, 0, 0, 0, 0}, 23},       // IETF protocol assignments (exceptions below)
    {{0x2001, 0x0db8, 0, 0, 0, 0, 0, 0}, 32},  // documentation
    {{0x3fff, 0, 0, 0, 0, 0, 0, 0}, 20},       // documentation
};
constexpr Block6 kGlobal6[] = {
    {{0x2001, 0x0001, 0, 0, 0, 0, 0, 0x0001}, 128},  // port control anycast
    {{0x2001, 0x0001, 0, 0, 0, 0, 0, 0x0002}, 128},  // TURN anycast
    {{0x2001, 0x0001, 0, 0, 0, 0, 0, 0x0003}, 128},  // DNS-SD service registration anycast
    {{0x2001, 0x0003, 0, 0, 0, 0, 0, 0}, 32},        // AMT
    {{0x2001, 0x0004, 0x0112, 0, 0, 0, 0, 0}, 48},   // AS112-v6
    {{0x2001, 0x0020, 0, 0, 0, 0, 0, 0}, 28},        // ORCHIDv2
    {{0x2001, 0x0030, 0, 0, 0, 0, 0, 0}, 28},        // drone remote ID
};

bool in6(const in6_addr& address, const Block6& block) {
  for (int bit = 0; bit < block.bits; bit += 16) {
    const int i = bit / 16;
    const std::uint16_t word = static_cast<std::uint16_t>(address.s6_addr[2 * i] << 8 | address.s6_addr[2 * i + 1]);
    const int take = block.bits - bit >= 16 ? 16 : block.bits - bit;
    const std::uint16_t mask = static_cast<std::uint16_t>(0xFFFF << (16 - take));
    if ((word & mask) != (block.base[static_cast<std::size_t>(i)] & mask)) return false;
  }
  return true;
}

std::uint32_t bytes_at(const in6_addr& address, int from) {
  const unsigned char* b = address.s6_addr + from;
  return std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3];
}

bool is_local4(std::uint32_t address) {
  for (const Block4& block : kGlobal4)
    if (in4(address, block)) return false;
  for (const Block4& block : kLocal4)
    if (in4(address, block)) return true;
  return false;
}

}  // namespace

bool is_local_address(const in_addr& address) { return is_local4(ntohl(address.s_addr)); }

bool is_local_address(const in6_addr& address) {
  static constexpr Block6 kMapped{{0, 0, 0, 0, 0, 0xffff, 0, 0}, 96};
  static constexpr Block6 k6to4{{0x2002, 0, 0, 0, 0, 0, 0, 0}, 16};
  static constexpr Block6 kTeredo{{0x2001, 0, 0, 0, 0, 0, 0, 0}, 32};
  static constexpr Block6 kGlobalUnicast{{0x2000, 0, 0, 0, 0, 0, 0, 0}, 3};
  // An address that carries an IPv4 address reaches that IPv4 address.
  if (in6(address, kMapped)) return is_local4(bytes_at(address, 12));
  if (in6(address, k6to4)) return is_local4(bytes_at(address, 2));
  if (in6(address, kTeredo)) return is_local4(~bytes_at(address, 12));
  if (!in6(address, kGlobalUnicast)) return true;
  for (const Block6& block : kGlobal6)
    if (in6(address, block)) return false;
  for (const Block6& block : kLocal6InGlobal)
    if (in6(address, block)) return true;
  return false;
}

bool is_local_address(const sockaddr* address) {
  if (address == nullptr) return true;
  if (address->sa_family == AF_INET) {
    sockaddr_in in{};
    std::memcpy(&in, address, sizeof in);
    return is_local_address(in.sin_addr);
  }
  if (address->sa_family == AF_INET6) {
    sockaddr_in6 in{};
    std::memcpy(&in, address, sizeof in);
    return is_local_address(in.sin6_addr);
  }
  return true;
}

}  // namespace feed_fetch
