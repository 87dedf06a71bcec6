// Feeds arbitrary text to the calendar address rules as an address, a host and a redirect's
// Location: none may read past the text or crash, and a redirect they allow must be a secure,
// credential-free address off this computer and its network.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "imports/feed_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace feed_fetch;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)host_of(text);
  (void)_local_host(text);
  (void)_numeric_ipv4(text);
  try {
    const SplitAddress parts = check_https(text);
    if (parts.scheme != "https" || !parts.hostname) std::abort();
  } catch (const FeedFetchError&) {
  }
  static const SplitAddress base = check_https("https://h.test/a/b?c=d");
  try {
    const SplitAddress to = _redirect_target(base, text, "h.test");
    if (to.scheme != "https" || !to.hostname || to.username || to.password) std::abort();
    if (to.netloc.find('@') != std::string::npos || _local_host(*to.hostname)) std::abort();
  } catch (const FeedFetchError&) {
  }
  return 0;
}
