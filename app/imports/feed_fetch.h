// The calendar feed download: the https address a person gave, fetched on a worker thread
// conditionally, through at most five redirects that never lead to this computer or its
// network, within one deadline and a byte cap, gzip accepted. It touches neither Qt nor the
// library, keeps nothing between calls and logs nothing; each failure is one FeedFetchError
// whose sentence names a host at most.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "imports/feed_address.h"
#include "imports/feed_transport.h"

namespace feed_fetch {

// The cap on a body, also once unpacked; the seconds a whole download may take.
inline constexpr std::size_t MAX_BYTES = 5 * 1048576;
inline constexpr double TIMEOUT = 15.0;
inline constexpr int MAX_REDIRECTS = 5;
inline constexpr std::array<long, 5> REDIRECTS = {301, 302, 303, 307, 308};

struct FetchResult {
  std::optional<std::string> body;  // none: the server answered "not modified"
  std::optional<std::string> etag;  // to send as "If-None-Match" next time
  std::optional<std::string> last_modified;

  bool not_modified() const { return !body; }
};

struct FetchOptions {
  // The validators of the last good download; empty ones count as none, and one holding a
  // line break or NUL is not sent.
  std::optional<std::string> etag;
  std::optional<std::string> last_modified;
  double timeout = TIMEOUT;
  std::size_t max_bytes = MAX_BYTES;
  // Tests only: names resolved, servers trusted and loopback counted as public.
  const Transport* transport = nullptr;
};

// The calendar at `url`, or FeedFetchError with the sentence to show; other failures (out of
// memory) pass unchanged.
FetchResult fetch_feed(std::string_view url, const FetchOptions& options = {});

// The sentence for an answer that is neither 200, a redirect, nor an expected 304.
std::string _status_message(std::string_view host, long status);

}  // namespace feed_fetch
